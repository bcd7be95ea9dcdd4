/*
 * Drives the brimtel-cli program through its commands and checks exit codes, both streams and the
 * settings file it leaves. Each test gets an empty home directory and a fresh FakeBackOffice from
 * init(), so tests don't depend on each other; those that need an installation call setup() first,
 * and logins come after that. cli() runs one command in that home, and status() reads the tool's
 * state back as JSON. Exit code 2 stands for wrong usage and 1 for a request that was understood
 * but refused. Several tests also check that secrets don't turn up in the output.
 */
#include "app/appidentity.h"
#include "support/clirunner.h"
#include "auth/offlinelogins.h"
#include "support/fakebackoffice.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// brimtel-cli as an operator uses it, against a back office on 127.0.0.1, in a private home.
class TestCli : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Held by pointer so that a test can destroy it halfway and carry on without a server, as
    // offlineLoginAndItsStatus() does.
    std::unique_ptr<FakeBackOffice> m_office;

    using Result = test::CliResult;
    // Runs share nothing but the home directory, so whatever one command leaves for the next has
    // to be stored there. With no stdinText the tool gets nothing to read as a secret.
    Result cli(const QStringList &args, const QByteArray &stdinText = {})
    {
        return test::runCli(m_home->path(), args, stdinText, 30000);
    }
    // The tests open this file themselves, which checks what was really stored and not just what
    // the tool says about it.
    QString settingsFile() const { return m_home->path() + QStringLiteral("/.config/Brimtel/brimtel-pos/settings.ini"); }
    // A run that fails gives a default Json and does not fail the test by itself, so the caller's
    // checks have to notice it.
    Json status()
    {
        const Result r = cli({QStringLiteral("status")});
        return r.exitCode == 0 ? Json::parse(r.out.toStdString()) : Json();
    }
    // The client secret goes in over standard input, ended by a newline, and never as an argument.
    // A failed check in here returns only from setup(); the calling test goes on but is marked as
    // failed.
    void setup()
    {
        const Result r = cli({QStringLiteral("setup"), QStringLiteral("--api-url"), m_office->baseUrl(), QStringLiteral("--client-id"),
                              FakeBackOffice::clientId()},
                             FakeBackOffice::clientSecret().toUtf8() + "\n");
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!r.out.contains(FakeBackOffice::clientSecret()) && !r.err.contains(FakeBackOffice::clientSecret()));
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees
    // settings stored by the one before.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_office = std::make_unique<FakeBackOffice>();
        m_office->addDefaultAccounts();
        QVERIFY(m_office->listen());
    }
    // Also runs after a test that has already destroyed the office; resetting an empty pointer
    // does nothing.
    void cleanup()
    {
        m_office.reset();
        m_home.reset();
    }

    void setupStoresTheInstallation()
    {
        setup();
        QSettings stored(settingsFile(), QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("api_base_url")).toString(), m_office->baseUrl());
        QCOMPARE(stored.value(QStringLiteral("oauth_client_id")).toString(), FakeBackOffice::clientId());
        QCOMPARE(stored.value(QStringLiteral("oauth_client_secret")).toString(), FakeBackOffice::clientSecret());
        // The file holds the client secret as plain text, so neither the group nor others may read
        // it.
        QCOMPARE(QFile::permissions(settingsFile()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // TOPSECRET marks the values that must not show up again. It is given once as a separate
    // argument and once joined with an equals sign, since both forms have to be caught.
    void refusedUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("secret as argument") << QStringList{"setup", "--api-url", "https://a.example", "--client-id", "7",
                                                           "--client-secret", "TOPSECRET"}
                                            << "secrets are read from standard input";
        QTest::newRow("password as argument") << QStringList{"login", "--username", "cashier", "--password=TOPSECRET"}
                                              << "secrets are read from standard input";
        QTest::newRow("plain http to another host") << QStringList{"setup", "--api-url", "http://pos.example.com", "--client-id", "7"}
                                                    << "must use https";
        // The arguments are complete here; what is missing is the secret, because cli() is called
        // without any input.
        QTest::newRow("no secret given") << QStringList{"setup", "--api-url", "https://pos.example.com", "--client-id", "7"}
                                         << "none was given";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << "unknown command";
        QTest::newRow("unknown option") << QStringList{"status", "--frob"} << "Unknown option 'frob'";
        QTest::newRow("option without its value") << QStringList{"login", "--username"} << "Missing value after '--username'";
        QTest::newRow("stray argument") << QStringList{"logout", "now"} << "unexpected argument \"now\"";
        QTest::newRow("unknown option of the tool") << QStringList{"--frob", "status"} << "Unknown option 'frob'";
    }
    void refusedUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const Result r = cli(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
        // An error message that quoted the refused argument would put the secret on the screen or
        // into a log.
        QVERIFY(!r.err.contains(QLatin1String("TOPSECRET")) && !r.out.contains(QLatin1String("TOPSECRET")));
        // A settings file may exist, but a refused setup must not have stored an address in it.
        QVERIFY(!QFile::exists(settingsFile()) || !QSettings(settingsFile(), QSettings::IniFormat).contains(QStringLiteral("api_base_url")));
    }

    // Every command answers --help with its own options, and the tool's help lists them all.
    void helpOfEveryCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("setup") << "setup" << QStringList{"--api-url <URL>", "--client-id <ID>"};
        QTest::newRow("login") << "login" << QStringList{"--username <NAME>"};
        // An empty list means the command has no options of its own; --help is added to each list
        // in the test.
        QTest::newRow("logout") << "logout" << QStringList{};
        QTest::newRow("status") << "status" << QStringList{};
        QTest::newRow("initial-sync") << "initial-sync" << QStringList{};
        QTest::newRow("sync") << "sync" << QStringList{};
        QTest::newRow("receipt") << "receipt"
                                 << QStringList{"--sale <LOCALID>", "--quotation <LOCALID>", "--a4", "--thermal", "--out <FILE>"};
        QTest::newRow("settings") << "settings" << QStringList{};
        QTest::newRow("shift-report") << "shift-report" << QStringList{"--current", "--last", "--number <N>", "--out <FILE>"};
        QTest::newRow("export") << "export" << QStringList{"--from <DATE>", "--to <DATE>", "--out <DIR>"};
    }
    void helpOfEveryCommand()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, options);
        const Result list = cli({QStringLiteral("help")});
        QCOMPARE(list.exitCode, 0);
        // The line break and indent in front keep "sync" from being found inside "initial-sync",
        // and the blank or line break behind the name keeps a longer name with the same beginning
        // from matching.
        QVERIFY2(list.out.contains(QStringLiteral("\n  ") + command + u' ') || list.out.contains(QStringLiteral("\n  ") + command + u'\n'),
                 qPrintable(list.out));

        // Both spellings, "sync --help" and "help sync", must give the command's help on standard
        // output.
        for (const QStringList &args : {QStringList{command, QStringLiteral("--help")}, QStringList{QStringLiteral("help"), command}}) {
            const Result r = cli(args);
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.out.startsWith(QStringLiteral("Usage: brimtel-cli ") + command), qPrintable(r.out));
            for (const QString &option : options + QStringList{QStringLiteral("--help")})
                QVERIFY2(r.out.contains(option), qPrintable(option + QStringLiteral(" missing in:\n") + r.out));
            QVERIFY(r.err.isEmpty());
        }
        // Asking for help touches nothing.
        QVERIFY(!QFile::exists(settingsFile()));
    }

    void versionAndHelpOfTheTool()
    {
        Result r = cli({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, QStringLiteral("brimtel-cli %1\n").arg(AppIdentity::version()));
        r = cli({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("Usage: brimtel-cli")));
        // Without arguments the usage text is an error: it goes to err with code 2, while --help
        // prints it to out with code 0.
        r = cli({});
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.startsWith(QStringLiteral("Usage: brimtel-cli")));
    }

    void loginStatusLogout()
    {
        setup();
        // A wrong password is exit code 1, not 2: the command line was right and the server said
        // no. The whole of err is compared, so nothing else may be printed with the message.
        Result r = cli({QStringLiteral("login"), QStringLiteral("--username"), QStringLiteral("cashier")}, "wrong-pw\n");
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.trimmed(), QStringLiteral("Login failed: The user credentials were incorrect."));
        QVERIFY(!r.err.contains(QLatin1String("wrong-pw")) && !r.out.contains(QLatin1String("wrong-pw")));
        QVERIFY(status()["logged_in"] == Json(false));

        r = cli({QStringLiteral("login"), QStringLiteral("--username"), QStringLiteral("cashier")}, "cashier-pw\n");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("Bola"));
        QVERIFY(!r.out.contains(QLatin1String("cashier-pw")) && !r.err.contains(QLatin1String("cashier-pw")));

        const Json s = status();
        QVERIFY(s["logged_in"] == Json(true));
        QVERIFY(s["user"]["username"] == Json("cashier"));
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro's argument at the commas inside the braces.
        QVERIFY(s["business"] == (Json{{"id", 1}, {"name", "Business 1"}}));
        QVERIFY(s["location_count"] == Json(2));
        QVERIFY(s["sales_unsynced"] == Json(0));
        QVERIFY(!QString::fromStdString(s.dump()).contains(FakeBackOffice::clientSecret()));

        r = cli({QStringLiteral("logout")});
        QCOMPARE(r.exitCode, 0);
        const Json after = status();
        QVERIFY(after["logged_in"] == Json(false));
        QVERIFY(after["user"].is_null());
        QVERIFY(after["location_count"] == Json(2)); // the location list survives a logout
    }

    // settings set refuses what the settings screen refuses, and then writes nothing.
    void settingsSetChecksLikeTheScreen_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::addColumn<QString>("stored");
        QTest::newRow("scanner on") << "scanner_mode" << "true" << "" << "true";
        QTest::newRow("scanner not a flag") << "scanner_mode" << "maybe" << "scanner_mode must be true or false" << "";
        QTest::newRow("interval on a step") << "sync_interval" << "120" << "" << "120";
        QTest::newRow("interval off the steps") << "sync_interval" << "45" << "30 to 300 seconds, in steps of 10" << "";
        QTest::newRow("interval too long") << "sync_interval" << "900" << "30 to 300 seconds" << "";
        QTest::newRow("interval not a number") << "sync_interval" << "soon" << "sync_interval must be a whole number" << "";
        QTest::newRow("empty business name") << "business_name" << "" << "Please enter business name" << "";
        QTest::newRow("business name") << "business_name" << "Ada's Store" << "" << "Ada's Store";
        QTest::newRow("scan length") << "scan_min_length" << "6" << "" << "6";
        QTest::newRow("scan length of one") << "scan_min_length" << "1" << "2 to 64 keys" << "";
        QTest::newRow("scan gap") << "scan_key_gap_ms" << "50" << "" << "50";
        QTest::newRow("scan gap a person types at") << "scan_key_gap_ms" << "150" << "5 to 100 ms" << "";
        // Accepted in a home that was never set up or logged in, so the number is checked only for
        // being above 0 and not against a list of locations.
        QTest::newRow("location") << "terminal_location_id" << "3" << "" << "3";
        QTest::newRow("location zero") << "terminal_location_id" << "0" << "above 0" << "";
        QTest::newRow("installation value") << "api_base_url" << "https://x.example" << "set at installation" << "";
        QTest::newRow("receipt printer") << "receipt_printer" << "TM-T20_kitchen" << "" << "TM-T20_kitchen";
        QTest::newRow("receipt printer with a blank") << "receipt_printer" << "TM T20" << "without blanks" << "";
        // Flags are stored in one spelling: "on" goes in and "true" comes back.
        QTest::newRow("cash drawer") << "cash_drawer" << "on" << "" << "true";
        QTest::newRow("no such key") << "colour" << "red" << "no setting named \"colour\"" << "";
    }
    void settingsSetChecksLikeTheScreen()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        const Result r = cli({QStringLiteral("settings"), QStringLiteral("set"), key, value});
        if (refusal.isEmpty()) {
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            const Result got = cli({QStringLiteral("settings"), QStringLiteral("get"), key});
            QCOMPARE(got.exitCode, 0);
            // The value is checked twice, through the tool's get and in the file itself, so a
            // mistake that get and set share would still show.
            QCOMPARE(got.out.trimmed(), stored);
            QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value(key).toString(), stored);
        } else {
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(refusal), qPrintable(r.err));
            // Refusal must leave no trace: either there is no settings file at all, or it lacks
            // this key.
            QVERIFY(!QFile::exists(settingsFile()) || !QSettings(settingsFile(), QSettings::IniFormat).contains(key));
        }
    }

    // After setup() only the installation values are stored, so the others are listed with their
    // defaults and marked as such. For the secret the list says only that there is one.
    void settingsListShowsDefaultsAndHidesTheSecret()
    {
        setup();
        const Result r = cli({QStringLiteral("settings"), QStringLiteral("list")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QLatin1String("scanner_mode = false  (default)")), qPrintable(r.out));
        QVERIFY(r.out.contains(QLatin1String("scan_min_length = 4  (default)")));
        QVERIFY(r.out.contains(QLatin1String("scan_key_gap_ms = 30  (default)")));
        QVERIFY(r.out.contains(QLatin1String("sync_interval = 60  (default)")));
        QVERIFY(r.out.contains(QLatin1String("oauth_client_secret = (set)")));
        QVERIFY(!r.out.contains(FakeBackOffice::clientSecret()));
        // A missing key or value is wrong usage, code 2, unlike the unacceptable values above,
        // which give 1.
        QCOMPARE(cli({QStringLiteral("settings"), QStringLiteral("get")}).exitCode, 2);
        QCOMPARE(cli({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("scanner_mode")}).exitCode, 2);
    }

    // A cashier known from an online login logs in with the server down; status tells who may
    // log in offline and until when, and never shows a verifier.
    void offlineLoginAndItsStatus()
    {
        setup();
        // The online login has to succeed first, since it is what makes this cashier known for
        // offline use.
        QCOMPARE(cli({QStringLiteral("login"), QStringLiteral("--username"), QStringLiteral("cashier")}, "cashier-pw\n").exitCode, 0);
        Json s = status();
        QCOMPARE(s["offline_login"].size(), size_t(1));
        const Json entry = s["offline_login"][0];
        QVERIFY(entry["username"] == Json("cashier"));
        QVERIFY(entry["valid"] == Json(true));
        const QDateTime until = QDateTime::fromString(QString::fromStdString(entry["until"].get<std::string>()), Qt::ISODate);
        // The end must lie 7 days from now; two minutes either way allow for the time the commands
        // take.
        QVERIFY(qAbs(until.secsTo(QDateTime::currentDateTime().addDays(7))) < 120);
        QVERIFY(s["offline_login_days"] == Json(7));
        QVERIFY(!QString::fromStdString(s.dump()).contains(QStringLiteral("argon2")));
        // Logging out must not remove the offline entry, as the logins below depend on it.
        QCOMPARE(cli({QStringLiteral("logout")}).exitCode, 0);

        m_office.reset(); // the server is gone
        Result r = cli({QStringLiteral("login"), QStringLiteral("--username"), QStringLiteral("cashier")}, "wrong\n");
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.err.trimmed().split(u'\n').last(), OfflineLogins::wrongCredentialsMessage()); // after the log lines
        r = cli({QStringLiteral("login"), QStringLiteral("--username"), QStringLiteral("cashier")}, "cashier-pw\n");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out.trimmed(), QStringLiteral("Bola\nOffline login"));
        // One wrong password followed by the right one leaves no lock on the account.
        QVERIFY(status()["offline_login"][0]["locked_until"].is_null());
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestCli)
#include "tst_cli.moc"
