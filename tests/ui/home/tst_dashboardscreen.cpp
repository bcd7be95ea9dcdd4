/*
 * Drives the real main window through its QML items and checks what a cashier would see on the
 * dashboard. Each test builds its own AppWindow, starts it logged in and waits for the dashboard
 * before it touches anything, so no state passes between tests. Actions go in by item name through
 * the QML helper or directly through the services, and results are read back from card properties,
 * notices, the log and the depth of the screen stack. Changes that reach the screen later are
 * waited for, and the values that depend on them are compared only after that wait.
 */
#include "support/appwindow.h"
#include "auth/authservice.h"
#include "sales/localsalesservice.h"
#include "shell/navigator.h"
#include "support/logcapture.h"

#include <QtTest>

using test::AppWindow;
using test::QmlTestHelper;

// The dashboard in the main window over the simulator: the cards and their state colours, the
// home view following the login, logout and the cache reset.
class TestDashboardScreen : public QObject
{
    Q_OBJECT

    // From the dashboard to the login screen, a recent cashier picked and their password typed.
    static bool handOverTo(AppWindow &w, const BackOfficeSim::Credentials &user)
    {
        // A depth of 1 means the login screen has taken the place of the dashboard instead of
        // lying on top of it, so there is no way back into the previous cashier's screen.
        if (!w.qml().click(QStringLiteral("switchCashierAction")) || !w.showing(QStringLiteral("loginScreen")) || w.depth() != 1)
            return false;
        // The recent cashiers are found by a name built from the username, so a user called "ada"
        // would be "recentUser_ada". The click fails if this user is not in the list.
        if (!w.qml().click(QStringLiteral("recentUser_") + user.username))
            return false;
        // Picking the cashier has to fill in the username, because nothing here types it.
        if (w.qml().find(QStringLiteral("usernameField"))->property("text").toString() != user.username)
            return false;
        // The pick must also move the focus to the password by itself. This is checked before any
        // typing, which could set the focus on its own and hide a missing move.
        if (!QTest::qWaitFor([&] { return w.qml().item(QStringLiteral("passwordFieldInput"))->hasActiveFocus(); }))
            return false;
        // True means only that the password was typed and the button pressed. Whether the login
        // succeeded is for the caller to find out by waiting for the dashboard.
        return w.qml().typeText(QStringLiteral("passwordField"), user.password) && w.qml().click(QStringLiteral("loginButton"));
    }

private slots:
    // The till changes hands: the register stays open, the catalogue stays, and the next
    // cashier reaches the dashboard with no initial download.
    void switchCashierHandsTheTillOver()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        // An open register is the state that must survive the change of cashier; it is looked for
        // again after the second login.
        w.services().registers()->openRegister(5000);
        const QString products = w.property(QStringLiteral("inventoryCard"), "value").toString();
        // A count of "0" would make the comparison after the handover pass even with an empty
        // catalogue.
        QVERIFY(products != QStringLiteral("0"));
        // Created after the first login, so that what it holds comes from the handover and not
        // from the start of the window.
        LogCapture log;

        QVERIFY(handOverTo(w, BackOfficeSim::admin()));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        // The log line of the initial download screen shows that it was opened even if it had
        // closed again before the dashboard came up.
        QVERIFY(!log.contains(QStringLiteral("Screen: Initial Sync")));
        QVERIFY(w.services().auth()->isAuthenticated());
        QVERIFY(w.services().registers()->activeRegister().has_value());
        QCOMPARE(w.property(QStringLiteral("inventoryCard"), "value").toString(), products);
        // The simulator is still running here, so this login is an online one and must not carry
        // the mark.
        QVERIFY(!w.shown(QStringLiteral("offlineLoginMark")));
    }

    // With the server gone a known cashier logs in offline, and the dashboard says so.
    void anOfflineLoginIsMarkedOnTheDashboard()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        // The sync must be at rest before the server stops; a pass cut off halfway would add its
        // own failure to what this test looks at.
        QVERIFY(w.fixture().syncIdle());
        w.sim().stop();
        QVERIFY(handOverTo(w, BackOfficeSim::admin()));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.services().auth()->isOfflineSession());
        // The mark is waited for separately, since the screen can be showing before the mark is.
        QTRY_VERIFY(w.shown(QStringLiteral("offlineLoginMark")));
        QCOMPARE(w.text(QStringLiteral("offlineLoginMark")), QStringLiteral("Offline login"));
        QVERIFY(w.snap(QStringLiteral("dashboard-offline-login")));
    }

    // Takes the cards from "all synced and online" to "one sale waiting and offline", then presses
    // the sync button in that state. Colour, icon and text are compared together, so a card that
    // changes only one of them fails.
    void dashboardCardsTakeTheirStateColours()
    {
        AppWindow w;
        // With the connectivity faked the test decides when the terminal is offline, while the
        // simulator itself keeps running.
        QVERIFY(w.start(AppWindow::LoggedIn, {.fakeConnectivity = true}));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        // Both pointers are used again after the state changes, which works because the dashboard
        // stays on screen for the whole test.
        QObject *syncCard = w.qml().find(QStringLiteral("syncCard"));
        QObject *connection = w.qml().find(QStringLiteral("connectionCard"));
        QCOMPARE(syncCard->property("accent").value<QColor>(), QColor(0x16, 0xA3, 0x4A)); // green
        QCOMPARE(syncCard->property("iconName").toString(), QStringLiteral("cloud-done"));

        // An unsynced sale turns the card amber at once; going offline turns the connection red.
        Sale sale;
        sale.localId = QStringLiteral("pending-1");
        sale.finalTotal = 12450;
        sale.transactionDate = QDateTime::currentDateTime();
        // Offline comes first and the sync is left to settle before the sale is saved; otherwise a
        // pass could upload the sale and the card would never show 1.
        w.fixture().connectivity->setReachable(false);
        QVERIFY(w.fixture().syncIdle());
        w.services().localSales()->saveSale(sale);
        // This wait covers the update of the card; the comparisons after it read the values once,
        // without waiting.
        QTRY_COMPARE(w.property(QStringLiteral("syncCard"), "value").toString(), QStringLiteral("1"));
        QCOMPARE(syncCard->property("accent").value<QColor>(), QColor(0xF5, 0x9E, 0x0B)); // amber
        QCOMPARE(syncCard->property("iconName").toString(), QStringLiteral("cloud-upload"));
        // The only sale is dated now, so the total and today's figure are the same: 12450 is shown
        // as "₦ 12,450.00".
        QCOMPARE(w.property(QStringLiteral("totalSalesCard"), "value").toString(), QStringLiteral("₦ 12,450.00"));
        QCOMPARE(w.property(QStringLiteral("salesTodayCard"), "value").toString(), QStringLiteral("₦ 12,450.00"));
        QCOMPARE(w.property(QStringLiteral("connectionCard"), "value").toString(), QStringLiteral("Offline"));
        QCOMPARE(connection->property("caption").toString(), QStringLiteral("Working Offline"));
        QCOMPARE(connection->property("accent").value<QColor>(), QColor(0xD6, 0x6A, 0x6A)); // red
        QCOMPARE(connection->property("iconName").toString(), QStringLiteral("cloud-off"));

        // Offline, "Sync Now" says so on red instead of claiming a sync.
        QVERIFY(w.qml().click(QStringLiteral("syncNowButton")));
        QTRY_COMPARE(w.notices().text(), QStringLiteral("Sync failed: No internet connection."));
        QCOMPARE(w.notices().kind(), NoticeCenter::Red);
        QVERIFY(w.snap(QStringLiteral("dashboard-offline-pending")));
    }

    // Logs out through the service with no button pressed, so the change of screen can only come
    // from the window following the login state.
    void theHomeFollowsTheLoginState()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        // A failed automatic refresh logs out: the home becomes the login screen.
        w.services().auth()->logout();
        QVERIFY(w.showing(QStringLiteral("loginScreen")));
        QCOMPARE(w.depth(), 1);
    }

    // Follows the depth of the stack through a whole visit: 1 on the dashboard, 2 with the
    // settings open, back on the dashboard, and 1 again on the login screen after the logout.
    void dashboardLogoutLeavesNothingBehind()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        // The window knows its routes; a name it does not know changes nothing.
        LogCapture log;
        QVERIFY(w.services().navigator()->hasRoute(QStringLiteral("settings")));
        // An unknown route is logged and dropped; the depth of 1 below shows that no empty screen
        // was pushed for it.
        w.services().navigator()->navigate(QStringLiteral("nowhere"));
        QVERIFY(log.contains(QStringLiteral("Navigator: no route \"nowhere\"")));
        QCOMPARE(w.depth(), 1);
        QVERIFY(w.qml().click(QStringLiteral("settingsAction")));
        QVERIFY(w.showing(QStringLiteral("settingsScreen")));
        QCOMPARE(w.depth(), 2);
        QVERIFY(w.qml().click(QStringLiteral("appBarBack")));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.qml().click(QStringLiteral("logoutButton")));
        QVERIFY(w.showing(QStringLiteral("loginScreen")));
        QCOMPARE(w.depth(), 1);
        QVERIFY(!w.services().auth()->isAuthenticated());
    }

    // Goes through the question twice: Cancel must leave the products as they were, and only
    // Confirm may empty them.
    void resetCacheAsksFirst()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.property(QStringLiteral("inventoryCard"), "value").toString() != QLatin1String("0"));
        auto *dialog = w.qml().find(QStringLiteral("resetDialog"));

        // Below the quick actions on a short window: scrolled to, as a person would.
        QVERIFY(w.qml().click(w.scrolledTo(QStringLiteral("resetCacheButton"))));
        // The dialog has to be open before its buttons are clicked, so this state is waited for
        // both times.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Reset Sales Cache?"));
        QCOMPARE(dialog->property("text").toString(),
                 QStringLiteral("This will delete all unsynced sales currently stored on this device. Use this only "
                                "if you want to clear data from other accounts."));
        QVERIFY(w.snap(QStringLiteral("dashboard-reset")));
        QVERIFY(w.qml().click(QStringLiteral("resetDialogCancel")));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(w.property(QStringLiteral("inventoryCard"), "value").toString() != QLatin1String("0"));

        // No scrolling this time, since the page is still where the first click left it.
        QVERIFY(w.qml().click(QStringLiteral("resetCacheButton")));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(w.qml().click(QStringLiteral("resetDialogConfirm")));
        // Once the product count has reached 0 the reset has come through to the cards, and the
        // sync card and the notice can be read directly.
        QTRY_COMPARE(w.property(QStringLiteral("inventoryCard"), "value").toString(), QStringLiteral("0"));
        QCOMPARE(w.property(QStringLiteral("syncCard"), "value").toString(), QStringLiteral("0"));
        QCOMPARE(w.notices().text(), QStringLiteral("Cache reset successfully"));
    }


    // At the counter's small screens every quick action is whole and can be reached.
    void quickActionsFitSmallScreens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("1024x768") << QSize(1024, 768);
    }
    void quickActionsFitSmallScreens()
    {
        QFETCH(QSize, size);
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.fakeConnectivity = true, .windowSize = size}));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.snap(QStringLiteral("dashboard-%1x%2").arg(size.width()).arg(size.height())));
        for (const char *name : {"posAction", "salesHistoryAction", "inventoryAction", "settingsAction", "customerDisplayAction"}) {
            // Scrolling first means an action may start below the visible part; the check is that
            // it can be brought fully into view.
            QQuickItem *action = w.scrolledTo(QString::fromLatin1(name));
            QVERIFY2(action, name);
            // The rectangle is mapped from the item's own coordinates to those of the scene, so
            // that it can be compared with the window size.
            const QRectF box = action->mapRectToScene(QRectF(0, 0, action->width(), action->height()));
            // All four edges must lie inside. At 1024x768 an action from y 700 to y 780 would
            // fail, because 780 is more than 768, and the message gives its position and size.
            QVERIFY2(box.left() >= 0 && box.right() <= size.width() && box.top() >= 0 && box.bottom() <= size.height(),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5").arg(QLatin1String(name)).arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        }
    }
};

// The moc file is included below because the Q_OBJECT class is defined in a source file; without
// it the class's meta-object code would be missing at link time.
BRIMTEL_REGISTER_TEST(TestDashboardScreen)
#include "tst_dashboardscreen.moc"
