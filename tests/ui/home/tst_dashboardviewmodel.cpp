/*
 * Checks the texts and actions of the dashboard's view model on a terminal that is offline from
 * the start, so no server takes part. Data enters through the boxes or the local services, the
 * running figures pick it up, and the view model turns it into text and announces changes by
 * signals. The clock is fixed for the view models that use the services, which makes "today" the
 * same day on every run. Tests that look at live updates create the view model first and change
 * the data afterwards; the others fill the boxes before it exists.
 */
#include "home/salesfigures.h"
#include "home/dashboardviewmodel.h"
#include "auth/authservice.h"
#include "localdata/localdatapurge.h"
#include "business/businessjson.h"
#include "notices/noticecenter.h"
#include "products/localproductservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/localsalesservice.h"
#include "settings/storageservice.h"
#include "shell/appservices.h"
#include "shell/navigator.h"
#include "records/storedrecords.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/scriptedserver.h"
#include "support/terminalfixture.h"

#include <QSignalSpy>
#include <QtTest>

using test::TerminalFixture;

// The dashboard's texts from the boxes and the services: greeting, money and date formats,
// figures and their live updates, the register, the ways to other screens, logout and the
// cache reset. The terminal is composed as the program does, offline.
class TestDashboardViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TerminalFixture> m_t;

    // 14:30 on 5 January 2024, local time.
    static QDateTime now() { return QDateTime(QDate(2024, 1, 5), QTime(14, 30)); }

    // The clock is set before the services, so that whatever is worked out while they are
    // connected already uses the fixed day. The view model relies on the fixture and has to be
    // gone before it is stopped or released for good.
    std::unique_ptr<DashboardViewModel> makeViewModel()
    {
        auto vm = std::make_unique<DashboardViewModel>();
        vm->setClock([] { return now(); });
        vm->setServices(&services());
        return vm;
    }
    AppServices &services() const { return m_t->services(); }
    Box &box(const QString &name) const { return services().store()->box(name); }
    NoticeCenter &notices() const { return *services().notices(); }

    // The sale has no lines, since the figures need only the total, the date and the synced flag.
    static Sale sale(const QString &id, double total, const QDateTime &when, bool synced)
    {
        Sale s;
        s.localId = id;
        s.finalTotal = total;
        s.transactionDate = when;
        s.isSynced = synced;
        return s;
    }
    // Ids run from 1 to count, so the products are distinct and the product card must show exactly
    // count.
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
        services().localProducts()->saveProducts(list);
    }
    // Puts the business where a login would have left it: the details go into storage as JSON, and
    // init() makes the business service read them again. The id is always 1, which the test of the
    // sales set aside relies on.
    void holdBusiness(const QString &name, const QString &symbol)
    {
        BusinessDetails details;
        details.id = 1;
        details.name = name;
        details.currencySymbol = symbol;
        services().storage()->saveBusinessData(QString::fromStdString(toJson(details).dump()));
        services().business()->init();
    }

private slots:
    // The address points to a closed port and the connectivity is set to unreachable before
    // start(), so the terminal never sees an online moment and no sync can change the boxes during
    // a test.
    void init()
    {
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()),
            .clientId = QStringLiteral("3"),
            .clientSecret = QStringLiteral("secret"),
            .fakeConnectivity = true,
        });
        m_t->connectivity->setReachable(false);
        QVERIFY(m_t->start());
    }
    void cleanup()
    {
        m_t.reset();
    }

    // The rows sit on both sides of each limit: 11:59:59 is still morning and 12:00 is afternoon,
    // 16:59:59 is still afternoon and 17:00 is evening. Midnight already counts as morning.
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
        // No services are set here; the greeting needs nothing but the clock.
        DashboardViewModel vm;
        vm.setClock([time] { return QDateTime(QDate(2024, 1, 5), time); });
        QTEST(vm.greeting(), "greeting");
    }

    // With no business stored, the name falls back to "Business" and the currency to the naira
    // sign, and the figures are zeros and not empty texts.
    void anEmptyTerminalShowsZerosAndDefaults()
    {
        auto vm = makeViewModel();
        QCOMPARE(vm->businessName(), QStringLiteral("Business"));
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦ 0.00"));
        QCOMPARE(vm->salesTodayText(), QStringLiteral("₦ 0.00"));
        QCOMPARE(vm->productCountText(), QStringLiteral("0"));
        QCOMPARE(vm->pendingSales(), 0);
        QCOMPARE(vm->todayText(), QStringLiteral("Jan 05, 2024"));
        QVERIFY(!vm->hasOpenRegister());
    }

    // Four sales around the limits of the day, mixed between synced and unsynced, so that the
    // total, today's figure and the pending count each pick a different set of them.
    void figuresComeFromTheBoxes()
    {
        Box &sales = box(BoxNames::sales);
        // One hour before 14:30, so at 13:30 on the current day.
        sales.putRecord(QStringLiteral("a"), sale(QStringLiteral("a"), 1000.25, now().addSecs(-3600), false));
        // Exactly midnight belongs to the day that begins.
        sales.putRecord(QStringLiteral("b"), sale(QStringLiteral("b"), 12000, QDateTime(QDate(2024, 1, 5), QTime(0, 0)), true));
        // One second before the day begins: left out of today's figure but counted in the total
        // and as pending.
        sales.putRecord(QStringLiteral("c"), sale(QStringLiteral("c"), 450, QDateTime(QDate(2024, 1, 4), QTime(23, 59, 59)), false));
        // Midnight at the end of the day belongs to the next one, so this sale is left out of
        // today's figure.
        sales.putRecord(QStringLiteral("d"), sale(QStringLiteral("d"), 50, QDateTime(QDate(2024, 1, 6), QTime(0, 0)), true));
        addProducts(3);
        holdBusiness(QStringLiteral("Ada's Shop"), QStringLiteral("$"));

        auto vm = makeViewModel();
        QCOMPARE(vm->businessName(), QStringLiteral("Ada's Shop"));
        // 1000.25 + 12000 + 450 + 50 = 13500.25.
        QCOMPARE(vm->totalSalesText(), QStringLiteral("$ 13,500.25")); // synced or not, any day
        // Only a and b fall on the day: 1000.25 + 12000 = 13000.25.
        QCOMPARE(vm->salesTodayText(), QStringLiteral("$ 13,000.25")); // from midnight to the next
        // The unsynced ones are a and c; the day plays no part in this count.
        QCOMPARE(vm->pendingSales(), 2);
        QCOMPARE(vm->productCountText(), QStringLiteral("3"));
    }

    // The sales figures are net of what was returned, in all and on the day of the return.
    void figuresAreNetOfReturns()
    {
        Box &sales = box(BoxNames::sales);
        sales.putRecord(QStringLiteral("a"), sale(QStringLiteral("a"), 1000, now().addSecs(-3600), true));
        // Two days old, so it counts in the total but not in today's figure.
        sales.putRecord(QStringLiteral("b"), sale(QStringLiteral("b"), 500, now().addDays(-2), true));
        auto vm = makeViewModel();
        QSignalSpy figures(vm.get(), &DashboardViewModel::figuresChanged);
        // The two functions below read this variable by reference, so changing it later changes
        // what they report.
        double returnedToday = 250.5;
        // The first function gives all returns, here 250.5 + 100 = 350.5, the second those of one
        // day. Setting them must itself announce new figures.
        services().salesFigures()->setReturns({[&] { return returnedToday + 100; },
                                               [&](QDate day) { return day == now().date() ? returnedToday : 0.0; }});
        QVERIFY(figures.count() >= 1);
        // 1000 + 500 - 350.5 = 1149.50 in all, and 1000 - 250.5 = 749.50 for today.
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦ 1,149.50"));
        QCOMPARE(vm->salesTodayText(), QStringLiteral("₦ 749.50"));
        figures.clear();
        returnedToday = 0;
        // The figures cannot see that the variable has changed; returnsChanged() is what makes
        // them ask again.
        services().salesFigures()->returnsChanged();
        QVERIFY(figures.count() >= 1);
        QCOMPARE(vm->salesTodayText(), QStringLiteral("₦ 1,000.00"));
    }

    // Takes one view model through saving, syncing and deleting, and reads the figures straight
    // after every step, so the updates must arrive without a return to the event loop.
    void figuresFollowTheBoxesLive()
    {
        auto vm = makeViewModel();
        QSignalSpy figures(vm.get(), &DashboardViewModel::figuresChanged);

        services().localSales()->saveSale(sale(QStringLiteral("s1"), 300, now(), false));
        QVERIFY(figures.count() >= 1);
        QCOMPARE(vm->pendingSales(), 1);
        QCOMPARE(vm->salesTodayText(), QStringLiteral("₦ 300.00"));

        // Dated yesterday: the total rises from 300 to 500 while today's figure stays at 300.
        services().localSales()->saveSale(sale(QStringLiteral("s2"), 200, now().addDays(-1), false));
        QCOMPARE(vm->pendingSales(), 2);
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦ 500.00"));
        QCOMPARE(vm->salesTodayText(), QStringLiteral("₦ 300.00"));

        // An upload only lowers the pending count. The total must stay at 500, which would fail if
        // the sale were taken out or counted twice when it is rewritten.
        services().localSales()->markAsSynced(QStringLiteral("s1"), 77);
        QCOMPARE(vm->pendingSales(), 1);
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦ 500.00"));

        // Deleting has to undo both parts of the sale: the pending count falls to 0 and the total
        // from 500 to 300.
        services().localSales()->deleteSale(QStringLiteral("s2"));
        QCOMPARE(vm->pendingSales(), 0);
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦ 300.00"));

        figures.clear();
        addProducts(4);
        QVERIFY(figures.count() >= 1);
        QCOMPARE(vm->productCountText(), QStringLiteral("4"));
    }

    void theFiguresOutliveTheScreen()
    {
        // Built once: a dashboard opened again reads the same running totals.
        services().localSales()->saveSale(sale(QStringLiteral("s1"), 10, now(), false));
        auto first = makeViewModel();
        // The second sale is saved while no view model exists, so the figures must be kept by the
        // services and not by the screen. The next one then reads 10 + 20 = 30.
        first.reset();
        services().localSales()->saveSale(sale(QStringLiteral("s2"), 20, now(), false));
        auto second = makeViewModel();
        QCOMPARE(second->totalSalesText(), QStringLiteral("₦ 30.00"));
        QCOMPARE(second->pendingSales(), 2);
    }

    // Fills the sales, products and customers boxes, with one synced sale among them, to show that
    // the reset does not spare what is already uploaded. The view model asks nothing; the question
    // belongs to the screen.
    void resetCacheEmptiesTheThreeBoxes()
    {
        services().localSales()->saveSale(sale(QStringLiteral("s1"), 300, now(), false));
        services().localSales()->saveSale(sale(QStringLiteral("s2"), 100, now(), true));
        addProducts(2);
        Contact ada;
        ada.id = 4;
        box(BoxNames::customers).putRecord(QStringLiteral("4"), ada);

        auto vm = makeViewModel();
        vm->resetCache();
        QCOMPARE(vm->pendingSales(), 0);
        QCOMPARE(vm->productCountText(), QStringLiteral("0"));
        QCOMPARE(vm->totalSalesText(), QStringLiteral("₦ 0.00"));
        QCOMPARE(box(BoxNames::customers).length(), 0);
        QCOMPARE(notices().text(), QStringLiteral("Cache reset successfully"));
        QCOMPARE(notices().durationMs(), 4000);
    }

    // 8 bytes of the sales file overwritten in the middle, 200 sales not yet uploaded: at the
    // next start every sale after the damaged one is back, the dashboard counts them, and the
    // cashier is told once what was recovered and what was lost.
    void salesAfterDamageComeBackWithANotice()
    {
        // The numbers are padded to three digits, as in "sale-007" and "sale-100", because ids of
        // different lengths would give records of different sizes and the middle of the file would
        // no longer be sale 100.
        std::vector<std::pair<BoxKey, Value>> sales;
        for (int i = 0; i < 200; ++i)
            sales.emplace_back(BoxKey(QStringLiteral("sale-%1").arg(i, 3, 10, QLatin1Char('0'))),
                               Value::record(sale(QStringLiteral("sale-%1").arg(i, 3, 10, QLatin1Char('0')), 10, now(), false)));
        // One frame each, all of one size: the middle of the file is the start of sale 100.
        for (auto &[key, value] : sales)
            box(BoxNames::sales).put(key, std::move(value));
        // The path is taken while the terminal is running, since the box is reached through its
        // services.
        const QString file = box(BoxNames::sales).dataPath();
        // The file must be closed by the terminal before it is changed from outside, so that the
        // next start reads the damage from disk.
        m_t->stop();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Half of 200 equal frames is 100 frames, so this position lies 3 bytes into the frame of
        // sale 100, and the 8 bytes written there leave sale 99 before it untouched.
        QVERIFY(f.seek(f.size() / 2 + 3));
        QCOMPARE(f.write(QByteArray(8, '\xff')), qint64(8));
        f.close();

        // Starting again opens the damaged file and recovers it; the notice is read once a view
        // model has been made.
        QVERIFY(m_t->start());
        auto vm = makeViewModel();
        // Sales 101 to 199 come after the damage, which makes 99 recovered, and sale 100 is the
        // one lost. Sales 0 to 99 were never in question and are not mentioned.
        QCOMPARE(notices().text(), QStringLiteral("Recovered 99 sales after damage in the sales file; 1 could not be read"));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        // 100 sales before the damage and 99 after it.
        QCOMPARE(vm->pendingSales(), 199);
        QVERIFY(!box(BoxNames::sales).containsKey(QStringLiteral("sale-100")));
        QVERIFY(box(BoxNames::sales).containsKey(QStringLiteral("sale-199")));

        // Told once.
        const int serial = notices().serial();
        // A second dashboard on the same run must not repeat the notice; the unchanged serial
        // shows that none was posted.
        auto again = makeViewModel();
        QCOMPARE(notices().serial(), serial);
    }

    void theConnectionFollowsTheCheck()
    {
        auto vm = makeViewModel();
        QVERIFY(!vm->isOnline()); // the terminal was started offline
        QSignalSpy connection(vm.get(), &DashboardViewModel::connectionChanged);
        m_t->connectivity->setReachable(true);
        // Read directly after the change, with no wait, so the signal must come during
        // setReachable().
        QVERIFY(connection.count() >= 1);
        QVERIFY(vm->isOnline());
        m_t->connectivity->setReachable(false);
        QVERIFY(!vm->isOnline());
    }

    // The question promises every unsynced sale on this device: those set aside for another
    // business go too. Which business owns sales_box stays known.
    void resetCacheAlsoDiscardsTheSalesSetAside()
    {
        holdBusiness(QStringLiteral("Lekki Mart"), QStringLiteral("₦"));
        LocalDataPurge &purge = *services().purge();
        services().localSales()->saveSale(sale(QStringLiteral("s1"), 300, now(), false));
        services().auth()->logout(); // a handover keeps s1 where it is
        QCOMPARE(box(BoxNames::sales).length(), 1);
        // Written straight into the box of held sales, which stands in for a change of business.
        // The count below confirms that the purge sees it before the reset is tried.
        box(LocalDataPurge::heldSalesBoxName()).putRecord(QStringLiteral("2:s2"), sale(QStringLiteral("s2"), 50, now(), false));
        QCOMPARE(purge.heldSalesCount(), 1);

        makeViewModel()->resetCache();
        QCOMPARE(purge.heldSalesCount(), 0);
        // The 1 is the id set by holdBusiness(). The reset removes the sales but must not forget
        // whose box it is.
        QCOMPARE(purge.salesBusinessId(), std::optional<qint64>(1));
        QVERIFY(box(BoxNames::sales).isEmpty());
    }

    // The view model exists before the register is opened, so it has to learn of both the opening
    // and the closing from the service.
    void theRegisterFollowsItsService()
    {
        auto vm = makeViewModel();
        QSignalSpy changed(vm.get(), &DashboardViewModel::registerChanged);
        services().registers()->openRegister(5000);
        // One opening gives exactly one signal, already delivered when openRegister() returns.
        QCOMPARE(changed.count(), 1);
        QVERIFY(vm->hasOpenRegister());
        services().registers()->closeRegister(std::nullopt, 5000, 5000);
        QVERIFY(!vm->hasOpenRegister());
    }

    // The view model starts with the default name and must take over the stored one when the
    // business is read again, without being rebuilt.
    void theBusinessNameFollowsTheBusiness()
    {
        auto vm = makeViewModel();
        QSignalSpy business(vm.get(), &DashboardViewModel::businessChanged);
        holdBusiness(QStringLiteral("Lekki Mart"), QStringLiteral("₦"));
        QVERIFY(business.count() >= 1);
        QCOMPARE(vm->businessName(), QStringLiteral("Lekki Mart"));
    }

    void pointOfSaleOpensTheRegisterFirstWhileNoneIsOpen_data()
    {
        QTest::addColumn<QStringList>("routes"); // what the window knows
        QTest::addColumn<bool>("registerOpen");
        QTest::addColumn<QString>("opened");
        // No register is open, but the window has no route for opening one, so the request goes to
        // the point of sale instead of to a route that does not exist.
        QTest::newRow("no register-opening screen yet") << QStringList{"pos"} << false << "pos";
        QTest::newRow("no register open") << QStringList{"pos", "openRegister"} << false << "openRegister";
        QTest::newRow("a register open") << QStringList{"pos", "openRegister"} << true << "pos";
    }
    void pointOfSaleOpensTheRegisterFirstWhileNoneIsOpen()
    {
        QFETCH(QStringList, routes);
        QFETCH(bool, registerOpen);
        // The routes are set before the press, because the choice depends on which ones the
        // navigator knows.
        services().navigator()->setRoutes(routes);
        if (registerOpen)
            services().registers()->openRegister(5000);
        auto vm = makeViewModel();
        QSignalSpy requests(services().navigator(), &Navigator::navigationRequested);
        vm->openPointOfSale();
        // One request only: with no register open, the point of sale must not be requested as
        // well.
        QCOMPARE(requests.count(), 1);
        // The spy's first entry is the first signal, and its first argument is the name of the
        // route.
        QTEST(requests.first().first().toString(), "opened");
    }

    // The logout has two effects to check: a single request for the "home" route, and an auth
    // service that no longer counts as logged in.
    void logoutEndsTheLogin()
    {
        auto vm = makeViewModel();
        QSignalSpy routes(services().navigator(), &Navigator::navigationRequested);
        vm->logout();
        QCOMPARE(routes.count(), 1);
        QCOMPARE(routes.first().first().toString(), QStringLiteral("home"));
        QVERIFY(!services().auth()->isAuthenticated());
    }
};

BRIMTEL_REGISTER_TEST(TestDashboardViewModel)
#include "tst_dashboardviewmodel.moc"
