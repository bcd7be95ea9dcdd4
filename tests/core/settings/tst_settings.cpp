/*
 * Exercises the settings and login data kept in one settings file, and the remembered password
 * that is kept apart from it in a secret store. SettingsService and StorageService work over the
 * same SettingsStore; the tests drive them through their setters and getters, and several look at
 * the raw bytes of the file to see what was really written. Each test has a temporary folder of
 * its own, so none sees another's settings. For a true restart the program starts itself a second
 * time: main() sees a flag, writeEverything() fills the file, and the parent reads it back.
 */
#include "common/apperror.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "settings/storageservice.h"
#include "support/coro.h"
#include "support/fakesecretstore.h"
#include "support/logcapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The JSON texts hold quotes, commas, semicolons, equals signs and a currency sign outside ASCII,
// and must come back letter for letter from a file format where several of these have a meaning.
const QString kToken = QStringLiteral(R"({"access_token":"abc","token_type":"Bearer","expires_in":3600,"refresh_token":null,"obtained_at":"2024-05-01T10:00:00.000"})");
const QString kUser = QStringLiteral(R"({"id":3,"username":"ada","first_name":"Ada, \"the\" cashier"})");
const QString kBusiness = QStringLiteral(R"({"name":"Ada's Store","currency":{"symbol":"₦"}})");
const QString kLocations = QStringLiteral(R"([{"id":1,"name":"Main; Lagos"},{"id":2,"name":"Annex = 2"}])");
const QString kSecret = QStringLiteral("aB0oE8qY4bY8fS3kD8yQ2lX7hJ5gO1cN6rU3eZ3z");

// Writes every key in a process of its own, so the test reads them back as a restart would.
int writeEverything(const QString &file)
{
    // Runs in the child process. The values differ from the defaults, so a key that got lost would
    // show in the parent as its default.
    SettingsStore store(file);
    SettingsService settings(store);
    settings.setInstallation(QStringLiteral("https://pos.example.test"), QStringLiteral("7"), kSecret);
    settings.setSyncInterval(45);
    // A leading @ marks typed values in Qt's INI format, so this name must be escaped to come back
    // as plain text.
    settings.setBusinessName(QStringLiteral("@Ada's, \"Store\" ₦"));
    settings.setBusinessAddress(QStringLiteral("12 Marina; Lagos = Island\nSecond line"));
    settings.setBusinessPhone(QStringLiteral("+234 801 000"));
    settings.setUseThermalPrinter(false);
    settings.setTerminalLocationId(7);
    // This fake ends with the child, so the parent cannot read the password back and checks only
    // that it stayed out of the file.
    FakeSecretStore secrets;
    StorageService storage(store, secrets);
    storage.saveTokenData(kToken);
    storage.saveUserData(kUser);
    storage.saveBusinessData(kBusiness);
    storage.saveLocationsData(kLocations);
    test::await(storage.saveRememberMe(true, QStringLiteral("ada@shop"), QStringLiteral("pw")));
    return 0;
}

// Gives empty bytes for a file that is missing or cannot be opened: a check that text is present
// then fails, but a check that it is absent passes.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Calls that reach the secret store are awaited; the other setters and getters are plain calls
// that have done their work when they return.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void freshInstallationDefaults()
    {
        QTemporaryDir dir;
        // The file does not exist yet, so each getter has to supply its own default. Values that
        // may be missing altogether come back as an empty optional, not as empty text.
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        SettingsService settings(store);
        FakeSecretStore secrets;
        StorageService storage(store, secrets);
        QCOMPARE(settings.syncIntervalSeconds(), 60);
        QCOMPARE(settings.useThermalPrinter(), true);
        QCOMPARE(settings.businessName(), QStringLiteral("BRIMTEL"));
        QCOMPARE(settings.businessAddress(), QString());
        QCOMPARE(settings.businessPhone(), QString());
        QCOMPARE(settings.terminalLocationId(), std::nullopt);
        QCOMPARE(settings.oauthClientId(), std::nullopt);
        QCOMPARE(settings.oauthClientSecret(), std::nullopt);
        QCOMPARE(settings.scannerMode(), false);
        QCOMPARE(settings.scanMinLength(), 4);
        QCOMPARE(settings.scanKeyGapMs(), 30);
        QCOMPARE(storage.getRememberMeEnabled(), false);
        QCOMPARE(storage.getRememberedUsername(), std::nullopt);
        QCOMPARE(storage.getTokenData(), std::nullopt);
        QCOMPARE(test::await(storage.getRememberedPassword()), std::nullopt);
    }

    void everyKeyRoundTripsAcrossProcesses()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.ini"));
        QProcess child;
        // Starts this same program with the two arguments main() looks for. The child ends before
        // the store below opens the file, so nothing in memory is shared.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-everything"), file});
        // Also false if the child could not be started, not only after 30 seconds.
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);

        SettingsStore store(file);
        SettingsService settings(store);
        FakeSecretStore secrets;
        StorageService storage(store, secrets);
        QCOMPARE(settings.apiBaseUrl(), QStringLiteral("https://pos.example.test"));
        QCOMPARE(settings.oauthClientId(), QStringLiteral("7"));
        QCOMPARE(settings.oauthClientSecret(), kSecret);
        QCOMPARE(settings.syncIntervalSeconds(), 45);
        QCOMPARE(settings.businessName(), QStringLiteral("@Ada's, \"Store\" ₦"));
        QCOMPARE(settings.businessAddress(), QStringLiteral("12 Marina; Lagos = Island\nSecond line"));
        QCOMPARE(settings.businessPhone(), QStringLiteral("+234 801 000"));
        QCOMPARE(settings.useThermalPrinter(), false);
        QCOMPARE(settings.terminalLocationId(), 7);
        QCOMPARE(storage.getTokenData(), kToken);
        QCOMPARE(storage.getUserData(), kUser);
        QCOMPARE(storage.getBusinessData(), kBusiness);
        QCOMPARE(storage.getLocationsData(), kLocations);
        QCOMPARE(storage.getRememberMeEnabled(), true);
        QCOMPARE(storage.getRememberedUsername(), QStringLiteral("ada@shop"));
        // The password went to the secret store only.
        QVERIFY(!fileBytes(file).contains("pw\n"));
        // A password kept in the file would stand behind an equals sign and end its line, so both
        // places are looked at; the two letters alone could turn up by chance in other text.
        QVERIFY(!fileBytes(file).contains("=pw"));
        // Login data: nobody but the owner may read the file.
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(file) & others, QFileDevice::Permissions());
    }

    // The file holds a value of the wrong kind: the store refuses to convert it, the service
    // logs that once and goes on with the default, so neither start-up nor an upload fails.
    void wrongKindGivesTheDefault_data()
    {
        // The line goes into the file as it stands, and the key picks the getter to call.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // what the getter yields, as text
        QTest::newRow("interval in words") << QByteArray("sync_interval=abc") << "sync_interval" << "60";
        // Cutting 60.5 down to a whole number would also give 60, so the value alone cannot tell a
        // conversion from the default; the check for the log message does.
        QTest::newRow("interval as real") << QByteArray("sync_interval=60.5") << "sync_interval" << "60";
        QTest::newRow("location in words") << QByteArray("terminal_location_id=abc") << "terminal_location_id" << "none";
        QTest::newRow("location empty") << QByteArray("terminal_location_id=") << "terminal_location_id" << "none";
        QTest::newRow("printer yes") << QByteArray("use_thermal_printer=yes") << "use_thermal_printer" << "true";
        // An unquoted comma makes Qt read an INI value as a list instead of a text.
        QTest::newRow("name as list") << QByteArray("business_name=a, b") << "business_name" << "BRIMTEL";
    }
    void wrongKindGivesTheDefault()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("s.ini"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[General]\n" + line + "\n");
        // Closing flushes the bytes to disk before the store opens the file.
        f.close();
        SettingsStore store(file);
        SettingsService settings(store);
        // Each getter is wrapped to give text, so rows of different types share one comparison.
        // Only the getter of the row's own key is called.
        const QHash<QString, std::function<QString()>> reads{
            {QStringLiteral("sync_interval"), [&] { return QString::number(settings.syncIntervalSeconds()); }},
            {QStringLiteral("terminal_location_id"),
             [&] {
                 const auto id = settings.terminalLocationId();
                 return id ? QString::number(*id) : QStringLiteral("none");
             }},
            {QStringLiteral("use_thermal_printer"), [&] { return settings.useThermalPrinter() ? QStringLiteral("true") : QStringLiteral("false"); }},
            {QStringLiteral("business_name"), [&] { return settings.businessName(); }},
        };
        // Started after the store and the service are built, so it catches messages from the reads
        // alone.
        LogCapture log;
        QCOMPARE(reads[key](), value);
        // The second read must give the same value without a second message, so the count below
        // stays at 1.
        QCOMPARE(reads[key](), value);
        QCOMPARE(log.count(QStringLiteral("SettingsService: Setting %1 is").arg(key)), 1);
        QVERIFY(log.lines().constFirst().endsWith(QLatin1String("The default is used.")));

        // A good value written over it is read as usual.
        if (key == QLatin1String("sync_interval")) {
            // A refused value must not stick: after a good write the getter leaves the default and
            // gives 90.
            settings.setSyncInterval(90);
            QCOMPARE(settings.syncIntervalSeconds(), 90);
        }
    }

    void settersNotifyAfterTheWrite()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("s.ini"));
        SettingsStore store(file);
        SettingsService settings(store);
        QList<QByteArray> onDiskAtNotice;
        // The slot runs inside each setter, as both objects live in one thread, and copies the
        // file as it is at that moment. A setter that notified before writing would leave its
        // value out of the copy.
        connect(&settings, &SettingsService::changed, this, [&] { onDiskAtNotice.append(fileBytes(file)); });

        settings.setTerminalLocationId(4);
        settings.setTerminalLocationId(4); // unchanged: still notifies
        settings.setBusinessPhone(QStringLiteral("0803"));
        settings.setUseThermalPrinter(false);
        settings.setSyncInterval(30);
        settings.setBusinessName(QStringLiteral("Shop"));
        settings.setBusinessAddress(QStringLiteral("Road"));
        // Seven calls give seven notices in call order, so each index below belongs to one setter
        // call.
        QCOMPARE(onDiskAtNotice.size(), 7);
        QVERIFY(onDiskAtNotice[0].contains("terminal_location_id=4"));
        QVERIFY(onDiskAtNotice[1].contains("terminal_location_id=4"));
        QVERIFY(onDiskAtNotice[2].contains("business_phone=0803"));
        QVERIFY(onDiskAtNotice[3].contains("use_thermal_printer=false"));
        QVERIFY(onDiskAtNotice[4].contains("sync_interval=30"));
        QVERIFY(onDiskAtNotice[5].contains("business_name=Shop"));
        QVERIFY(onDiskAtNotice[6].contains("business_address=Road"));
    }

    void failedWriteThrowsAndDoesNotNotify()
    {
        QTemporaryDir dir;
        // A plain file where the settings folder should be: every write fails.
        const QString folder = dir.filePath(QStringLiteral("config"));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = folder + QStringLiteral("/s.ini");
        SettingsStore store(file);
        SettingsService settings(store);
        QSignalSpy spy(&settings, &SettingsService::changed);

        QVERIFY_THROWS_EXCEPTION(AppError, settings.setBusinessName(QStringLiteral("Lost")));
        QCOMPARE(spy.count(), 0);
        // The refused name must not linger in memory either; the getter still gives the default.
        QCOMPARE(settings.businessName(), QStringLiteral("BRIMTEL"));

        // Once the folder can be written, writes succeed again and the refused value stays out.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        // The same store and service are used on, so the earlier failure must not have left them
        // stuck.
        settings.setBusinessPhone(QStringLiteral("0805"));
        QCOMPARE(spy.count(), 1);
        QVERIFY(fileBytes(file).contains("business_phone=0805"));
        QVERIFY(!fileBytes(file).contains("Lost"));
    }

    void deleteTokenDataKeepsLocations()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        FakeSecretStore secrets;
        StorageService storage(store, secrets);
        storage.saveTokenData(kToken);
        storage.saveUserData(kUser);
        storage.saveBusinessData(kBusiness);
        storage.saveLocationsData(kLocations);
        test::await(storage.saveRememberMe(true, QStringLiteral("ada"), QStringLiteral("pw")));

        // Deleting the token takes the business data with it but leaves the user, the locations
        // and the remember-me choice.
        storage.deleteTokenData();
        QCOMPARE(storage.getTokenData(), std::nullopt);
        QCOMPARE(storage.getBusinessData(), std::nullopt);
        QCOMPARE(storage.getUserData(), kUser);
        QCOMPARE(storage.getLocationsData(), kLocations);
        QCOMPARE(storage.getRememberMeEnabled(), true);
        // The user data goes only with this call of its own; the locations outlast both deletions.
        storage.deleteUserData();
        QCOMPARE(storage.getUserData(), std::nullopt);
        QCOMPARE(storage.getLocationsData(), kLocations);
    }

    void rememberMeOnAndOff()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        FakeSecretStore secrets;
        StorageService storage(store, secrets);
        test::await(storage.saveRememberMe(true, QStringLiteral("ada"), QStringLiteral("s3cret")));
        QCOMPARE(storage.getRememberMeEnabled(), true);
        QCOMPARE(storage.getRememberedUsername(), QStringLiteral("ada"));
        QCOMPARE(test::await(storage.getRememberedPassword()), QStringLiteral("s3cret"));
        QVERIFY(!fileBytes(store.filePath()).contains("s3cret"));

        // Name and password are passed although the choice is off, and must be erased rather than
        // saved once more.
        test::await(storage.saveRememberMe(false, QStringLiteral("ada"), QStringLiteral("s3cret")));
        QCOMPARE(storage.getRememberMeEnabled(), false);
        QCOMPARE(storage.getRememberedUsername(), std::nullopt);
        QCOMPARE(test::await(storage.getRememberedPassword()), std::nullopt);
        QVERIFY(secrets.entries.isEmpty());
        // The choice is written as false, not just dropped from the file.
        QVERIFY(fileBytes(store.filePath()).contains("remember_me_enabled=false"));
    }

    void rememberMeWithoutSecretStore()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        FakeSecretStore secrets;
        // Without a secret store only the password is given up: the choice and the username are
        // still saved, and the call does not throw.
        secrets.unavailable = true;
        StorageService storage(store, secrets);
        LogCapture log;
        test::await(storage.saveRememberMe(true, QStringLiteral("ada"), QStringLiteral("s3cret")));
        QCOMPARE(storage.getRememberMeEnabled(), true);
        QCOMPARE(storage.getRememberedUsername(), QStringLiteral("ada"));
        // Counted here, before the later calls reach for the secret store again.
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(!log.contains(QStringLiteral("s3cret")));
        QVERIFY(!fileBytes(store.filePath()).contains("s3cret"));
        // An unreachable secret store reads as no password, not as an error.
        QCOMPARE(test::await(storage.getRememberedPassword()), std::nullopt);
        // The caller learns it, to tell the cashier.
        QCOMPARE(test::await(storage.saveRememberMe(true, QStringLiteral("ada"), QStringLiteral("s3cret"))), false);
        // The same service has to succeed once the store is back, so it may not hold on to the
        // earlier failure.
        secrets.unavailable = false;
        QCOMPARE(test::await(storage.saveRememberMe(true, QStringLiteral("ada"), QStringLiteral("s3cret"))), true);
    }

    // One set-up under /etc serves every account of the shop PC; an account's own set-up wins.
    void machineWideInstallation()
    {
        QTemporaryDir dir;
        const QString machine = dir.filePath(QStringLiteral("installation.conf"));
        {
            // The inner block destroys the file object, which flushes and closes it before the
            // store reads the path.
            QFile f(machine);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("# the shop's server\n[General]\napi_base_url=https://pos.example.com\noauth_client_id=7\n"
                    "oauya_chlwyp_cbangf=w2Zf8xCg3Qh4Wn6Jo2Yg8Ul2Ot1Jp2Am6Lv4Sl8V\n");
        }
        const QByteArray before = qgetenv("BRIMTEL_MACHINE_SETTINGS");
        qputenv("BRIMTEL_MACHINE_SETTINGS", machine.toLocal8Bit());
        SettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        SettingsService settings(store);
        // Put back as soon as the store and the service exist, so they must have taken in the path
        // by then, and the tests that follow find the variable as it was.
        qputenv("BRIMTEL_MACHINE_SETTINGS", before);
        QVERIFY(settings.isInstalled());
        QCOMPARE(settings.apiBaseUrl(), QStringLiteral("https://pos.example.com"));
        QCOMPARE(settings.oauthClientId(), std::optional<QString>(QStringLiteral("7")));
        QCOMPARE(settings.oauthClientSecret()->size(), 40);

        // Written for this account, and from here on preferred to the machine file for the address
        // and the client id alike.
        settings.setInstallation(QStringLiteral("https://other.example.com"), QStringLiteral("9"), QStringLiteral("own"));
        QCOMPARE(settings.apiBaseUrl(), QStringLiteral("https://other.example.com"));
        QCOMPARE(settings.oauthClientId(), std::optional<QString>(QStringLiteral("9")));

        // Uses another file with nothing in it, so the set-up written to s.ini above must not show
        // through.
        SettingsStore bare(dir.filePath(QStringLiteral("bare.ini")));
        QVERIFY(!SettingsService(bare).isInstalled()); // the test environment names no machine file
    }
};

// Plays two roles: with the flag and a file name it is the writing child, otherwise it runs the
// tests. The usual Qt Test macros generate a main() of their own and leave no place for this
// switch.
int main(int argc, char **argv)
{
    // Comes first because applicationFilePath(), which the parent uses to start the child, needs
    // an application object.
    QCoreApplication app(argc, argv);
    // Any other set of arguments goes on to Qt Test unchanged, so its own options keep working.
    if (argc == 3 && QByteArray(argv[1]) == "--write-everything")
        return writeEverything(QString::fromLocal8Bit(argv[2]));
    TestSettings t;
    // Qt Test returns zero only when no test failed, and this becomes the exit code.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_settings.moc"
