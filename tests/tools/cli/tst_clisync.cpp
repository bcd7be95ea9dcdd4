#include "registers/cashregister.h"
#include "expenses/expense.h"
#include "store/adapters.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/clirunner.h"
#include "support/backofficesim.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

// brimtel-cli's initial-sync, sync and status against the back-office simulator, in a private
// home.
class TestCliSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<BackOfficeSim> m_sim;

    using Result = test::CliResult;
    Result cli(const QStringList &args, const QByteArray &stdinText = {})
    {
        return test::runCli(m_home->path(), args, stdinText);
    }

    Json status()
    {
        const Result r = cli({QStringLiteral("status")});
        return r.exitCode == 0 ? Json::parse(r.out.toStdString()) : Json();
    }

    // The folder of the terminal's boxes, as the tool chose it.
    QString boxFolder() const
    {
        QDirIterator it(m_home->path(), {QStringLiteral("sales_box.box")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return it.hasNext() ? QFileInfo(it.next()).absolutePath() : QString();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
        Result r = cli({QStringLiteral("setup"), QStringLiteral("--api-url"), m_sim->baseUrl().toString(), QStringLiteral("--client-id"),
                        BackOfficeSim::clientId()},
                       BackOfficeSim::clientSecret().toUtf8() + "\n");
        QCOMPARE(r.exitCode, 0);
        r = cli({QStringLiteral("login"), QStringLiteral("--username"), BackOfficeSim::admin().username},
                BackOfficeSim::admin().password.toUtf8() + "\n");
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }

    void cleanup()
    {
        m_sim.reset();
        m_home.reset();
    }

    void initialSyncPrintsEachStep()
    {
        const Result r = cli({QStringLiteral("initial-sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList lines = r.out.trimmed().split(u'\n');
        QCOMPARE(lines, (QStringList{QStringLiteral("0.1 Getting your business data..."), QStringLiteral("0.3 Fetching locations and settings..."),
                                     QStringLiteral("0.5 Loading brands and categories..."),
                                     QStringLiteral("0.7 Gething your products for offline sale..."),
                                     QStringLiteral("0.9 Preparing payment accounts..."), QStringLiteral("0.95 Fetching reference data..."),
                                     QStringLiteral("1.0 Finalizing setup..."), QStringLiteral("Initial sync completed successfully")}));
        // Each step once: the log keeps its progress lines off the terminal.
        QVERIFY2(!r.err.contains(QLatin1String("SyncProgress:")), qPrintable(r.err));
        QVERIFY(status()["products"].get<int>() > 0);
    }

    // Shifts and expenses waiting on the terminal are counted by status and uploaded by sync.
    void syncUploadsWhatStatusCounts()
    {
        QVERIFY(cli({QStringLiteral("status")}).exitCode == 0); // creates the boxes
        const QString folder = boxFolder();
        QVERIFY(!folder.isEmpty());
        {
            RecordStore store(folder);
            StoreSetup(store).init();
            CashRegister shift;
            shift.id = QStringLiteral("shift-1");
            shift.openedAt = QDateTime::currentDateTime().addSecs(-3600);
            shift.closedAt = QDateTime::currentDateTime();
            shift.status = QStringLiteral("closed");
            shift.openingAmount = 100;
            store.box(BoxNames::cashRegisters).putRecord(shift.id, shift);
            Expense expense;
            expense.offlineId = QStringLiteral("exp-1");
            expense.locationId = 1;
            expense.finalTotal = 25;
            expense.transactionDate = QDateTime::currentDateTime();
            store.box(BoxNames::expenses).addRecord(expense);
        }
        Json s = status();
        QCOMPARE(s["registers_unsynced"].get<int>(), 1);
        QCOMPARE(s["expenses_unsynced"].get<int>(), 1);
        QCOMPARE(s["register_open"].get<bool>(), false);

        Result r = cli({QStringLiteral("sync")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(r.out.trimmed(), QStringLiteral("Sync completed: 0 sales, 1 registers uploaded."));
        s = status();
        QCOMPARE(s["registers_unsynced"].get<int>(), 0);
        QCOMPARE(s["expenses_unsynced"].get<int>(), 0);
        QVERIFY(s["products"].get<int>() > 0);
        QCOMPARE(m_sim->state()["expenses"].size(), 1u);

        // No server: no pass runs, and the tool says so.
        m_sim->stop();
        r = cli({QStringLiteral("sync")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QLatin1String("no pass ran")), qPrintable(r.err));
    }

    void notLoggedIn()
    {
        QCOMPARE(cli({QStringLiteral("logout")}).exitCode, 0);
        for (const QString &command : {QStringLiteral("sync"), QStringLiteral("initial-sync")}) {
            const Result r = cli({command});
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QLatin1String("not logged in")), qPrintable(r.err));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliSync)
#include "tst_clisync.moc"
