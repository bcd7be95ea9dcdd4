#include "support/appwindow.h"
#include "auth/authservice.h"
#include "settings/storageservice.h"
#include "support/logcapture.h"

#include <QtTest>

using test::AppWindow;
using test::QmlTestHelper;

// The login screen in the main window over the simulator: its texts, the checks, a refused
// login, and the keyboard login that leads through the initial sync to the dashboard.
class TestLoginScreen : public QObject
{
    Q_OBJECT

private slots:
    void aFirstStartShowsTheLoginScreen()
    {
        LogCapture log;
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedOut));
        QVERIFY(w.showing(QStringLiteral("loginScreen")));
        QCOMPARE(w.depth(), 1);
        QCOMPARE(w.text(QStringLiteral("loginTitle")), QStringLiteral("Welcome Back"));
        QCOMPARE(w.text(QStringLiteral("loginVersion")), QStringLiteral("v1.0.0 - Brimtel Desktop POS"));
        QCOMPARE(w.text(QStringLiteral("loginButton")), QStringLiteral("LOGIN TO ACCOUNT"));
        QVERIFY(!w.shown(QStringLiteral("loginError")));
        QVERIFY(log.contains(QStringLiteral("Screen: Login")));
        QVERIFY(w.snap(QStringLiteral("login")));

        // Checks on pressing only, shown under the fields.
        QVERIFY(w.qml().click(QStringLiteral("loginButton")));
        QCOMPARE(w.qml().find(QStringLiteral("usernameField"))->property("errorText").toString(),
                 QStringLiteral("Please enter username"));
        QCOMPARE(w.qml().find(QStringLiteral("passwordField"))->property("errorText").toString(),
                 QStringLiteral("Please enter password"));
        QVERIFY(w.snap(QStringLiteral("login-empty")));

        // A refused login shows the server's reason in the error box and keeps the form.
        QVERIFY(w.qml().typeText(QStringLiteral("usernameField"), QStringLiteral("cashier")));
        QVERIFY(w.qml().typeText(QStringLiteral("passwordField"), QStringLiteral("nope")));
        QVERIFY(w.qml().click(QStringLiteral("loginButton")));
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("loginError")), 10000);
        QVERIFY(w.qml().find(QStringLiteral("loginError"))->property("text").toString().startsWith(
            QStringLiteral("Login failed: ")));
        QCOMPARE(w.current(), QStringLiteral("loginScreen"));
        QCOMPARE(w.qml().find(QStringLiteral("usernameField"))->property("text").toString(), QStringLiteral("cashier"));
        QVERIFY(w.snap(QStringLiteral("login-failed")));
    }

    void keyboardLoginLeadsThroughTheInitialSyncToTheDashboard()
    {
        LogCapture log;
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedOut));
        QVERIFY(w.showing(QStringLiteral("loginScreen")));

        // Tab moves through the form to the button; Space ticks the box; Enter presses.
        QTRY_VERIFY(w.qml().item(QStringLiteral("usernameFieldInput"))->hasActiveFocus());
        for (const QChar c : QStringLiteral("admin"))
            QTest::keyClick(w.qml().window(), c.toLatin1());
        w.qml().pressKey(Qt::Key_Tab);
        QVERIFY(w.qml().item(QStringLiteral("passwordFieldInput"))->hasActiveFocus());
        for (const QChar c : QStringLiteral("admin123"))
            QTest::keyClick(w.qml().window(), c.toLatin1());
        // Enter in a field does not log in.
        w.qml().pressKey(Qt::Key_Return);
        QTest::qWait(200);
        QVERIFY(!w.services().auth()->isAuthenticated());
        w.qml().pressKey(Qt::Key_Tab);
        QVERIFY(w.qml().item(QStringLiteral("rememberMe"))->hasActiveFocus());
        w.qml().pressKey(Qt::Key_Space);
        QVERIFY(w.qml().find(QStringLiteral("rememberMe"))->property("checked").toBool());
        w.qml().pressKey(Qt::Key_Tab);
        QVERIFY(w.qml().item(QStringLiteral("loginButton"))->hasActiveFocus());

        // The login screen stays while the login stores its remember-me choice, although the
        // login state already changed; then the initial sync replaces it.
        bool loginStayedWhileAuthenticated = false;
        connect(w.services().auth(), &AuthService::changed, this, [&] {
            if (w.services().auth()->isAuthenticated() && w.current() == QLatin1String("loginScreen"))
                loginStayedWhileAuthenticated = true;
        });
        w.qml().pressKey(Qt::Key_Return);
        QVERIFY(w.showing(QStringLiteral("initialSyncScreen"), 15000));
        QVERIFY(loginStayedWhileAuthenticated);
        QCOMPARE(w.depth(), 1); // the login screen is not kept behind it
        QVERIFY(w.services().storage()->getRememberMeEnabled());
        QCOMPARE(w.fixture().secrets.entries.value(StorageService::secretKey()), QStringLiteral("admin123"));
        QCOMPARE(w.text(QStringLiteral("syncFootnote")),
                 QStringLiteral("This only happens once after login to ensure \nyou can sell offline without interruption."));
        QVERIFY(w.snap(QStringLiteral("initial-sync")));

        QVERIFY(w.showing(QStringLiteral("dashboardScreen"), 30000));
        QCOMPARE(w.depth(), 1);
        QVERIFY(log.contains(QStringLiteral("Screen: Initial Sync")));
        QVERIFY(log.contains(QStringLiteral("Screen: Dashboard")));
        QCOMPARE(w.text(QStringLiteral("businessName")), QStringLiteral("Brimtel Demo Store"));
        QCOMPARE(w.property(QStringLiteral("inventoryCard"), "value").toString(),
                 QString::number(w.services().localProducts()->getProducts().size()));
        QCOMPARE(w.property(QStringLiteral("totalSalesCard"), "value").toString(), QStringLiteral("₦ 0.00"));
        QCOMPARE(w.property(QStringLiteral("syncCard"), "value").toString(), QStringLiteral("0"));
        QCOMPARE(w.property(QStringLiteral("connectionCard"), "value").toString(), QStringLiteral("Online"));
        // "Close Register" only while a register is open.
        for (const char *action : {"posAction", "salesHistoryAction", "inventoryAction", "settingsAction",
                                   "customerDisplayAction"})
            QVERIFY2(w.shown(QString::fromLatin1(action)), action);
        QVERIFY(!w.shown(QStringLiteral("closeRegisterAction")));
        QVERIFY(w.snap(QStringLiteral("dashboard")));

        // A quick action reached from the keyboard is scrolled fully into view.
        QQuickItem *last = w.qml().item(QStringLiteral("customerDisplayAction"));
        last->forceActiveFocus(Qt::TabFocusReason);
        QQuickItem *page = w.qml().item(QStringLiteral("dashboardScreen"));
        QTRY_VERIFY(last->mapToItem(page, QPointF(0, last->height())).y() <= page->height());
        QVERIFY(w.snap(QStringLiteral("dashboard-actions")));
    }

};

QTEST_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"
