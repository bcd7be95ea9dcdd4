// The real secret store with no session bus and no display: it cannot be reached.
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

namespace {
QTemporaryDir *g_home = nullptr;

QStringList filesContaining(const QString &root, const QByteArray &needle)
{
    QStringList hits;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            hits.append(f.fileName());
    }
    return hits;
}
}

class TestNoSecretStore : public QObject
{
    Q_OBJECT
private slots:
    void rememberMeStillWorksWithoutThePassword()
    {
        const QByteArray password = "N0-bus-pass-7731";
        SettingsStore store(g_home->filePath(QStringLiteral("config/settings.ini")));
        KeychainSecretStore secrets;
        StorageService storage(store, secrets);
        LogCapture log;

        test::await(storage.saveRememberMe(true, QStringLiteral("ada"), QString::fromUtf8(password)));
        QCOMPARE(storage.getRememberMeEnabled(), true);
        QCOMPARE(storage.getRememberedUsername(), QStringLiteral("ada"));
        QCOMPARE(log.lines().size(), 1);
        QVERIFY2(log.lines().first().startsWith(QStringLiteral("StorageService: ")), qPrintable(log.lines().first()));
        QVERIFY(log.lines().first().contains(QStringLiteral("not remembered")));

        QCOMPARE(test::await(storage.getRememberedPassword()), std::nullopt);
        for (const QString &line : log.lines())
            QVERIFY(!line.contains(QString::fromUtf8(password)));
        // No clear-text fallback anywhere in the private HOME (settings file included).
        QCOMPARE(filesContaining(g_home->path(), password), QStringList());

        // Turning it off works too; the username goes.
        test::await(storage.saveRememberMe(false, QStringLiteral("ada"), QString()));
        QCOMPARE(storage.getRememberMeEnabled(), false);
        QCOMPARE(storage.getRememberedUsername(), std::nullopt);
    }
};

int main(int argc, char **argv)
{
    // Cut every way to a session bus before anything starts one: no address, no display for
    // an autolaunch, and a runtime folder without a bus socket.
    QTemporaryDir home;
    g_home = &home;
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        qunsetenv(name);
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    TestNoSecretStore t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_nosecretstore.moc"
