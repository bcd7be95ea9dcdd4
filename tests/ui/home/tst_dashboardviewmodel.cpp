#include "home/dashboardviewmodel.h"
#include "business/businessjson.h"
#include "notices/noticecenter.h"
#include "products/localproductservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/localsalesservice.h"
#include "shell/appservices.h"
#include "store/adapters.h"
#include "support/loginfixture.h"
#include "support/scriptedserver.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using test::LoginFixture;

// The dashboard's texts from the boxes and the services: greeting, money and date formats,
// figures and their live updates, the register, logout and the cache reset.
class TestDashboardViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LoginFixture> m_t;
    std::unique_ptr<LocalProductService> m_products;
    std::unique_ptr<LocalSalesService> m_sales;
    std::unique_ptr<LocalCashRegisterService> m_registers;
    std::unique_ptr<NoticeCenter> m_notices;
    std::unique_ptr<AppServices> m_services;

    // 14:30 on 5 January 2024, local time.
    static QDateTime now() { return QDateTime(QDate(2024, 1, 5), QTime(14, 30)); }

    std::unique_ptr<DashboardViewModel> makeViewModel()
    {
        auto vm = std::make_unique<DashboardViewModel>();
        vm->setClock([] { return now(); });
        vm->setServices(m_services.get());
        return vm;
    }
    static Sale sale(const QString &id, double total, const QDateTime &when, bool synced)
    {
        Sale s;
        s.localId = id;
        s.finalTotal = total;
        s.transactionDate = when;
        s.isSynced = synced;
        return s;
    }
    void addProducts(int count)
    {
        QList<Product> list;
        for (int i = 0; i < count; ++i) {
            Product p;
            p.id = i + 1;
            p.name = QStringLiteral("Product %1").arg(i + 1);
            p.currentStock = 5;
            list.append(p);
        }
        m_products->saveProducts(list);
    }
    void holdBusiness(const QString &name, const QString &symbol)
    {
        BusinessDetails details;
        details.id = 1;
        details.name = name;
        details.currencySymbol = symbol;
        m_t->storage->saveBusinessData(QString::fromStdString(toJson(details).dump()));
        m_t->business->init();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_t = std::make_unique<LoginFixture>(m_dir->path(), QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()));
        m_products = std::make_unique<LocalProductService>(m_t->store);
        m_sales = std::make_unique<LocalSalesService>(m_t->store, *m_products);
        m_registers = std::make_unique<LocalCashRegisterService>(m_t->store);
        m_registers->init();
        m_notices = std::make_unique<NoticeCenter>();
        ServiceRefs refs;
        refs.storage = m_t->storage.get();
        refs.auth = m_t->auth.get();
        refs.settings = m_t->settings.get();
        refs.business = m_t->business.get();
        refs.localProducts = m_products.get();
        refs.localSales = m_sales.get();
        refs.registers = m_registers.get();
        refs.store = &m_t->store;
        refs.notices = m_notices.get();
        refs.purge = m_t->purge.get();
        m_services = std::make_unique<AppServices>(refs);
    }
    void cleanup()
    {
        m_services.reset();
        m_notices.reset();
        m_registers.reset();
        m_sales.reset();
        m_products.reset();
        m_t.reset();
        m_dir.reset();
    }

    void greetingFollowsTheHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("midnight") << QTime(0, 0) << "Good Morning";
        QTest::newRow("11:59") << QTime(11, 59, 59) << "Good Morning";
        QTest::newRow("12:00") << QTime(12, 0) << "Good Afternoon";
        QTest::newRow("16:59") << QTime(16, 59, 59) << "Good Afternoon";
        QTest::newRow("17:00") << QTime(17, 0) << "Good Evening";
        QTest::newRow("23:59") << QTime(23, 59) << "Good Evening";
    }
    void greetingFollowsTheHour()
    {
        QFETCH(QTime, time);
        DashboardViewModel vm;
        vm.setClock([time] { return QDateTime(QDate(2024, 1, 5), time); });
        QTEST(vm.greeting(), "greeting");
    }

    void moneyIsGroupedWithTwoDecimals_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << 0.0 << "₦" << "₦0.00";
        QTest::newRow("thousands") << 12450.0 << "₦" << "₦12,450.00";
        QTest::newRow("millions, rounded") << 1234567.891 << "₦" << "₦1,234,567.89";
        QTest::newRow("half a kobo up") << 0.005 << "₦" << "₦0.01";
        QTest::newRow("a drift below zero") << -1e-9 << "₦" << "₦0.00";
        QTest::newRow("negative") << -2500.5 << "₦" << "-₦2,500.50";
        QTest::newRow("other symbol") << 99.9 << "$" << "$99.90";
    }
    void moneyIsGroupedWithTwoDecimals()
    {
        QFETCH(double, amount);
        QFETCH(QString, symbol);
        QTEST(DashboardViewModel::formatMoney(amount, symbol), "text");
    }

    void anEmptyTerminalShowsZerosAndDefaults()
    {
        auto vm = makeViewModel();
        QCOMPARE(vm->businessName(), QStringLiteral("Business"));
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦0.00"));
        QCOMPARE(vm->salesTodayText(), QStringLiteral("₦0.00"));
        QCOMPARE(vm->productCountText(), QStringLiteral("0"));
        QCOMPARE(vm->pendingSales(), 0);
        QCOMPARE(vm->todayText(), QStringLiteral("Jan 05, 2024"));
        QVERIFY(vm->isOnline()); // before any report
        QVERIFY(!vm->hasOpenRegister());
    }

    void figuresComeFromTheBoxes()
    {
        Box &box = m_t->box(BoxNames::sales);
        box.putRecord(QStringLiteral("a"), sale(QStringLiteral("a"), 1000.25, now().addSecs(-3600), false));
        box.putRecord(QStringLiteral("b"), sale(QStringLiteral("b"), 12000, QDateTime(QDate(2024, 1, 5), QTime(0, 0)), true));
        box.putRecord(QStringLiteral("c"), sale(QStringLiteral("c"), 450, QDateTime(QDate(2024, 1, 4), QTime(23, 59, 59)), false));
        box.putRecord(QStringLiteral("d"), sale(QStringLiteral("d"), 50, QDateTime(QDate(2024, 1, 6), QTime(0, 0)), true));
        addProducts(3);
        holdBusiness(QStringLiteral("Ada's Shop"), QStringLiteral("$"));

        auto vm = makeViewModel();
        QCOMPARE(vm->businessName(), QStringLiteral("Ada's Shop"));
        QCOMPARE(vm->totalSalesText(), QStringLiteral("$13,500.25")); // synced or not, any day
        QCOMPARE(vm->salesTodayText(), QStringLiteral("$13,000.25")); // from midnight to the next
        QCOMPARE(vm->pendingSales(), 2);
        QCOMPARE(vm->productCountText(), QStringLiteral("3"));
    }

    void figuresFollowTheBoxesLive()
    {
        auto vm = makeViewModel();
        QSignalSpy figures(vm.get(), &DashboardViewModel::figuresChanged);

        m_sales->saveSale(sale(QStringLiteral("s1"), 300, now(), false));
        QVERIFY(figures.count() >= 1);
        QCOMPARE(vm->pendingSales(), 1);
        QCOMPARE(vm->salesTodayText(), QStringLiteral("₦300.00"));

        m_sales->saveSale(sale(QStringLiteral("s2"), 200, now().addDays(-1), false));
        QCOMPARE(vm->pendingSales(), 2);
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦500.00"));
        QCOMPARE(vm->salesTodayText(), QStringLiteral("₦300.00"));

        m_sales->markAsSynced(QStringLiteral("s1"), 77);
        QCOMPARE(vm->pendingSales(), 1);
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦500.00"));

        m_sales->deleteSale(QStringLiteral("s2"));
        QCOMPARE(vm->pendingSales(), 0);
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦300.00"));

        figures.clear();
        addProducts(4);
        QVERIFY(figures.count() >= 1);
        QCOMPARE(vm->productCountText(), QStringLiteral("4"));
    }

    void theFiguresOutliveTheScreen()
    {
        // Built once: a dashboard opened again reads the same running totals.
        m_sales->saveSale(sale(QStringLiteral("s1"), 10, now(), false));
        auto first = makeViewModel();
        first.reset();
        m_sales->saveSale(sale(QStringLiteral("s2"), 20, now(), false));
        auto second = makeViewModel();
        QCOMPARE(second->totalSalesText(), QStringLiteral("₦30.00"));
        QCOMPARE(second->pendingSales(), 2);
    }

    void resetCacheEmptiesTheThreeBoxes()
    {
        m_sales->saveSale(sale(QStringLiteral("s1"), 300, now(), false));
        m_sales->saveSale(sale(QStringLiteral("s2"), 100, now(), true));
        addProducts(2);
        Contact ada;
        ada.id = 4;
        m_t->box(BoxNames::customers).putRecord(QStringLiteral("4"), ada);

        auto vm = makeViewModel();
        vm->resetCache();
        QCOMPARE(vm->pendingSales(), 0);
        QCOMPARE(vm->productCountText(), QStringLiteral("0"));
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦0.00"));
        QCOMPARE(m_t->box(BoxNames::customers).length(), 0);
        QCOMPARE(m_notices->text(), QStringLiteral("Cache reset successfully"));
        QCOMPARE(m_notices->durationMs(), 4000);
    }

    // The question promises every unsynced sale on this device: those set aside at a logout,
    // for this business or another, go too. Which business owns sales_box stays known.
    void resetCacheAlsoDiscardsTheSalesSetAside()
    {
        holdBusiness(QStringLiteral("Lekki Mart"), QStringLiteral("₦"));
        m_sales->saveSale(sale(QStringLiteral("s1"), 300, now(), false));
        m_t->auth->logout(); // sets s1 aside for business 1
        QCOMPARE(m_t->purge->heldSalesCount(), 1);
        m_t->box(LocalDataPurge::heldSalesBoxName()).putRecord(QStringLiteral("2:s2"), sale(QStringLiteral("s2"), 50, now(), false));

        makeViewModel()->resetCache();
        QCOMPARE(m_t->purge->heldSalesCount(), 0);
        QCOMPARE(m_t->purge->salesBusinessId(), std::optional<qint64>(1));
        QVERIFY(m_t->box(BoxNames::sales).isEmpty());
    }

    void theRegisterFollowsItsService()
    {
        auto vm = makeViewModel();
        QSignalSpy changed(vm.get(), &DashboardViewModel::registerChanged);
        m_registers->openRegister(5000);
        QCOMPARE(changed.count(), 1);
        QVERIFY(vm->hasOpenRegister());
        m_registers->closeRegister(std::nullopt, 5000, 5000);
        QVERIFY(!vm->hasOpenRegister());
    }

    void theBusinessNameFollowsTheBusiness()
    {
        auto vm = makeViewModel();
        QSignalSpy business(vm.get(), &DashboardViewModel::businessChanged);
        holdBusiness(QStringLiteral("Lekki Mart"), QStringLiteral("₦"));
        QVERIFY(business.count() >= 1);
        QCOMPARE(vm->businessName(), QStringLiteral("Lekki Mart"));
    }

    void logoutEndsTheLogin()
    {
        auto vm = makeViewModel();
        QSignalSpy loggedOut(vm.get(), &DashboardViewModel::loggedOut);
        vm->logout();
        QCOMPARE(loggedOut.count(), 1);
        QVERIFY(!m_t->auth->isAuthenticated());
    }
};

QTEST_MAIN(TestDashboardViewModel)
#include "tst_dashboardviewmodel.moc"
