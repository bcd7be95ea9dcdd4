#include "auth/authservice.h"
#include "common/log.h"
#include "net/apiclient.h"
#include "net/httperror.h"
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "settings/settingsstore.h"
#include "settings/storageservice.h"
#include "shell/appservices.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/backofficesim.h"
#include "support/coro.h"
#include "support/logcapture.h"
#include "support/terminalfixture.h"
#include "support/waits.h"

#include <QTest>

using test::TerminalFixture;
using Json = nlohmann::ordered_json;

// The terminal as a shop runs it, against the back-office simulator, when the line is bad:
// only the token endpoint's refusal ends a login, a settings value of the wrong kind never
// stops the terminal, and a server that trickles its answers holds start-up for a few seconds.
class TestOfflineSession : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;

    std::unique_ptr<TerminalFixture> terminal(std::chrono::milliseconds startupWait = std::chrono::milliseconds(5000),
                                              ApiClient::Options api = {})
    {
        return std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = m_sim->baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
            .fakeConnectivity = true,
            .api = std::move(api),
            .startupWait = startupWait,
        });
    }

    // Logged in with the catalogue downloaded and one sale waiting for upload.
    static Sale prepare(TerminalFixture &t)
    {
        if (!t.start() || !t.loginAndPrepare(BackOfficeSim::cashier().username, BackOfficeSim::cashier().password))
            qFatal("the terminal could not be prepared");
        const Product product = t.services().localProducts()->getProducts().constFirst();
        Sale sale;
        sale.localId = QStringLiteral("9b2f1c3e-0000-4000-8000-000000000001");
        sale.transactionDate = QDateTime::currentDateTime();
        SaleItem line;
        line.productId = product.id;
        line.variationId = product.variationId;
        line.quantity = 1;
        line.unitPrice = 100;
        line.lineTotal = 100;
        line.productName = product.name;
        sale.products = {line};
        sale.finalTotal = 100;
        sale.contactId = 1;
        t.services().localSales()->saveSale(sale);
        return sale;
    }

    // The stored token as a restart an hour later finds it.
    static void ageStoredToken(TerminalFixture &t)
    {
        SettingsStore store(t.settingsFile());
        Json token = JsonRead::parseText(*store.text(QStringLiteral("auth_token_data")));
        token["obtained_at"] = JsonRead::isoDate(QDateTime::currentDateTime().addSecs(-7200)).toStdString();
        store.setText(QStringLiteral("auth_token_data"), JsonRead::toText(token));
    }

private slots:
    void initTestCase() { setLogToStderr(false); }
    void init()
    {
        // A token of 31 s counts as expired one second after it was issued.
        m_sim = std::make_unique<BackOfficeSim>(BackOfficeSim::Options{.tokenTtl = 31});
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }
    void cleanup() { m_sim.reset(); }

    void refreshThatIsNotARefusalKeepsTheLogin_data()
    {
        QTest::addColumn<bool>("atStartUp");
        QTest::addColumn<bool>("serverStopped"); // else the token endpoint answers 503
        QTest::newRow("running, server stopped") << false << true;
        QTest::newRow("running, token endpoint 503") << false << false;
        QTest::newRow("start-up, server stopped") << true << true;
        QTest::newRow("start-up, token endpoint 503") << true << false;
    }
    void refreshThatIsNotARefusalKeepsTheLogin()
    {
        QFETCH(bool, atStartUp);
        QFETCH(bool, serverStopped);
        auto t = terminal();
        const Sale sale = prepare(*t);
        const int products = t->services().localProducts()->getProducts().size();
        QVERIFY(products > 0);

        auto breakServer = [&] {
            if (serverStopped)
                m_sim->stop();
            else
                m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/oauth/token"), 503));
        };
        LogCapture log;
        if (atStartUp) {
            t->stop();
            ageStoredToken(*t);
            breakServer();
            QVERIFY(t->start());
        } else {
            test::letTimePass(1100); // the token is now due for a refresh
            breakServer();
            // A request that needs the token fails as a lost connection would.
            try {
                test::await(t->services().api()->get(QStringLiteral("/connector/api/tax")));
                QFAIL("the request went through");
            } catch (const HttpError &e) {
                QCOMPARE(e.status(), 0);
            }
            test::await(t->services().sync()->syncNow());
        }
        QVERIFY(t->syncIdle());
        QVERIFY(log.contains(QStringLiteral("Auto-refresh failed: ")));

        // Still logged in, with everything it needs to sell.
        AppServices &s = t->services();
        QVERIFY(s.auth()->isAuthenticated());
        QVERIFY(s.storage()->getTokenData());
        QVERIFY(s.business()->details());
        QCOMPARE(s.localProducts()->getProducts().size(), products);
        QCOMPARE(s.localSales()->getUnsyncedSales().size(), 1);

        if (serverStopped)
            return;
        // The next request refreshes the token and goes through; the sale is uploaded once.
        m_sim->clearFaults();
        QCOMPARE(test::await(s.api()->get(QStringLiteral("/connector/api/tax"))).status, 200);
        QVERIFY(s.auth()->isAuthenticated());
        test::await(s.sync()->syncNow());
        QVERIFY(s.localSales()->getUnsyncedSales().isEmpty());
        QCOMPARE(m_sim->receiveCount(sale.localId), 1);
    }

    // The token endpoint's own refusal still ends the login; the catalogue and the unsynced
    // sale stay for the next login to the same business.
    void refusedRefreshLogsOut()
    {
        auto t = terminal();
        prepare(*t);
        test::letTimePass(1100); // the token is now due for a refresh
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/oauth/token"), 401));
        LogCapture log;
        test::await(t->services().sync()->syncNow());
        QVERIFY(t->syncIdle());
        QVERIFY(log.contains(QStringLiteral("Auto-refresh failed: ")));
        QVERIFY(!t->services().auth()->isAuthenticated());
        QVERIFY(!t->services().storage()->getTokenData());
        QVERIFY(QTest::qWaitFor([&] { return !t->services().purge()->isBusy(); }, 20000));
        QVERIFY(t->services().localProducts()->getProducts().size() > 0);
        QCOMPARE(t->services().purge()->heldSalesCount(), 0);
        QCOMPARE(t->services().localSales()->getUnsyncedSales().size(), 1);
    }

    void settingsOfTheWrongKindDoNotStopTheTerminal()
    {
        auto t = terminal();
        {
            SettingsStore store(t->settingsFile());
            store.setText(QStringLiteral("sync_interval"), QStringLiteral("abc"));
            store.setText(QStringLiteral("terminal_location_id"), QStringLiteral("abc"));
        }
        LogCapture log;
        const Sale sale = prepare(*t);
        QCOMPARE(log.count(QStringLiteral("SettingsService: Setting sync_interval is not a whole number. The default is used.")), 1);
        QCOMPARE(t->services().sync()->loopInterval(), std::chrono::milliseconds(60000));

        // Uploads go to the business's own location.
        test::await(t->services().sync()->syncNow());
        QVERIFY(t->services().localSales()->getUnsyncedSales().isEmpty());
        const Json state = m_sim->state();
        QCOMPARE(state["sales"].size(), 1u);
        QCOMPARE(state["sales"][0]["offline_id"].get<std::string>(), sale.localId.toStdString());
        QCOMPARE(state["sales"][0]["received"]["location_id"].get<qint64>(), t->services().business()->details()->locationId);
        QCOMPARE(log.count(QStringLiteral("SettingsService: Setting terminal_location_id is not a whole number.")), 1);
    }

    // The stored-login check meets a server that sends a byte now and then: start-up goes on
    // from the stored login after its short wait, and the check ends by the request deadline.
    void aTricklingServerCannotHoldStartUp()
    {
        ApiClient::Options api;
        api.standard.deadline = std::chrono::milliseconds(1500);
        api.catalogue.deadline = std::chrono::milliseconds(1500);
        auto t = terminal(std::chrono::milliseconds(300), api);
        prepare(*t);
        t->stop();
        m_sim->injectFault(BackOfficeSim::Fault::trickle(QStringLiteral("/connector/api/*"), 200));

        LogCapture log;
        QVERIFY(t->start());
        AppServices &s = t->services();
        QVERIFY(s.auth()->isAuthenticated());
        QVERIFY2(s.auth()->isCheckingStoredLogin(), "start-up waited for the whole check");
        QVERIFY(log.contains(QStringLiteral("AuthService: The server has not answered within 0.3 s")));

        QVERIFY(QTest::qWaitFor([&] { return !s.auth()->isCheckingStoredLogin(); }, 30000));
        QVERIFY(log.contains(QStringLiteral("AuthService: Failed to fetch current user: The server did not finish answering")));
        QVERIFY(s.auth()->isAuthenticated()); // the stored business details serve
        QVERIFY(s.auth()->user());
    }
};

BRIMTEL_REGISTER_TEST(TestOfflineSession)
#include "tst_offlinesession.moc"
