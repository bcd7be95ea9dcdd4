/*
 * Starts the terminal against a simulated back office, loads the main QML window with the
 * terminal's services and operates it by object names, keys and clicks. A test calls
 * startTerminal(), may then change stored data or connectivity, calls showWindow() and waits with
 * showing() before it touches a screen. The helpers read the window through QML properties, so
 * they need the loaded root object in m_app. Results are checked on both sides: in what the window
 * shows and in the services behind it. cleanup() takes the window down before the services it
 * displays.
 */
#include "auth/authservice.h"
#include "notices/noticecenter.h"
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "settings/settingsservice.h"
#include "settings/storageservice.h"
#include "shell/imagecache.h"
#include "support/backofficesim.h"
#include "support/coro.h"
#include "support/logcapture.h"
#include "support/qmltesthelper.h"
#include "support/terminalfixture.h"
#include "sync/syncservice.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

using test::QmlTestHelper;
using test::TerminalFixture;

// The main window with the terminal's real services over the simulator: the home view
// following the login, the login screen driven with keys and clicks, the initial sync, the
// dashboard and the screens it opens. Screenshots of each screen go to BRIMTEL_SCREENSHOT_DIR.
class TestAppFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;
    // The window holds pointers into the terminal and to the image cache factory without owning
    // them, so both have to live longer than m_qml.
    std::unique_ptr<TerminalFixture> m_t;
    std::unique_ptr<QTemporaryDir> m_imageCache;
    std::unique_ptr<ImageCacheFactory> m_images;
    std::unique_ptr<QmlTestHelper> m_qml;
    // The window's root object, kept as a plain pointer and valid only as long as m_qml is. It is
    // null until showWindow() succeeds, and the helpers that use it don't check that.
    QObject *m_app = nullptr;

    // Passing loggedIn prepares the terminal so far that the window opens on the dashboard. With
    // fakeConnectivity the test decides through m_t->connectivity whether the terminal is online.
    bool startTerminal(bool loggedIn, bool fakeConnectivity = false)
    {
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = m_sim->baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
            .fakeConnectivity = fakeConnectivity,
        });
        if (!m_t->start())
            return false;
        // Without a wanted login the first half is already true and the second is not run;
        // otherwise the result is that of the login and its preparation.
        return !loggedIn || m_t->loginAndPrepare(BackOfficeSim::admin().username, BackOfficeSim::admin().password);
    }
    bool showWindow()
    {
        m_qml = std::make_unique<QmlTestHelper>();
        m_imageCache = std::make_unique<QTemporaryDir>();
        m_images = std::make_unique<ImageCacheFactory>(m_imageCache->path());
        // Has to be set before the QML is loaded, since the engine makes its network managers from
        // the factory. The engine does not take ownership of it.
        m_qml->engine().setNetworkAccessManagerFactory(m_images.get());
        // The services are given as an initial property, so the root's bindings can use them from
        // their first evaluation.
        m_app = m_qml->load(QUrl(QStringLiteral("qrc:/Brimtel/Main.qml")),
                            {{QStringLiteral("services"), QVariant::fromValue(&m_t->services())}});
        // Printed here because the caller's QVERIFY would only report that the window did not
        // open, without the QML error behind it.
        if (!m_app)
            qWarning() << m_qml->errors();
        return m_app != nullptr;
    }
    QObject *stack() const { return m_app->property("stack").value<QObject *>(); }
    int depth() const { return stack()->property("depth").toInt(); }
    // The stack is busy while a transition runs. Until it ends, two screens can be visible and
    // positions still change.
    bool settled() const
    {
        return QmlTestHelper::waitFor([this] { return !stack()->property("busy").toBool(); });
    }
    // The screen shown: the top of the stack, or the home view's screen.
    QString current() const
    {
        // The home view is one stack entry that holds another screen in its "item" property. The
        // login, initial sync and dashboard screens can thus change while the depth stays 1, and
        // the name has to be taken from the inner item. An empty name means that nothing is loaded
        // there at the moment.
        auto *top = stack()->property("currentItem").value<QQuickItem *>();
        if (top && top->objectName() == QLatin1String("homeView")) {
            auto *item = top->property("item").value<QQuickItem *>();
            return item ? item->objectName() : QString();
        }
        return top ? top->objectName() : QString();
    }
    // Waits for the name and for the end of the transition together. With the name alone, a click
    // sent right after could go to a screen that is still moving.
    bool showing(const QString &screen, int timeoutMs = 10000) const
    {
        return QmlTestHelper::waitFor([&] { return current() == screen && !stack()->property("busy").toBool(); },
                                      timeoutMs);
    }
    QString text(const QString &objectName) const
    {
        // A missing object gives a text with its name instead of an empty one, so a failed
        // comparison says which object was not found.
        QObject *o = m_qml->find(objectName);
        return o ? o->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
    }
    // Here a missing card gives an empty text, which is still different from the "0" of a card
    // without data.
    QString cardValue(const QString &card) const
    {
        QObject *o = m_qml->find(card);
        return o ? o->property("value").toString() : QString();
    }
    // Scrolls the screen that holds the item until the item is inside the window.
    QQuickItem *scrolledTo(const QString &objectName) const
    {
        // When the item isn't found, the loop has no parent to start from and null is returned, so
        // callers can put the call inside QVERIFY.
        QQuickItem *item = m_qml->item(objectName);
        for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
            // The class is tested by name because Qt has no public C++ header for it. inherits()
            // also accepts derived types such as list views.
            if (!p->inherits("QQuickFlickable"))
                continue;
            auto *content = p->property("contentItem").value<QQuickItem *>();
            // Measured against the content item and not the view, so the result doesn't depend on
            // how far the view is scrolled already.
            const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
            const qreal maxY = std::max(0.0, p->property("contentHeight").toReal() - p->height());
            // Puts the item's top at half the view's height, held within the scroll range. With a
            // content height of 1500 and a view of 600, maxY is 900: an item at 1000 gives 700,
            // one at 1400 gives 900 instead of 1100, one at 100 gives 0 instead of -200. Content
            // shorter than the view gives a maxY of 0.
            p->setProperty("contentY", std::min(maxY, std::max(0.0, y - p->height() / 2)));
            break;
        }
        m_qml->settle(50);
        return item;
    }
    NoticeCenter &notices() const { return *m_t->services().notices(); }
    bool shown(const QString &objectName) const { return QmlTestHelper::isShown(m_qml->item(objectName)); }
    // QVERIFY leaves only the function it stands in. A failed screenshot marks the test as failed,
    // but the test that called snap() runs on to its next line.
    void snap(const QString &name) { QVERIFY(!m_qml->screenshot(name).isEmpty()); }

private slots:
    // Only the simulator starts here. Terminal and window are left to the tests, which differ in
    // login, connectivity and the data stored before the window opens.
    void init()
    {
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY(m_sim->isRunning());
    }
    void cleanup()
    {
        // The window goes first, since its bindings read the services and its engine uses the
        // image factory. The terminal goes before the simulator that it talks to.
        m_qml.reset();
        m_app = nullptr;
        m_images.reset();
        m_t.reset();
        m_sim.reset();
    }

    void aFirstStartShowsTheLoginScreen()
    {
        // Created before the terminal and the window, so that the line logged when the first
        // screen opens is captured.
        LogCapture log;
        QVERIFY(startTerminal(false));
        QVERIFY(showWindow());
        QVERIFY(showing(QStringLiteral("loginScreen")));
        // The login screen is shown by the home view itself and not pushed on top of it.
        QCOMPARE(depth(), 1);
        QCOMPARE(text(QStringLiteral("loginTitle")), QStringLiteral("Welcome Back"));
        QCOMPARE(text(QStringLiteral("loginVersion")), QStringLiteral("v1.0.0 - Brimtel Desktop POS"));
        QCOMPARE(text(QStringLiteral("loginButton")), QStringLiteral("LOGIN TO ACCOUNT"));
        QVERIFY(!shown(QStringLiteral("loginError")));
        QVERIFY(log.contains(QStringLiteral("Screen: Login")));
        snap(QStringLiteral("login"));

        // Checks on pressing only, shown under the fields.
        QVERIFY(m_qml->click(QStringLiteral("loginButton")));
        QCOMPARE(m_qml->find(QStringLiteral("usernameField"))->property("errorText").toString(),
                 QStringLiteral("Please enter username"));
        QCOMPARE(m_qml->find(QStringLiteral("passwordField"))->property("errorText").toString(),
                 QStringLiteral("Please enter password"));
        snap(QStringLiteral("login-empty"));

        // A refused login shows the server's reason in the error box and keeps the form.
        QVERIFY(m_qml->typeText(QStringLiteral("usernameField"), QStringLiteral("cashier")));
        QVERIFY(m_qml->typeText(QStringLiteral("passwordField"), QStringLiteral("nope")));
        QVERIFY(m_qml->click(QStringLiteral("loginButton")));
        // The answer comes over the network, so the box is waited for. Below, only the start of
        // its text is compared, as the rest is the server's reason.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("loginError")), 10000);
        QVERIFY(m_qml->find(QStringLiteral("loginError"))->property("text").toString().startsWith(
            QStringLiteral("Login failed: ")));
        QCOMPARE(current(), QStringLiteral("loginScreen"));
        QCOMPARE(m_qml->find(QStringLiteral("usernameField"))->property("text").toString(), QStringLiteral("cashier"));
        snap(QStringLiteral("login-failed"));
    }

    void keyboardLoginLeadsThroughTheInitialSyncToTheDashboard()
    {
        LogCapture log;
        QVERIFY(startTerminal(false));
        QVERIFY(showWindow());
        QVERIFY(showing(QStringLiteral("loginScreen")));

        // Tab moves through the form to the button; Space ticks the box; Enter presses.
        QTRY_VERIFY(m_qml->item(QStringLiteral("usernameFieldInput"))->hasActiveFocus());
        // Keys are sent to the window and not to the field, so they arrive only where the focus
        // is. The password further down therefore also proves that Tab moved the focus.
        for (const QChar c : QStringLiteral("admin"))
            QTest::keyClick(m_qml->window(), c.toLatin1());
        m_qml->pressKey(Qt::Key_Tab);
        QVERIFY(m_qml->item(QStringLiteral("passwordFieldInput"))->hasActiveFocus());
        for (const QChar c : QStringLiteral("admin123"))
            QTest::keyClick(m_qml->window(), c.toLatin1());
        // Enter in a field does not log in.
        m_qml->pressKey(Qt::Key_Return);
        // Nothing can be waited for when nothing should happen, so the test gives a wrongly
        // started login some time before it looks at the state.
        QTest::qWait(200);
        QVERIFY(!m_t->services().auth()->isAuthenticated());
        m_qml->pressKey(Qt::Key_Tab);
        QVERIFY(m_qml->item(QStringLiteral("rememberMe"))->hasActiveFocus());
        m_qml->pressKey(Qt::Key_Space);
        QVERIFY(m_qml->find(QStringLiteral("rememberMe"))->property("checked").toBool());
        m_qml->pressKey(Qt::Key_Tab);
        QVERIFY(m_qml->item(QStringLiteral("loginButton"))->hasActiveFocus());

        // The login screen stays while the login stores its remember-me choice, although the
        // login state already changed; then the initial sync replaces it.
        bool loginStayedWhileAuthenticated = false;
        // The slot runs inside the signal, so current() is read at the very moment the login state
        // changes. A check after the key press could come too late to see the login screen still
        // there.
        connect(m_t->services().auth(), &AuthService::changed, this, [&] {
            if (m_t->services().auth()->isAuthenticated() && current() == QLatin1String("loginScreen"))
                loginStayedWhileAuthenticated = true;
        });
        m_qml->pressKey(Qt::Key_Return);
        QVERIFY(showing(QStringLiteral("initialSyncScreen"), 15000));
        QVERIFY(loginStayedWhileAuthenticated);
        QCOMPARE(depth(), 1); // the login screen is not kept behind it
        // The box ticked with Space has two effects: the flag in the storage, and the password in
        // the secret store under the storage service's key.
        QVERIFY(m_t->services().storage()->getRememberMeEnabled());
        QCOMPARE(m_t->secrets.entries.value(StorageService::secretKey()), QStringLiteral("admin123"));
        QCOMPARE(text(QStringLiteral("syncFootnote")),
                 QStringLiteral("This only happens once after login to ensure \nyou can sell offline without interruption."));
        snap(QStringLiteral("initial-sync"));

        // Allows longer than the other waits, since the whole initial sync has to finish before
        // the dashboard takes its place.
        QVERIFY(showing(QStringLiteral("dashboardScreen"), 30000));
        QCOMPARE(depth(), 1);
        QVERIFY(log.contains(QStringLiteral("Screen: Initial Sync")));
        QVERIFY(log.contains(QStringLiteral("Screen: Dashboard")));
        QCOMPARE(text(QStringLiteral("businessName")), QStringLiteral("Brimtel Demo Store"));
        // Compared with the number of products stored locally, not with a fixed number, so the
        // test doesn't depend on how many the simulator offers.
        QCOMPARE(cardValue(QStringLiteral("inventoryCard")),
                 QString::number(m_t->services().localProducts()->getProducts().size()));
        QCOMPARE(cardValue(QStringLiteral("totalSalesCard")), QStringLiteral("₦0.00"));
        QCOMPARE(cardValue(QStringLiteral("syncCard")), QStringLiteral("0"));
        QCOMPARE(cardValue(QStringLiteral("connectionCard")), QStringLiteral("Online"));
        // Only the actions whose screens exist.
        QVERIFY(shown(QStringLiteral("inventoryAction")));
        QVERIFY(shown(QStringLiteral("settingsAction")));
        QVERIFY(shown(QStringLiteral("customerDisplayAction")));
        // The three shown above are also the only children, so no hidden or extra action takes up
        // room in the row.
        QCOMPARE(m_qml->item(QStringLiteral("quickActions"))->childItems().size(), 3);
        snap(QStringLiteral("dashboard"));

        // A quick action reached from the keyboard is scrolled fully into view.
        QQuickItem *last = m_qml->item(QStringLiteral("customerDisplayAction"));
        // The focus is given with the reason that the Tab key would give, so the screen can treat
        // it as keyboard navigation and scroll.
        last->forceActiveFocus(Qt::TabFocusReason);
        QQuickItem *page = m_qml->item(QStringLiteral("dashboardScreen"));
        // The item's lower edge, in the page's coordinates, must not be below the page's own. It
        // is retried because the scrolling may take a moment.
        QTRY_VERIFY(last->mapToItem(page, QPointF(0, last->height())).y() <= page->height());
        snap(QStringLiteral("dashboard-actions"));
    }

    void dashboardCardsTakeTheirStateColours()
    {
        // The second argument replaces real connectivity, so that the test can go offline later
        // while the simulator keeps running.
        QVERIFY(startTerminal(true, true));
        QVERIFY(showWindow());
        QVERIFY(showing(QStringLiteral("dashboardScreen")));
        QObject *syncCard = m_qml->find(QStringLiteral("syncCard"));
        QObject *connection = m_qml->find(QStringLiteral("connectionCard"));
        QCOMPARE(syncCard->property("accent").value<QColor>(), QColor(0x16, 0xA3, 0x4A)); // green
        QCOMPARE(syncCard->property("iconName").toString(), QStringLiteral("cloud-done"));

        // An unsynced sale turns the card amber at once; going offline turns the connection red.
        Sale sale;
        sale.localId = QStringLiteral("pending-1");
        sale.finalTotal = 12450;
        sale.transactionDate = QDateTime::currentDateTime();
        // Offline first, then waiting until no sync is running, and only then the sale. In another
        // order a sync could upload the sale at once, and the card would go back to 0 before it is
        // read.
        m_t->connectivity->setReachable(false);
        QVERIFY(m_t->syncIdle());
        m_t->services().localSales()->saveSale(sale);
        QTRY_COMPARE(cardValue(QStringLiteral("syncCard")), QStringLiteral("1"));
        QCOMPARE(syncCard->property("accent").value<QColor>(), QColor(0xF5, 0x9E, 0x0B)); // amber
        QCOMPARE(syncCard->property("iconName").toString(), QStringLiteral("cloud-upload"));
        // The one sale is dated now, so the total and today's figure are the same 12,450.
        QCOMPARE(cardValue(QStringLiteral("totalSalesCard")), QStringLiteral("₦12,450.00"));
        QCOMPARE(cardValue(QStringLiteral("salesTodayCard")), QStringLiteral("₦12,450.00"));
        QCOMPARE(cardValue(QStringLiteral("connectionCard")), QStringLiteral("Offline"));
        QCOMPARE(connection->property("caption").toString(), QStringLiteral("Working Offline"));
        QCOMPARE(connection->property("accent").value<QColor>(), QColor(0xD6, 0x6A, 0x6A)); // red
        QCOMPARE(connection->property("iconName").toString(), QStringLiteral("cloud-off"));

        // Offline, "Sync Now" says so on red instead of claiming a sync.
        QVERIFY(m_qml->click(QStringLiteral("syncNowButton")));
        // The notice follows the click with some delay, hence the retry. Its kind is read
        // afterwards because it belongs to the same notice.
        QTRY_COMPARE(notices().text(), QStringLiteral("Sync failed: No internet connection."));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        snap(QStringLiteral("dashboard-offline-pending"));
    }

    void theHomeFollowsTheLoginState()
    {
        QVERIFY(startTerminal(true));
        QVERIFY(showWindow());
        QVERIFY(showing(QStringLiteral("dashboardScreen")));
        // A failed automatic refresh logs out: the home becomes the login screen.
        m_t->services().auth()->logout();
        // Nobody asked the navigator for a screen here: the change of login state alone has to
        // bring the login screen.
        QVERIFY(showing(QStringLiteral("loginScreen")));
        QCOMPARE(depth(), 1);
    }

    void dashboardLogoutLeavesNothingBehind()
    {
        QVERIFY(startTerminal(true));
        QVERIFY(showWindow());
        QVERIFY(showing(QStringLiteral("dashboardScreen")));
        QVERIFY(m_qml->click(QStringLiteral("settingsAction")));
        QVERIFY(showing(QStringLiteral("settingsScreen")));
        // Settings is a real entry on top of the home view, unlike the screens the home view
        // swaps. Going back must remove it, so that the logout after it ends at depth 1.
        QCOMPARE(depth(), 2);
        QVERIFY(m_qml->click(QStringLiteral("appBarBack")));
        QVERIFY(showing(QStringLiteral("dashboardScreen")));
        QVERIFY(m_qml->click(QStringLiteral("logoutButton")));
        QVERIFY(showing(QStringLiteral("loginScreen")));
        QCOMPARE(depth(), 1);
        QVERIFY(!m_t->services().auth()->isAuthenticated());
    }

    void resetCacheAsksFirst()
    {
        QVERIFY(startTerminal(true));
        QVERIFY(showWindow());
        QVERIFY(showing(QStringLiteral("dashboardScreen")));
        // The inventory must hold something at the start, or the "0" at the end would prove
        // nothing.
        QVERIFY(cardValue(QStringLiteral("inventoryCard")) != QLatin1String("0"));
        auto *dialog = m_qml->find(QStringLiteral("resetDialog"));

        QVERIFY(m_qml->click(QStringLiteral("resetCacheButton")));
        // A popup's "opened" turns true only when its opening transition is over, so the buttons
        // have stopped moving when they are clicked.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Reset Sales Cache?"));
        QCOMPARE(dialog->property("text").toString(),
                 QStringLiteral("This will delete all unsynced sales currently stored on this device. Use this only "
                                "if you want to clear data from other accounts."));
        snap(QStringLiteral("dashboard-reset"));
        QVERIFY(m_qml->click(QStringLiteral("resetDialogCancel")));
        // Closing is read from "visible", which stays true until the closing transition is over.
        // The button under the dialog can then be pressed again.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(cardValue(QStringLiteral("inventoryCard")) != QLatin1String("0"));

        QVERIFY(m_qml->click(QStringLiteral("resetCacheButton")));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(m_qml->click(QStringLiteral("resetDialogConfirm")));
        // Confirming clears the stored products as well as the sales, so the inventory card falls
        // to 0 too. Once that is seen, the sync card and the notice are compared without waiting.
        QTRY_COMPARE(cardValue(QStringLiteral("inventoryCard")), QStringLiteral("0"));
        QCOMPARE(cardValue(QStringLiteral("syncCard")), QStringLiteral("0"));
        QCOMPARE(notices().text(), QStringLiteral("Cache reset successfully"));
    }

    void inventoryShowsPicturesAndPlaceholders()
    {
        QVERIFY(startTerminal(true));
        const QList<Product> downloaded = m_t->services().localProducts()->getProducts();
        QVERIFY(!downloaded.isEmpty());
        // Three kinds of picture: one the server has, one it lacks, and none at all.
        QList<Product> products;
        // Takes the first product that has a picture: after one is added, the list is no longer
        // empty and the condition stays false.
        for (const Product &p : downloaded)
            if (p.image && products.isEmpty())
                products.append(p);
        QCOMPARE(products.size(), 1);
        Product missing = downloaded.at(1);
        missing.name = QStringLiteral("Missing Picture");
        // An address on the simulator itself, so the request reaches a running server and fails
        // for want of the file, not for want of a connection.
        missing.image = m_sim->baseUrl().toString() + QStringLiteral("/public/uploads/img/not-there.png");
        Product none = downloaded.at(2);
        none.name = QStringLiteral("No Picture");
        none.image.reset();
        none.currentStock = 3;
        products << missing << none;
        // Replaces the downloaded list with these three, which is why exactly 3 cards are
        // expected. It is done before the window opens, so the screen starts with them.
        m_t->services().localProducts()->saveProducts(products);

        QVERIFY(showWindow());
        QVERIFY(showing(QStringLiteral("dashboardScreen")));
        QVERIFY(m_qml->click(QStringLiteral("inventoryAction")));
        QVERIFY(showing(QStringLiteral("inventoryScreen")));
        QTRY_COMPARE(m_qml->findAll(QStringLiteral("productCard")).size(), 3);

        // Looks the card up by its shown name on each call, since a view may recreate its
        // delegates and a kept pointer could then be stale.
        auto cardNamed = [&](const QString &name) -> QObject * {
            for (QObject *card : m_qml->findAll(QStringLiteral("productCard")))
                if (card->property("name").toString() == name)
                    return card;
            return nullptr;
        };
        // A missing card or picture gives -1, which is none of the awaited states, so the retrying
        // comparison just goes on until the card exists.
        auto pictureStatus = [&](const QString &name) {
            QObject *card = cardNamed(name);
            auto *image = card ? card->property("picture").value<QObject *>() : nullptr;
            return image ? image->property("status").toInt() : -1;
        };
        // Image.Ready is 1, Image.Error is 3.
        QTRY_COMPARE_WITH_TIMEOUT(pictureStatus(products.first().name), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pictureStatus(QStringLiteral("Missing Picture")), 3, 10000);
        QCOMPARE(cardNamed(QStringLiteral("No Picture"))->property("stockText").toString(), QStringLiteral("3"));
        // The stock of 3 set above is low enough for the warning.
        QVERIFY(cardNamed(QStringLiteral("No Picture"))->property("lowStock").toBool());
        // The picture was kept on disk for the next time.
        QVERIFY(!QDir(m_imageCache->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        snap(QStringLiteral("inventory"));

        // Search on every keystroke.
        QVERIFY(m_qml->typeText(QStringLiteral("searchField"), QStringLiteral("PICTURE")));
        // Two of the three names contain "Picture", and they are found although the search is
        // typed in capitals.
        QTRY_COMPARE(m_qml->findAll(QStringLiteral("productCard")).size(), 2);
        QVERIFY(m_qml->typeText(QStringLiteral("searchField"), QStringLiteral("zzz")));
        QTRY_VERIFY(shown(QStringLiteral("inventoryEmpty")));
        QCOMPARE(m_qml->find(QStringLiteral("inventoryEmpty"))->property("text").toString(),
                 QStringLiteral("No products found"));
        // The download button belongs to an inventory without products. A search without a match
        // shows the same box with another text and no button.
        QVERIFY(!shown(QStringLiteral("inventoryEmptyAction")));
        snap(QStringLiteral("inventory-no-match"));
    }

    void inventoryRefreshSyncsOnce()
    {
        QVERIFY(startTerminal(true));
        QVERIFY(showWindow());
        QVERIFY(showing(QStringLiteral("dashboardScreen")));
        QVERIFY(m_qml->click(QStringLiteral("inventoryAction")));
        QVERIFY(showing(QStringLiteral("inventoryScreen")));
        // Added only after the login and its download are done, so it slows down just the refresh.
        // Without the delay the sync could be over before the disabled button was seen.
        m_sim->injectFault(BackOfficeSim::Fault::delay(QStringLiteral("/connector/api/product"), 600));
        auto *refresh = m_qml->item(QStringLiteral("refreshButton"));
        QVERIFY(m_qml->click(refresh));
        QTRY_VERIFY(!refresh->isEnabled()); // busy: it cannot be pressed again
        // The button is enabled again when the sync has ended, so this also marks the moment at
        // which the notice can be compared.
        QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled(), 30000);
        QCOMPARE(notices().text(), QStringLiteral("Inventory synced successfully"));
    }

    void emptyInventoryOffersADownload()
    {
        QVERIFY(startTerminal(true));
        // Empties the product list after the login has filled it, and before the window reads it.
        m_t->services().localProducts()->saveProducts({});
        QVERIFY(showWindow());
        QVERIFY(showing(QStringLiteral("dashboardScreen")));
        QVERIFY(m_qml->click(QStringLiteral("inventoryAction")));
        QVERIFY(showing(QStringLiteral("inventoryScreen")));
        QVERIFY(shown(QStringLiteral("inventoryEmpty")));
        QCOMPARE(m_qml->find(QStringLiteral("inventoryEmpty"))->property("text").toString(),
                 QStringLiteral("No products in inventory"));
        snap(QStringLiteral("inventory-empty"));
        QVERIFY(m_qml->click(QStringLiteral("inventoryEmptyAction")));
        // The click starts a real download from the simulator, and the cards must appear on the
        // open screen without leaving it.
        QTRY_VERIFY_WITH_TIMEOUT(m_qml->findAll(QStringLiteral("productCard")).size() > 0, 30000);
    }

    void settingsSaveAndSwitch()
    {
        QVERIFY(startTerminal(true));
        QVERIFY(showWindow());
        QVERIFY(showing(QStringLiteral("dashboardScreen")));
        QVERIFY(m_qml->click(QStringLiteral("settingsAction")));
        QVERIFY(showing(QStringLiteral("settingsScreen")));
        SettingsService &settings = *m_t->services().settings();
        QVERIFY(shown(QStringLiteral("locationField")));
        QVERIFY(!shown(QStringLiteral("noLocations")));
        QCOMPARE(text(QStringLiteral("syncIntervalText")), QStringLiteral("Sync Interval: 60s"));
        snap(QStringLiteral("settings"));
        QVERIFY(scrolledTo(QStringLiteral("syncIntervalSlider")));
        snap(QStringLiteral("settings-lower"));

        // The printer switch writes at once.
        QVERIFY(m_qml->click(scrolledTo(QStringLiteral("thermalPrinterSwitchSwitch"))));
        QVERIFY(!settings.useThermalPrinter());

        // The form waits for Save.
        auto *name = scrolledTo(QStringLiteral("businessNameFieldInput"));
        // The field holds the stored name at first. It is emptied so that the typed text becomes
        // the whole name.
        name->setProperty("text", QString());
        QVERIFY(m_qml->typeText(QStringLiteral("businessNameField"), QStringLiteral("Ada Stores")));
        // The typed name is in the form but not yet in the service, which still answers with the
        // default until the button is clicked.
        QCOMPARE(settings.businessName(), QStringLiteral("BRIMTEL"));
        QVERIFY(m_qml->click(QStringLiteral("saveButton")));
        QCOMPARE(settings.businessName(), QStringLiteral("Ada Stores"));
        QCOMPARE(notices().text(), QStringLiteral("Settings saved successfully"));

        // Logout leaves only the login screen.
        QVERIFY(m_qml->click(QStringLiteral("settingsLogoutButton")));
        QVERIFY(showing(QStringLiteral("loginScreen")));
        // The settings screen was on top of the home view when the button was pressed, so a depth
        // of 1 shows that logging out removed it and not merely changed the home view below.
        QCOMPARE(depth(), 1);
    }
};

// These tests need a graphical application and an event loop for the window; QTEST_MAIN sets up
// both and calls init() and cleanup() around each test.
QTEST_MAIN(TestAppFlow)
#include "tst_appflow.moc"
