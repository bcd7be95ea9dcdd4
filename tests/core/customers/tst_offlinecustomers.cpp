#include "common/log.h"
#include "customers/customerservice.h"
#include "customers/localcustomerservice.h"
#include "products/localproductservice.h"
#include "sales/cartprovider.h"
#include "sales/localsalesservice.h"
#include "sales/salesservice.h"
#include "shell/appservices.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/backofficesim.h"
#include "support/coro.h"
#include "support/terminalfixture.h"

#include <QTest>

using test::TerminalFixture;
using Json = nlohmann::ordered_json;

namespace {

SaleItem lineOf(const Product &p)
{
    SaleItem item;
    item.productId = p.id;
    item.variationId = p.variationId;
    item.quantity = 1;
    item.unitPrice = 100;
    item.lineTotal = 100;
    item.productName = p.name;
    return item;
}

QList<qint64> contactIds(const Json &state)
{
    QList<qint64> ids;
    for (const Json &sale : state["sales"])
        ids.append(sale["received"]["contact_id"].get<qint64>());
    return ids;
}

} // namespace

// A customer added while the server cannot be reached gets a temporary negative id the server
// does not know. The first upload of a sale for it creates the customer on the server (with
// the phone, e-mail and credit limit typed offline), once, and every sale goes to that customer,
// also after a restart; the temporary contact gives way to the server's one on the terminal.
class TestOfflineCustomers : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;

private slots:
    void initTestCase() { setLogToStderr(false); }
    void init()
    {
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }
    void cleanup() { m_sim.reset(); }

    void salesForACustomerAddedOffline_data()
    {
        QTest::addColumn<bool>("afterSale"); // else the loop's pass uploads them
        QTest::newRow("after-sale upload") << true;
        QTest::newRow("sync pass") << false;
    }
    void salesForACustomerAddedOffline()
    {
        QFETCH(bool, afterSale);
        auto t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = m_sim->baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
            .fakeConnectivity = true,
        });
        QVERIFY(t->start());
        QVERIFY(t->loginAndPrepare(BackOfficeSim::admin().username, BackOfficeSim::admin().password));
        AppServices &s = t->services();
        const Product product = s.localProducts()->getProducts().constFirst();

        t->connectivity->setReachable(false);
        QVERIFY(t->syncIdle());
        const std::optional<Contact> made = test::await(s.customers()->createCustomer(
            QStringLiteral("Dayo Offline"), QStringLiteral("08030000001"), QStringLiteral("dayo@example.ng"), 5000.0));
        QVERIFY(made && made->id < 0);
        QCOMPARE(made->creditLimit, std::optional<double>(5000.0));
        s.cart()->selectCustomer(*made, {});
        // A cart parked for the same customer.
        Sale parked;
        parked.localId = QStringLiteral("parked");
        parked.contactId = made->id;
        parked.products = {lineOf(product)};
        parked.transactionDate = QDateTime::currentDateTime();
        s.store()->box(BoxNames::suspendedSales).addRecord(parked);

        auto sell = [&] {
            return test::await(s.sales()->createSale(SaleDraft{.items = {lineOf(product)}, .finalTotal = 100, .contactId = made->id}));
        };
        QStringList sold;
        if (afterSale) {
            t->connectivity->setReachable(true);
            QVERIFY(t->syncIdle());
            for (int i = 0; i < 2; ++i) { // the second one finds the customer known
                sold << sell().localId;
                QVERIFY(QTest::qWaitFor([&] { return !s.sales()->isUploading(); }, 20000));
            }
        } else {
            sold << sell().localId << sell().localId;
            t->connectivity->setReachable(true); // starts a pass
            QVERIFY(QTest::qWaitFor([&] { return s.sync()->isSyncing(); }, 5000));
            QVERIFY(t->syncIdle());
        }
        QVERIFY(s.localSales()->getUnsyncedSales().isEmpty());

        // One customer created, with what was typed offline; both sales are its.
        Json state = m_sim->state();
        QCOMPARE(state["customers"].size(), 1u);
        const Json &received = state["customers"][0]["received"];
        QCOMPARE(received["first_name"].get<std::string>(), std::string("Dayo Offline"));
        QCOMPARE(received["mobile"].get<std::string>(), std::string("08030000001"));
        QCOMPARE(received["email"].get<std::string>(), std::string("dayo@example.ng"));
        QCOMPARE(received["credit_limit"].get<double>(), 5000.0);
        const qint64 serverId = state["customers"][0]["id"].get<qint64>();
        QCOMPARE(contactIds(state), (QList<qint64>{serverId, serverId}));
        for (const QString &id : sold)
            QCOMPARE(m_sim->receiveCount(id), 1);

        // The temporary contact has given way everywhere.
        Box &customers = s.store()->box(BoxNames::customers);
        QVERIFY(!customers.containsKey(QString::number(made->id)));
        QVERIFY(customers.containsKey(QString::number(serverId)));
        for (const Contact &c : s.customers()->customers())
            QVERIFY(c.id > 0);
        QCOMPARE(s.cart()->selectedCustomer().id, serverId);
        QCOMPARE(s.store()->box(BoxNames::suspendedSales).values<Sale>().constFirst().contactId, std::optional<qint64>(serverId));

        // A sale of that customer still waiting somewhere (set aside at a logout, say) is
        // uploaded after a restart with the same customer; nobody is created twice.
        Sale late;
        late.localId = QStringLiteral("3c0f6a1e-0000-4000-8000-00000000000a");
        late.transactionDate = QDateTime::currentDateTime();
        late.products = {lineOf(product)};
        late.finalTotal = 100;
        late.contactId = made->id;
        s.localSales()->saveSale(late);
        QVERIFY(t->start());
        test::await(t->services().sync()->syncNow());
        QVERIFY(t->syncIdle());
        QVERIFY(t->services().localSales()->getUnsyncedSales().isEmpty());
        state = m_sim->state();
        QCOMPARE(state["customers"].size(), 1u);
        QCOMPARE(contactIds(state), (QList<qint64>{serverId, serverId, serverId}));
    }
};

BRIMTEL_REGISTER_TEST(TestOfflineCustomers)
#include "tst_offlinecustomers.moc"
