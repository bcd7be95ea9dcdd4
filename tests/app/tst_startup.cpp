#include "app/appidentity.h"
#include "auth/authservice.h"
#include "business/businessservice.h"
#include "heapsetup.h"
#include "net/apiclient.h"
#include "settings/settingsstore.h"
#include "shell/appservices.h"
#include "records/storedrecords.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/backofficesim.h"
#include "support/clirunner.h"
#include "support/coro.h"
#include "support/terminalfixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using test::TerminalFixture;

namespace {

// The built terminal's world, all inside `home`, drawn offscreen.
QProcessEnvironment terminalEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// The environment a running process started with (Linux).
QStringList environmentOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray &entry : file.readAll().split('\0'))
        out.append(QString::fromLocal8Bit(entry));
    return out;
}

} // namespace

// Start-up in main mode: the service graph built in order with its awaited steps, the token
// holder, the restore of a stored login with the server down, and the failure rule for a
// store that cannot be opened.
class TestStartup : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;

    std::unique_ptr<TerminalFixture> terminal()
    {
        return std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = m_sim->baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
        });
    }

private slots:
    void init()
    {
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY(m_sim->isRunning());
    }
    void cleanup() { m_sim.reset(); }

    void everyServiceIsBuiltAndWired()
    {
        auto t = terminal();
        QVERIFY(t->start());
        AppServices &s = t->services();
        const QList<const void *> offered{
            s.storage(), s.api(), s.auth(), s.localProducts(), s.products(), s.localCustomers(), s.customers(),
            s.localSales(), s.sales(), s.taxes(), s.registers(), s.receipts(), s.sync(), s.secondaryDisplay(),
            s.settings(), s.business(), s.cart(), s.accounts(), s.expenses(), s.reference(),
        };
        QCOMPARE(offered.size(), 20);
        for (const void *service : offered)
            QVERIFY(service);
        QVERIFY(s.store() && s.network() && s.notices());
        QVERIFY(!s.auth()->isAuthenticated());

        // The client reaches the login through the token holder: after a login, requests carry
        // the token (the server refuses them otherwise).
        test::await(s.auth()->login(BackOfficeSim::admin().username, BackOfficeSim::admin().password));
        const ApiResponse answer = test::await(s.api()->get(QStringLiteral("/connector/api/tax")));
        QCOMPARE(answer.status, 200);
    }

    void withoutAStoredLoginStartUpDoesNotWaitForTheServer()
    {
        // A server that never answers: nothing before the first screen may wait on it.
        m_sim->injectFault(BackOfficeSim::Fault::hang(QStringLiteral("/*")));
        auto t = terminal();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(t->start());
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!t->services().auth()->isAuthenticated());
    }

    void aStoredLoginWithTheServerDown_data()
    {
        QTest::addColumn<bool>("detailsStored");
        QTest::addColumn<bool>("authenticated");
        QTest::newRow("business details from an earlier run") << true << true;
        QTest::newRow("no business details") << false << false;
    }
    void aStoredLoginWithTheServerDown()
    {
        QFETCH(bool, detailsStored);
        auto t = terminal();
        QVERIFY(t->start());
        test::await(t->services().auth()->login(BackOfficeSim::cashier().username, BackOfficeSim::cashier().password));
        t->stop(); // the program ends
        if (!detailsStored)
            SettingsStore(t->settingsFile()).remove(QStringLiteral("business_details_data"));
        m_sim->stop();

        QVERIFY(t->start());
        QTEST(t->services().auth()->isAuthenticated(), "authenticated");
        QCOMPARE(t->services().business()->details().has_value(), detailsStored);
    }

    void aStoreThatCannotBeOpenedEndsStartUp()
    {
        QTemporaryDir home;
        const QString documents = home.filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(documents));
        // Another process holds the boxes.
        RecordStore holder(documents);
        StoreSetup(holder).init();

        QProcess terminal;
        terminal.setProcessEnvironment(terminalEnvironment(home));
        terminal.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-pos"), {});
        QVERIFY(terminal.waitForStarted());
        QVERIFY2(terminal.waitForFinished(30000), "the terminal kept running");
        QCOMPARE(terminal.exitStatus(), QProcess::NormalExit);
        QVERIFY(terminal.exitCode() != 0);
        const QString errors = QString::fromUtf8(terminal.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("lock"), Qt::CaseInsensitive), qPrintable(errors));
    }

    // The setting is added after the user's own and never over a choice of theirs.
    void hugePageHeapSetting_data()
    {
        QTest::addColumn<QString>("current"); // "-": unset
        QTest::addColumn<QString>("expected"); // "-": no restart
        QTest::newRow("unset") << "-" << "glibc.malloc.hugetlb=1";
        QTest::newRow("empty") << "" << "glibc.malloc.hugetlb=1";
        QTest::newRow("other settings kept") << "glibc.malloc.arena_max=2" << "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1";
        QTest::newRow("the user's choice stands") << "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0" << "-";
    }
    void hugePageHeapSetting()
    {
        QFETCH(QString, current);
        QFETCH(QString, expected);
        const QByteArray bytes = current.toUtf8();
        const std::optional<std::string> value = tunablesWithHugePageHeap(current == QLatin1String("-") ? nullptr : bytes.constData());
        QCOMPARE(value ? QString::fromStdString(*value) : QStringLiteral("-"), expected);
    }

    // A large store is opened on a heap in huge pages: the built terminal starts itself once more
    // (same process) with the setting. Only single settings are checked through /proc: the C
    // library cuts the list it was given after the first one there.
    void aLargeStoreRestartsOnAHugePageHeap_data()
    {
        QTest::addColumn<qint64>("storeBytes");
        QTest::addColumn<QString>("tunables"); // as the user set them; "-" for unset
        QTest::addColumn<QString>("expected"); // GLIBC_TUNABLES the terminal runs with
        const qint64 large = 40 * 1024 * 1024;
        QTest::newRow("small store") << qint64(0) << "-" << "-";
        QTest::newRow("large store") << large << "-" << "glibc.malloc.hugetlb=1";
        QTest::newRow("large store, the user's choice stands") << large << "glibc.malloc.hugetlb=0" << "glibc.malloc.hugetlb=0";
    }
    void aLargeStoreRestartsOnAHugePageHeap()
    {
        QFETCH(qint64, storeBytes);
        QFETCH(QString, tunables);
        QFETCH(QString, expected);
        QTemporaryDir home;
        const QString documents = home.filePath(QStringLiteral("Documents"));
        QVERIFY(QDir().mkpath(documents));
        if (storeBytes > 0) {
            // A box file of that size (sparse: it takes no room) that the store itself never opens.
            QFile spare(documents + QStringLiteral("/spare_box.box"));
            QVERIFY(spare.open(QIODevice::WriteOnly));
            QVERIFY(spare.resize(storeBytes));
        }
        QProcessEnvironment env = terminalEnvironment(home);
        env.remove(QStringLiteral("GLIBC_TUNABLES"));
        if (tunables != QLatin1String("-"))
            env.insert(QStringLiteral("GLIBC_TUNABLES"), tunables);
        const QString logFile = home.filePath(QStringLiteral(".local/share/Brimtel/brimtel-pos/brimtel-pos.log"));
        QProcess terminal;
        terminal.setProcessEnvironment(env);
        terminal.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-pos"), {});
        QVERIFY(terminal.waitForStarted());
        const bool shown = QTest::qWaitFor(
            [&] {
                QFile f(logFile);
                return f.open(QIODevice::ReadOnly) && f.readAll().contains("Startup: main window shown");
            },
            30000);
        const QStringList running = environmentOf(terminal.processId());
        terminal.terminate();
        QVERIFY(terminal.waitForFinished(10000));
        QVERIFY2(shown, terminal.readAllStandardError().constData());
        const QStringList set = running.filter(QRegularExpression(QStringLiteral("^GLIBC_TUNABLES=")));
        QCOMPARE(set, expected == QLatin1String("-") ? QStringList() : QStringList{QStringLiteral("GLIBC_TUNABLES=") + expected});
    }

    // The terminal's log also goes to a file in its data folder, from the start of the run;
    // the operator tool names that file.
    // Without a display the program says so in one line of its own and ends, instead of
    // Qt's abort.
    void withoutADisplayOneLineAndAnEnd()
    {
        QTemporaryDir home;
        QProcessEnvironment env = terminalEnvironment(home);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess terminal;
        terminal.setProcessEnvironment(env);
        terminal.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-pos"), {});
        QVERIFY(terminal.waitForFinished(30000));
        QCOMPARE(terminal.exitStatus(), QProcess::NormalExit);
        QCOMPARE(terminal.exitCode(), 1);
        const QString errors = QString::fromUtf8(terminal.readAllStandardError()).trimmed();
        QVERIFY2(errors.startsWith(QLatin1String("brimtel-pos: no display")), qPrintable(errors));
        QVERIFY2(!errors.contains(u'\n') && !errors.contains(QLatin1String("Reinstalling")), qPrintable(errors));
    }

    // A second start on the same profile finds the running terminal, has it come to the front
    // and says so, rather than failing on the locked boxes.
    void aSecondStartRaisesTheFirst()
    {
        QTemporaryDir home;
        const QString logFile = home.filePath(QStringLiteral(".local/share/Brimtel/brimtel-pos/brimtel-pos.log"));
        const auto logged = [&] {
            QFile f(logFile);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QProcess first;
        first.setProcessEnvironment(terminalEnvironment(home));
        first.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-pos"), {});
        QVERIFY(first.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return logged().contains(QStringLiteral("Startup: main window shown")); }, 30000));

        QProcess second;
        second.setProcessEnvironment(terminalEnvironment(home));
        second.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-pos"), {});
        QVERIFY(second.waitForFinished(30000));
        const QString said = QString::fromUtf8(second.readAllStandardError());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(said.contains(QLatin1String("already running")), qPrintable(said));
        QVERIFY(QTest::qWaitFor([&] { return logged().contains(QStringLiteral("this window is brought to the front")); }, 10000));
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    void theLogGoesToTheFileTheCliNames()
    {
        QTemporaryDir home;
        const QString logFile = home.filePath(QStringLiteral(".local/share/Brimtel/brimtel-pos/brimtel-pos.log"));
        QProcess terminal;
        terminal.setProcessEnvironment(terminalEnvironment(home));
        terminal.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-pos"), {});
        QVERIFY(terminal.waitForStarted());
        const auto logged = [&] {
            QFile f(logFile);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const bool shown = QTest::qWaitFor([&] { return logged().contains(QStringLiteral("Startup: main window shown")); }, 30000);
        terminal.terminate();
        QVERIFY(terminal.waitForFinished(10000));
        const QString console = QString::fromUtf8(terminal.readAllStandardError());
        QVERIFY2(shown, qPrintable(logged() + console));
        QVERIFY(logged().contains(QStringLiteral("brimtel-pos %1 started").arg(AppIdentity::version())));
        // The same lines still reach the console.
        QVERIFY(console.contains(QStringLiteral("Startup: main window shown")));

        const test::CliResult status = test::runCli(home.path(), {QStringLiteral("status")});
        QCOMPARE(status.exitCode, 0);
        QCOMPARE(QString::fromStdString(nlohmann::ordered_json::parse(status.out.toStdString())["log_file"].get<std::string>()),
                 logFile);
    }

    // The first start of this version over an older profile moves its boxes, pending sale
    // included, out of the documents folder; the session's SIGTERM (a logout, a shutdown) then
    // closes the window as the close button would: a log line, a normal exit and every box lock
    // released.
    void upgradedProfileStartsAndStopsCleanly()
    {
        QTemporaryDir home;
        const QString logFile = home.filePath(QStringLiteral(".local/share/Brimtel/brimtel-pos/brimtel-pos.log"));
        const QString boxes = home.filePath(QStringLiteral(".local/share/Brimtel/brimtel-pos/boxes"));
        const QString documents = home.filePath(QStringLiteral("Documents"));
        {
            QVERIFY(QDir().mkpath(documents));
            RecordStore older(documents);
            StoreSetup(older).init();
            Sale pending;
            pending.localId = QStringLiteral("before-the-upgrade");
            pending.transactionDate = QDateTime::currentDateTime();
            pending.finalTotal = 250;
            older.box(BoxNames::sales).putRecord(pending.localId, pending);
        }
        QProcess terminal;
        terminal.setProcessEnvironment(terminalEnvironment(home));
        terminal.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-pos"), {});
        QVERIFY(terminal.waitForStarted());
        const auto logged = [&] {
            QFile f(logFile);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QVERIFY2(QTest::qWaitFor([&] { return logged().contains(QStringLiteral("Startup: main window shown")); }, 30000),
                 qPrintable(logged()));
        QVERIFY(!QDir(boxes).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty()); // held while it runs
        terminal.terminate();
        QVERIFY(terminal.waitForFinished(10000));
        QCOMPARE(terminal.exitStatus(), QProcess::NormalExit);
        QCOMPARE(terminal.exitCode(), 0);
        QVERIFY(logged().contains(QStringLiteral("Shutdown: the session asked the terminal to stop; closing the window")));
        QVERIFY(logged().contains(QStringLiteral("Shutdown: the terminal has stopped")));
        QCOMPARE(QDir(boxes).entryList({QStringLiteral("*.lock")}, QDir::Files), QStringList());
        QVERIFY(QFileInfo::exists(boxes + QStringLiteral("/sales_box.box")));
        QCOMPARE(QDir(documents).entryList({QStringLiteral("*.box"), QStringLiteral("*.lock")}, QDir::Files), QStringList());
        RecordStore moved(boxes);
        StoreSetup(moved).init();
        QVERIFY(moved.box(BoxNames::sales).containsKey(QStringLiteral("before-the-upgrade")));
    }
};

BRIMTEL_REGISTER_TEST(TestStartup)
#include "tst_startup.moc"
