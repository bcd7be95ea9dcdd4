/*
 * Works the login and setup screens in the main window with typed text, clicks and keys against
 * the simulated server, and reads the outcome from the QML items, the log and the services. Each
 * test builds its own AppWindow and starts logged out, so none relies on what another left.
 * Together they go from the first setup through empty and refused logins to a keyboard login that
 * passes the initial sync and ends on the dashboard. One test also walks the accessibility tree in
 * search of the password. Answers from the server arrive later, so checks on them wait with a
 * timeout.
 */
#include "support/appwindow.h"
#include "auth/authservice.h"
#include "settings/settingsservice.h"
#include "settings/storageservice.h"
#include "support/logcapture.h"
#include "support/waits.h"

#include <QAccessible>
#include <QtTest>

using test::AppWindow;
using test::QmlTestHelper;

// The login screen in the main window over the simulator: its texts, the checks, a refused
// login, and the keyboard login that leads through the initial sync to the dashboard.
class TestLoginScreen : public QObject
{
    Q_OBJECT

    // Every text an accessible object of the screen offers, in every form a screen reader or
    // another program on the session bus can ask for.
    static QStringList accessibleTexts(QAccessibleInterface *iface, int depth = 0)
    {
        QStringList out;
        // A missing child adds nothing, and the limit of 64 levels ends the walk even if the tree
        // leads back into itself.
        if (!iface || depth > 64)
            return out;
        // Each kind is asked for on its own, since an object with a harmless name could still give
        // away its content as its value.
        for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help,
                                    QAccessible::Accelerator})
            out << iface->text(t);
        if (QAccessibleTextInterface *text = iface->textInterface()) {
            const int n = text->characterCount();
            // The number of characters is added as a text of its own, so that the caller can also
            // look for the password's length.
            out << text->text(0, n) << QString::number(n);
            int start = 0, end = 0;
            // Reading by line or by character is a separate call from text(), and so a separate
            // way for the content to get out. The positions have to be passed in but are not used.
            out << text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
            out << text->textAtOffset(0, QAccessible::CharBoundary, &start, &end);
        }
        if (QAccessibleValueInterface *value = iface->valueInterface())
            out << value->currentValue().toString();
        // Goes through the children depth first; a null child is dealt with at the top of the
        // function.
        for (int i = 0; i < iface->childCount(); ++i)
            out << accessibleTexts(iface->child(i), depth + 1);
        return out;
    }

private slots:
    // A terminal nobody set up: the login screen leads to the setup, which checks the fields,
    // tests the client against the server and keeps it for this account.
    void aFirstStartIsSetUpFromTheWindow()
    {
        AppWindow w;
        // With installed false the login must point to the setup; the keyboard test leaves the
        // flag at its default and can log in at once.
        QVERIFY(w.start(AppWindow::LoggedOut, {.installed = false}));
        QVERIFY(w.showing(QStringLiteral("loginScreen")));
        QTRY_VERIFY(w.shown(QStringLiteral("setupButton")));
        // The keyboard test logs in with this same name and password, so the error below comes
        // from the missing setup and not from the login.
        QVERIFY(w.qml().typeText(QStringLiteral("usernameField"), QStringLiteral("admin")));
        QVERIFY(w.qml().typeText(QStringLiteral("passwordField"), QStringLiteral("admin123")));
        QVERIFY(w.qml().click(QStringLiteral("loginButton")));
        QTRY_VERIFY(w.shown(QStringLiteral("loginError")));
        QVERIFY(w.text(QStringLiteral("loginError")).contains(QStringLiteral("Set up this terminal")));

        QVERIFY(w.qml().click(QStringLiteral("setupButton")));
        QVERIFY(w.showing(QStringLiteral("setupScreen")));
        // Plain http to another machine. The client secret is wrong as well, but the address is
        // what the save must complain about first.
        QVERIFY(w.qml().typeText(QStringLiteral("setupServerUrl"), QStringLiteral("http://pos.example.com")));
        QVERIFY(w.qml().typeText(QStringLiteral("setupClientId"), BackOfficeSim::clientId()));
        QVERIFY(w.qml().typeText(QStringLiteral("setupClientSecret"), QStringLiteral("wrong-secret")));
        QVERIFY(w.qml().click(QStringLiteral("setupSaveButton")));
        QTRY_COMPARE(w.text(QStringLiteral("setupError")),
                     QStringLiteral("The server address must use https (http is accepted for this machine only)"));

        // The simulator's address passes the check that refused the last one. The slash is added
        // so that the end of the test can show it is dropped.
        QVERIFY(w.qml().retypeText(QStringLiteral("setupServerUrl"), w.sim().baseUrl().toString() + QStringLiteral("/")));
        // The wrong secret is still in its field. Now that the address is good, the server is
        // reached and its refusal of the client is shown.
        QVERIFY(w.qml().click(QStringLiteral("setupTestButton")));
        QTRY_COMPARE_WITH_TIMEOUT(w.text(QStringLiteral("setupTestResult")),
                                  QStringLiteral("The server refused this client id and secret."), 10000);
        // The message from the refused save must be gone once the address has been corrected and
        // tested.
        QVERIFY(!w.shown(QStringLiteral("setupError")));

        QVERIFY(w.qml().retypeText(QStringLiteral("setupClientSecret"), BackOfficeSim::clientSecret()));
        QVERIFY(w.qml().click(QStringLiteral("setupSaveButton")));
        // The save is waited for as well, with the same ten seconds as the test of the client.
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("setupSaved")), 10000);
        QVERIFY(w.shown(QStringLiteral("setupRestartButton")));
        QVERIFY(w.snap(QStringLiteral("setup-saved")));
        // Read from the settings service and not from the fields, which would show the typed
        // values whether they were kept or not.
        SettingsService &settings = *w.services().settings();
        QCOMPARE(settings.apiBaseUrl(), w.sim().baseUrl().toString()); // the trailing slash dropped
        QCOMPARE(settings.oauthClientId(), std::optional<QString>(BackOfficeSim::clientId()));
        QCOMPARE(settings.oauthClientSecret(), std::optional<QString>(BackOfficeSim::clientSecret()));
    }

    // Types a known password, gathers the texts that the window and the field offer to
    // accessibility clients, and looks in them for the password and its length.
    void passwordFieldExposesOnlyItsName()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedOut));
        QVERIFY(w.showing(QStringLiteral("loginScreen")));
        const QString secret = QStringLiteral("s3cret-Passw0rd");
        QVERIFY(w.qml().typeText(QStringLiteral("passwordField"), secret));
        // Proves that the password really is in the field; with an empty one the checks below
        // would pass for nothing.
        QCOMPARE(w.qml().find(QStringLiteral("passwordField"))->property("text").toString(), secret);

        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(w.qml().item(QStringLiteral("passwordFieldAccessible")));
        QVERIFY(field);
        QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Password"));
        QCOMPARE(field->role(), QAccessible::EditableText);
        QVERIFY(field->state().focusable);
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(w.qml().window());
        // The field is walked on its own too, so it is covered even where the tree below the
        // window does not lead to it.
        const QStringList texts = accessibleTexts(root) + accessibleTexts(field);
        for (const QString &t : texts) {
            // Looks for the first six characters only, so that a part of the password is found as
            // well as the whole.
            QVERIFY2(!t.contains(QStringLiteral("s3cret")), qPrintable(t));
            // The password has 15 characters, so a text that is just "15", such as a character
            // count from accessibleTexts, would tell its length. Longer texts that contain 15 are
            // let through.
            QVERIFY2(t != QString::number(secret.size()), "the length of the password is told");
        }
    }

    void aFirstStartShowsTheLoginScreen()
    {
        // Created before the window, so that the line logged when the first screen opens is
        // caught.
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
        // Read at once without waiting, because an empty form is judged on the press itself and
        // needs no answer from the server.
        QCOMPARE(w.qml().find(QStringLiteral("usernameField"))->property("errorText").toString(),
                 QStringLiteral("Please enter username"));
        QCOMPARE(w.qml().find(QStringLiteral("passwordField"))->property("errorText").toString(),
                 QStringLiteral("Please enter password"));
        QVERIFY(w.snap(QStringLiteral("login-empty")));

        // A refused login shows the server's reason in the error box and keeps the form.
        QVERIFY(w.qml().typeText(QStringLiteral("usernameField"), QStringLiteral("cashier")));
        QVERIFY(w.qml().typeText(QStringLiteral("passwordField"), QStringLiteral("nope")));
        QVERIFY(w.qml().click(QStringLiteral("loginButton")));
        // Here both fields are filled, so the login goes to the server and its refusal takes a
        // while to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(w.shown(QStringLiteral("loginError")), 10000);
        // Only the start is compared, because the reason after it is the server's.
        QVERIFY(w.qml().find(QStringLiteral("loginError"))->property("text").toString().startsWith(
            QStringLiteral("Login failed: ")));
        QCOMPARE(w.current(), QStringLiteral("loginScreen"));
        QCOMPARE(w.qml().find(QStringLiteral("usernameField"))->property("text").toString(), QStringLiteral("cashier"));
        QVERIFY(w.snap(QStringLiteral("login-failed")));
    }

    // Reaches the dashboard with the keyboard alone, so each step depends on where the one before
    // left the focus: username, password, remember-me box, button. Focus is checked at each stop,
    // since later keys would otherwise land in the wrong item.
    void keyboardLoginLeadsThroughTheInitialSyncToTheDashboard()
    {
        LogCapture log;
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedOut));
        QVERIFY(w.showing(QStringLiteral("loginScreen")));

        // Tab moves through the form to the button; Space ticks the box; Enter presses.
        QTRY_VERIFY(w.qml().item(QStringLiteral("usernameFieldInput"))->hasActiveFocus());
        // The keys go to the window and from there to the item with the focus, unlike typeText,
        // which names its field.
        for (const QChar c : QStringLiteral("admin"))
            QTest::keyClick(w.qml().window(), c.toLatin1());
        w.qml().pressKey(Qt::Key_Tab);
        QVERIFY(w.qml().item(QStringLiteral("passwordFieldInput"))->hasActiveFocus());
        for (const QChar c : QStringLiteral("admin123"))
            QTest::keyClick(w.qml().window(), c.toLatin1());
        // Enter in a field does not log in.
        w.qml().pressKey(Qt::Key_Return);
        // Gives a login started by mistake time to get through; checked right after the key, the
        // state would still be logged out either way.
        test::letFaultsShow(200);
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
        // Looks at the screen at the very moment the login state changes, since a check after the
        // key press could come when the sync screen has already taken over. It must be connected
        // before Enter is pressed.
        connect(w.services().auth(), &AuthService::changed, this, [&] {
            if (w.services().auth()->isAuthenticated() && w.current() == QLatin1String("loginScreen"))
                loginStayedWhileAuthenticated = true;
        });
        w.qml().pressKey(Qt::Key_Return);
        QVERIFY(w.showing(QStringLiteral("initialSyncScreen"), 15000));
        QVERIFY(loginStayedWhileAuthenticated);
        QCOMPARE(w.depth(), 1); // the login screen is not kept behind it
        // Space ticked the box earlier, so the choice has to be stored, and the password with it
        // in the fixture's secret entries.
        QVERIFY(w.services().storage()->getRememberMeEnabled());
        QCOMPARE(w.fixture().secrets.entries.value(StorageService::secretKey()), QStringLiteral("admin123"));
        QCOMPARE(w.text(QStringLiteral("syncFootnote")),
                 QStringLiteral("This only happens once after login to ensure \nyou can sell offline without interruption."));
        QVERIFY(w.snap(QStringLiteral("initial-sync")));

        // Allows twice as long as the step before, as the whole initial sync runs in between.
        QVERIFY(w.showing(QStringLiteral("dashboardScreen"), 30000));
        // Still one screen, so the sync screen was replaced as well and there is no way back to
        // it.
        QCOMPARE(w.depth(), 1);
        QVERIFY(log.contains(QStringLiteral("Screen: Initial Sync")));
        QVERIFY(log.contains(QStringLiteral("Screen: Dashboard")));
        QCOMPARE(w.text(QStringLiteral("businessName")), QStringLiteral("Brimtel Demo Store"));
        // The expected number comes from the local products and is not fixed, so it holds for
        // whatever stock the simulator delivers.
        QCOMPARE(w.property(QStringLiteral("inventoryCard"), "value").toString(),
                 QString::number(w.services().localProducts()->getProducts().size()));
        // Nothing has been sold in this test, so the total is zero and the sync card has nothing
        // waiting.
        QCOMPARE(w.property(QStringLiteral("totalSalesCard"), "value").toString(), QStringLiteral("₦ 0.00"));
        QCOMPARE(w.property(QStringLiteral("syncCard"), "value").toString(), QStringLiteral("0"));
        QCOMPARE(w.property(QStringLiteral("connectionCard"), "value").toString(), QStringLiteral("Online"));
        // "Close Register" only while a register is open.
        for (const char *action : {"posAction", "salesHistoryAction", "inventoryAction", "settingsAction",
                                   "customerDisplayAction"})
            QVERIFY2(w.shown(QString::fromLatin1(action)), action);
        // This test opens no register, so the action must be absent.
        QVERIFY(!w.shown(QStringLiteral("closeRegisterAction")));
        QVERIFY(w.snap(QStringLiteral("dashboard")));

        // A quick action reached from the keyboard is scrolled fully into view.
        QQuickItem *last = w.qml().item(QStringLiteral("customerDisplayAction"));
        // Sets the focus directly but gives Tab as the reason, so that the page sees it as coming
        // from the keyboard.
        last->forceActiveFocus(Qt::TabFocusReason);
        QQuickItem *page = w.qml().item(QStringLiteral("dashboardScreen"));
        // Turns the button's lower edge into the page's coordinates: a button 80 high at y 500
        // ends at 580, and the page must be at least that high. The check waits because scrolling
        // may take a moment.
        QTRY_VERIFY(last->mapToItem(page, QPointF(0, last->height())).y() <= page->height());
        QVERIFY(w.snap(QStringLiteral("dashboard-actions")));
    }

};

BRIMTEL_REGISTER_TEST(TestLoginScreen)
#include "tst_loginscreen.moc"
