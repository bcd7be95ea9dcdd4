/*
 * Checks what the top bar offers and where its buttons lead, using a terminal logged in to a
 * simulated back office. Each test, and each row of the permission table, builds its own simulator
 * and terminal, so changed rights and settings do not carry over. The set-up order is fixed:
 * simulator, its shop data, terminal, login, and then the view model, with the routes set before
 * it where a test needs them. After that the tests change the login or a setting and expect the
 * same view model to follow.
 */
#include "pos/topbarviewmodel.h"
#include "business/businessservice.h"
#include "settings/settingsservice.h"
#include "shell/appservices.h"
#include "support/backofficesim.h"
#include "support/terminalfixture.h"

#include <QSignalSpy>
#include <QtTest>

using test::TerminalFixture;

// The top bar's buttons follow the user's permissions and the dialogs the window has; the
// "Thermal" switch is the stored setting.
class TestTopBarViewModel : public QObject
{
    Q_OBJECT

    // Every route the top bar can lead to.
    static QStringList allRoutes()
    {
        // Close Register and Register Details share "cashRegister". "shortcuts" belongs to no
        // button, so no row expects one for it.
        return {"calculator", "cashRegister", "returnSale", "suspendedSales", "savedQuotations", "addExpense", "shortcuts"};
    }

private slots:
    // A button appears when both its right and its route are present. Back and Customer Display
    // depend on neither, so they are in every row.
    void buttonsByPermission_data()
    {
        QTest::addColumn<QStringList>("permissions"); // {"admin"}: the administrator
        QTest::addColumn<QStringList>("routes");
        QTest::addColumn<QStringList>("buttons");
        // What is left without any rights, provided the routes exist: Calculator and Suspend Sale
        // need no permission, but they do need their dialogs, as the last row shows for Suspend
        // Sale.
        const QStringList always{"Back", "Customer Display", "Calculator", "Suspend Sale"};
        QTest::newRow("administrator") << QStringList{"admin"} << allRoutes()
                                       << QStringList{"Back", "Customer Display", "Close Register", "Register Details",
                                                      "Calculator", "Return Sale", "Suspend Sale", "Saved Quotations",
                                                      "Add Expense"};
        // Viewing does not include closing. The next row shows the other direction: the right to
        // close brings the details button with it.
        QTest::newRow("view register only") << QStringList{"view_cash_register"} << allRoutes()
                                            << QStringList{"Back", "Customer Display", "Register Details", "Calculator",
                                                           "Suspend Sale"};
        QTest::newRow("close register shows both")
            << QStringList{"close_cash_register"} << allRoutes()
            << QStringList{"Back", "Customer Display", "Close Register", "Register Details", "Calculator",
                           "Suspend Sale"};
        QTest::newRow("no rights") << QStringList{} << allRoutes() << always;
        QTest::newRow("quotations") << QStringList{"access_sell_quotation"} << allRoutes()
                                    << QStringList{"Back", "Customer Display", "Calculator", "Suspend Sale", "Saved Quotations"};
        QTest::newRow("returns and expenses")
            << QStringList{"access_sell_return", "expense.add"} << allRoutes()
            << QStringList{"Back", "Customer Display", "Calculator", "Return Sale", "Suspend Sale", "Add Expense"};
        // Dialogs the window does not have yet stay hidden, whatever the rights.
        QTest::newRow("administrator without those dialogs")
            << QStringList{"admin"} << QStringList{"calculator"}
            << QStringList{"Back", "Customer Display", "Calculator"};
    }
    void buttonsByPermission()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, routes);
        BackOfficeSim sim;
        QVERIFY(sim.isRunning());
        QString username = BackOfficeSim::admin().username;
        QString password = BackOfficeSim::admin().password;
        // The administrator logs in as the simulator provides it. For the other rows the cashier's
        // account is given exactly the permissions of the row.
        if (permissions != QStringList{"admin"}) {
            // The whole shop is fetched, changed in one place and loaded back, so the rest of its
            // data stays as it was.
            BackOfficeSim::Json shop = sim.adminCall("GET", QStringLiteral("/__admin/shop"));
            for (auto &user : shop["users"]) {
                if (user["username"] == BackOfficeSim::cashier().username.toStdString()) {
                    // Emptied before the row's permissions are added; otherwise the cashier would
                    // keep existing rights and the "no rights" row would test nothing.
                    user["all_permissions"] = BackOfficeSim::Json::array();
                    for (const QString &p : permissions)
                        user["all_permissions"].push_back(p.toStdString());
                }
            }
            // Done before the terminal is created, so that the login already meets the changed
            // permissions.
            sim.loadShop(shop);
            username = BackOfficeSim::cashier().username;
            password = BackOfficeSim::cashier().password;
        }
        TerminalFixture t(TerminalFixture::Options{
            .baseUrl = sim.baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
            .fakeConnectivity = true,
        });
        QVERIFY(t.start());
        QVERIFY(t.loginAndPrepare(username, password));
        // Set before the view model is created, so that its first list of buttons already takes
        // the routes into account.
        t.services().navigator()->setRoutes(routes);
        TopBarViewModel vm;
        vm.setServices(&t.services());
        // Lists are compared item by item, so the order of the buttons is checked along with their
        // presence.
        QTEST(vm.buttonNames(), "buttons");

        // Logging out hides what needed a right; the list follows the login.
        QSignalSpy changed(&vm, &TopBarViewModel::buttonsChanged);
        t.services().auth()->logout();
        // Worked out from the routes, because the rows differ in them: with all routes four
        // buttons remain, with "calculator" alone three.
        QStringList expected{"Back", "Customer Display"};
        if (routes.contains(QStringLiteral("calculator")))
            expected.append(QStringLiteral("Calculator"));
        if (routes.contains(QStringLiteral("suspendedSales")))
            expected.append(QStringLiteral("Suspend Sale"));
        // The view model is the one from before the logout and gets no new services, so it has to
        // notice the change by itself.
        QCOMPARE(vm.buttonNames(), expected);
    }

    void pressNavigates()
    {
        BackOfficeSim sim;
        QVERIFY(sim.isRunning());
        TerminalFixture t(TerminalFixture::Options{
            .baseUrl = sim.baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
            .fakeConnectivity = true,
        });
        QVERIFY(t.start());
        QVERIFY(t.loginAndPrepare(BackOfficeSim::admin().username, BackOfficeSim::admin().password));
        t.services().navigator()->setRoutes(allRoutes());
        TopBarViewModel vm;
        vm.setServices(&t.services());
        // Both spies are attached before the first press, because a spy records only signals sent
        // after it was created.
        QSignalSpy navigated(t.services().navigator(), &Navigator::navigationRequested);
        QSignalSpy back(t.services().navigator(), &Navigator::backRequested);
        // Buttons are pressed by their names, the same texts that buttonNames() gives.
        vm.press(QStringLiteral("Close Register"));
        vm.press(QStringLiteral("Register Details"));
        vm.press(QStringLiteral("Calculator"));
        vm.press(QStringLiteral("Back"));
        // Four presses but three navigations: Back has a signal of its own and must not appear
        // here as a route.
        QCOMPARE(navigated.size(), 3);
        QCOMPARE(navigated.at(0).at(0).toString(), QStringLiteral("cashRegister"));
        // Both register buttons open the same route; the "mode" argument, "closing" or "details",
        // is what tells them apart.
        QCOMPARE(navigated.at(0).at(1).toMap().value(QStringLiteral("mode")).toString(), QStringLiteral("closing"));
        QCOMPARE(navigated.at(1).at(1).toMap().value(QStringLiteral("mode")).toString(), QStringLiteral("details"));
        QCOMPARE(navigated.at(2).at(0).toString(), QStringLiteral("calculator"));
        QCOMPARE(back.size(), 1);

        // The switch is the setting, true when never set.
        QVERIFY(vm.useThermalPrinter());
        QSignalSpy thermal(&vm, &TopBarViewModel::thermalChanged);
        vm.setUseThermalPrinter(false);
        // The change must reach the stored setting as well as the view model, or it would be lost
        // for other readers of the setting.
        QVERIFY(!t.services().settings()->useThermalPrinter());
        QVERIFY(!vm.useThermalPrinter());
        // At least one signal is required; the exact number is left open, so a repeated
        // notification does not fail the test.
        QVERIFY(thermal.size() >= 1);
    }

    // The top bar names the location the sales go to: the terminal's setting, else the
    // business's own location.
    void locationIsWhereSalesGo()
    {
        BackOfficeSim sim;
        QVERIFY(sim.isRunning());
        TerminalFixture t(TerminalFixture::Options{
            .baseUrl = sim.baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
            .fakeConnectivity = true,
        });
        QVERIFY(t.start());
        QVERIFY(t.loginAndPrepare(BackOfficeSim::admin().username, BackOfficeSim::admin().password));
        const QList<BusinessLocation> locations = t.services().business()->locations();
        // The second location is used further down as the terminal's own choice, so there must be
        // two.
        QVERIFY(locations.size() >= 2);
        TopBarViewModel vm;
        vm.setServices(&t.services());
        // No terminal location has been set yet, so the business's own one is expected. Its
        // details carry just an id, and the loop looks up the name that belongs to it.
        const qint64 own = t.services().business()->details()->locationId;
        for (const BusinessLocation &l : locations)
            if (l.id == own)
                QCOMPARE(vm.locationText(), QStringLiteral("Location: ") + l.name);
        QSignalSpy changed(&vm, &TopBarViewModel::locationChanged);
        // From here on the terminal's setting takes precedence over the business's location, and
        // the text has to change without the view model being set up again.
        t.services().settings()->setTerminalLocationId(locations.at(1).id);
        QVERIFY(changed.size() >= 1);
        QCOMPARE(vm.locationText(), QStringLiteral("Location: ") + locations.at(1).name);
    }
};

BRIMTEL_REGISTER_TEST(TestTopBarViewModel)
#include "tst_topbarviewmodel.moc"
