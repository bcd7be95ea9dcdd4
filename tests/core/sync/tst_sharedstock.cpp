#include "common/apperror.h"
#include "settings/settingsstore.h"
#include "store/storesetup.h"
#include "support/logcapture.h"
#include "support/syncfixture.h"

#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

// The catalogue as the loop keeps it against the simulator, whose stock follows the sales it
// accepts: several terminals selling one stock, stock that stays true while sales wait, and
// downloads that fail, stall or come back empty.
class TestSharedStock : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;
    QTemporaryDir m_dir;

    std::unique_ptr<test::SyncFixture> terminal(const QString &name)
    {
        auto t = std::make_unique<test::SyncFixture>(m_dir.path() + u'/' + name, m_sim->baseUrl().toString());
        t->loginAs(BackOfficeSim::cashier());
        return t;
    }
    static double stockOf(test::SyncFixture &t, qint64 lineKey)
    {
        const std::optional<Product> p = t.localProducts->getProducts().findLineKey(lineKey);
        return p ? p->currentStock : -1;
    }
    // How often the server recorded each offline id.
    QMap<QString, int> recordedSales()
    {
        QMap<QString, int> out;
        const Json state = m_sim->state();
        for (const Json &s : state["sales"])
            out[QString::fromStdString(s["offline_id"].get<std::string>())] += 1;
        return out;
    }

private slots:
    void initTestCase()
    {
        setLogToStderr(!qEnvironmentVariableIsEmpty("BRIMTEL_TEST_LOG"));
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }

    void init() { m_sim->reset(); }

    // Two terminals of one shop sell the same product, offline and online; after both sync,
    // each holds the server's count less its own sales the server has not accepted, and the
    // server has every sale once.
    void twoTerminalsOneStock()
    {
        auto a = terminal(QStringLiteral("a"));
        auto b = terminal(QStringLiteral("b"));
        a->downloadCatalogue();
        b->downloadCatalogue();
        const Product product = a->sellable(1).value(0);
        const qint64 key = product.lineKey();
        const double start = m_sim->stockAt(key);
        QCOMPARE(stockOf(*a, key), start);

        a->connectivity.setReachable(false);
        const Sale offline = a->storeSale({test::SyncFixture::lineOf(product, 2)});
        QCOMPARE(stockOf(*a, key), start - 2);
        const Sale online = b->storeSale({test::SyncFixture::lineOf(product, 3)});
        b->downloadCatalogue(); // uploads b's sale, then takes the catalogue
        QCOMPARE(m_sim->stockAt(key), start - 3);
        QCOMPARE(stockOf(*b, key), start - 3);

        b->connectivity.setReachable(false);
        const Sale waiting = b->storeSale({test::SyncFixture::lineOf(product, 1)});
        a->connectivity.setReachable(true);
        a->downloadCatalogue();
        QCOMPARE(m_sim->stockAt(key), start - 5);
        QCOMPARE(stockOf(*a, key), start - 5);
        QCOMPARE(stockOf(*b, key), start - 4); // b has not heard of a's sale yet

        b->connectivity.setReachable(true);
        b->downloadCatalogue();
        QCOMPARE(m_sim->stockAt(key), start - 6);
        QCOMPARE(stockOf(*b, key), start - 6);
        a->downloadCatalogue();
        QCOMPARE(stockOf(*a, key), start - 6);

        const QMap<QString, int> recorded = recordedSales();
        QCOMPARE(recorded.value(offline.localId), 1);
        QCOMPARE(recorded.value(online.localId), 1);
        QCOMPARE(recorded.value(waiting.localId), 1);
        QCOMPARE(recorded.size(), 3);
    }

    // A sale the server refuses stays this terminal's: its quantity stays off the stock held.
    void refusedSaleStaysCounted()
    {
        auto t = terminal(QStringLiteral("refused"));
        t->downloadCatalogue();
        const Product product = t->sellable(1).value(0);
        const qint64 key = product.lineKey();
        const double start = m_sim->stockAt(key);
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/sell-sync"), 422));
        t->storeSale({test::SyncFixture::lineOf(product, 4)});
        t->downloadCatalogue();
        QCOMPARE(m_sim->stockAt(key), start);
        QCOMPARE(stockOf(*t, key), start - 4);
        m_sim->clearFaults();
        t->downloadCatalogue();
        QCOMPARE(m_sim->stockAt(key), start - 4);
        QCOMPARE(stockOf(*t, key), start - 4);
    }

    // A page that stops moving is dropped and asked for again.
    void stalledPageIsAskedAgain()
    {
        auto t = terminal(QStringLiteral("stall"));
        t->login.settingsStore.setWholeNumber(QStringLiteral("catalogue_stall_seconds"), 1);
        t->login.settingsStore.setWholeNumber(QStringLiteral("catalogue_page_size"), 100);
        m_sim->injectFault(BackOfficeSim::Fault::hang(QStringLiteral("/connector/api/product")).times(1));
        LogCapture log;
        t->downloadCatalogue();
        QVERIFY(log.contains(QStringLiteral("SyncService: Product page 1 failed (")));
        QVERIFY(log.contains(QStringLiteral("; asking again.")));
        QVERIFY(log.contains(QStringLiteral("SyncService: Products synced successfully. Count: ")));
        QVERIFY(!t->localProducts->getProducts().isEmpty());
    }

    // Without its catalogue a terminal cannot sell: the preparation after a login fails and
    // says why.
    void initialSyncNeedsTheCatalogue_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("broken list") << QStringLiteral("malformed");
        QTest::newRow("server error") << QStringLiteral("status");
    }

    void initialSyncNeedsTheCatalogue()
    {
        QFETCH(QString, fault);
        auto t = terminal(QStringLiteral("initial-") + fault);
        const QString path = QStringLiteral("/connector/api/product");
        m_sim->injectFault(fault == QLatin1String("malformed") ? BackOfficeSim::Fault::malformed(path).forMethod(QStringLiteral("GET"))
                                                               : BackOfficeSim::Fault::status(path, 500).forMethod(QStringLiteral("GET")));
        bool failed = false;
        try {
            test::await(t->sync->initialSync());
        } catch (const AppError &e) {
            failed = true;
            QVERIFY2(e.message().startsWith(QStringLiteral("The product catalogue could not be downloaded: ")), qPrintable(e.message()));
        }
        QVERIFY(failed);
        QVERIFY(t->sync->lastSyncMessage()->startsWith(QStringLiteral("Initial sync failed: The product catalogue")));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestSharedStock)
#include "tst_sharedstock.moc"
