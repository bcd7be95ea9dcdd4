// Runs under with-private-keyring.sh: a private D-Bus session with an unlocked gnome-keyring.
#include "settings/keychainsecretstore.h"
#include "settings/settingsstore.h"
#include "settings/storageservice.h"
#include "support/coro.h"
#include "support/logcapture.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {
// Files under `root` that hold `needle` in the clear.
QStringList filesContaining(const QString &root, const QByteArray &needle)
{
    QStringList hits;
    // QDir::Hidden brings in names that begin with a dot, which the walk would otherwise skip
    // silently.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // Each file is read whole, so a match cannot be missed by falling across two blocks.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            hits.append(f.fileName());
    }
    return hits;
}
}

class TestKeychain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failure in initTestCase keeps the other test functions from running, so without the
        // private session nothing is written to a keyring.
        QVERIFY2(!qEnvironmentVariableIsEmpty("BRIMTEL_KEYRING_ROOT"), "run me through with-private-keyring.sh");
        QVERIFY(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    }

    void writeReadRemove()
    {
        // The fresh UUID gives each run entries of its own, so the first read finds nothing even
        // if an earlier run stopped before its delete.
        KeychainSecretStore secrets(QStringLiteral("Brimtel test ") + QUuid::createUuid().toString());
        const QString key = QStringLiteral("remembered_password");
        QCOMPARE(test::await(secrets.readSecret(key)), std::nullopt);
        test::await(secrets.writeSecret(key, QStringLiteral("first ₦ pass")));
        QCOMPARE(test::await(secrets.readSecret(key)), QStringLiteral("first ₦ pass"));
        // A second write under the same key has to replace the first; this read would show an old
        // value that was left in place.
        test::await(secrets.writeSecret(key, QStringLiteral("second")));
        QCOMPARE(test::await(secrets.readSecret(key)), QStringLiteral("second"));
        test::await(secrets.deleteSecret(key));
        QCOMPARE(test::await(secrets.readSecret(key)), std::nullopt);
        test::await(secrets.deleteSecret(key)); // removing an absent entry is fine
    }

    void rememberMeKeepsThePasswordOutOfFilesAndLog()
    {
        // The random part makes the password unique to this run, so a match in some file cannot be
        // an accident.
        const QByteArray password = "Cl3ar-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        KeychainSecretStore secrets(QStringLiteral("Brimtel test ") + QUuid::createUuid().toString());
        StorageService storage(store, secrets);
        LogCapture log;

        test::await(storage.saveRememberMe(true, QStringLiteral("ada"), QString::fromUtf8(password)));
        QCOMPARE(storage.getRememberMeEnabled(), true);
        QCOMPARE(storage.getRememberedUsername(), QStringLiteral("ada"));
        QCOMPARE(test::await(storage.getRememberedPassword()), QString::fromUtf8(password));

        // Neither the settings file, nor the keyring files, nor anything else under the private
        // HOME holds it in the clear; the log never saw it.
        QCOMPARE(filesContaining(dir.path(), password), QStringList());
        // The search has to come while the password is still stored; after the removal below it
        // would say nothing about how the keyring keeps it.
        QCOMPARE(filesContaining(qEnvironmentVariable("BRIMTEL_KEYRING_ROOT"), password), QStringList());
        for (const QString &line : log.lines())
            QVERIFY(!line.contains(QString::fromUtf8(password)));

        test::await(storage.saveRememberMe(false, QStringLiteral("ada"), QString::fromUtf8(password)));
        QCOMPARE(storage.getRememberMeEnabled(), false);
        QCOMPARE(storage.getRememberedUsername(), std::nullopt);
        QCOMPARE(test::await(storage.getRememberedPassword()), std::nullopt);
        // With a secret store that works, neither saving, reading nor removing logs a line.
        QCOMPARE(log.lines(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "wtst_keychain.moc"
