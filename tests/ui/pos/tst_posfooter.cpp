/*
 * Drives the real footer in a window against a simulated back office and checks what presses and
 * keys leave behind: stored sales, box records, cart contents, navigation requests, print calls
 * and notices. One simulator lasts for the whole run, while a test that needs a terminal calls
 * startAs() for a fresh one with its window, and cleanup() takes both down. The small accessors
 * read through that terminal and window, so they work only after startAs() has returned true.
 * Storing and dialogs finish asynchronously, so tests wait with the QTRY_ macros for a first
 * visible sign and then compare the rest directly.
 */
#include "notices/noticecenter.h"
#include "pos/footer/footerviewmodel.h"
#include "pos/footer/quotationviewmodel.h"
#include "pos/footer/savedquotationsviewmodel.h"
#include "core/receipts/pdfprobe.h"
#include "sales/localsalesservice.h"
#include "shell/appservices.h"
#include "shell/navigator.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/backofficesim.h"
#include "support/filesizelimit.h"
#include "support/qmltesthelper.h"
#include "support/terminalfixture.h"

#include <QSignalSpy>
#include <QtTest>

using test::QmlTestHelper;
using test::TerminalFixture;

// Qt Test keeps column values in QVariant, so the type has to be declared before
// creditSaleRefusals_data() can use it for the limit and the balance.
Q_DECLARE_METATYPE(std::optional<double>)

// The selling screen's footer on its own: a window holding only the footer over the real cart,
// the terminal logged in to the simulator. Buttons by permission and cart, the quick sales,
// suspend and recall, the quotation, and the function keys.
class TestPosFooter : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;
    // Members are destroyed in reverse order of declaration, so the window goes before the
    // terminal and the terminal before the simulator it talks to. Keep this order.
    std::unique_ptr<TerminalFixture> m_t;
    std::unique_ptr<QmlTestHelper> m_qml;

    AppServices &services() const { return m_t->services(); }
    CartProvider &cart() const { return *services().cart(); }
    NoticeCenter &notices() const { return *services().notices(); }
    // Looked up on each call instead of being held, because every startAs() brings a new terminal
    // with its own services.
    Box &suspended() const { return services().store()->box(BoxNames::suspendedSales); }
    // This is the view model the loaded footer itself exposes, so calling a method here and
    // clicking a button act on the same state.
    FooterViewModel *vm() const { return m_qml->root()->property("viewModel").value<FooterViewModel *>(); }
    QuotationViewModel *quotationVm() const
    {
        return m_qml->root()->property("quotationViewModel").value<QuotationViewModel *>();
    }

    // Builds the terminal, logs in, then loads the footer, in that order, because the footer is
    // handed the services of a terminal that is ready. Call it inside QVERIFY: after a false
    // return there may be no window, and the helpers dereference it. The width decides between the
    // short and the long button labels.
    bool startAs(const BackOfficeSim::Credentials &user, int windowWidth = 1366)
    {
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = m_sim->baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
        });
        if (!m_t->start() || !m_t->loginAndPrepare(user.username, user.password))
            return false;
        // These are the route names that the footer's navigation requests carry in the tests
        // below.
        services().navigator()->setRoutes({QStringLiteral("checkout"), QStringLiteral("suspendedSales"),
                                            QStringLiteral("salesHistory")});
        m_qml = std::make_unique<QmlTestHelper>();
        // The parent can still be null while the bindings are first evaluated, hence the fallbacks
        // to 0. Once placed, the footer fills the width and sits at the bottom of the 400 pixel
        // high window.
        const QObject *footer = m_qml->createFromData(
            "import QtQuick\nimport Brimtel\nPosFooter { width: parent ? parent.width : 0; y: parent ? parent.height - height : 0 }\n",
            {{QStringLiteral("services"), QVariant::fromValue(&services())}}, QSize(windowWidth, 400));
        if (!footer)
            qWarning() << m_qml->errors();
        return footer != nullptr;
    }
    // The price reaches the product as text with two decimals, so 420 becomes "420.00". Calls with
    // different ids give separate cart lines, which suspendAndRecall() relies on for its cart of
    // two.
    void fillCart(double price = 420, qint64 id = 7)
    {
        Product p;
        p.id = id;
        p.name = QStringLiteral("Rice 5kg");
        p.sellPrice = QString::number(price, 'f', 2);
        cart().addToCart(p);
    }
    // Id 42 keeps this customer apart from the walk-in customer, whose id is 1. The group defaults
    // to 2 so that it differs from the group 5 that creditSaleRefusals() sets on the cart.
    static Contact customer(std::optional<double> limit, std::optional<double> due, std::optional<qint64> group = 2)
    {
        Contact c;
        c.id = 42;
        c.name = QStringLiteral("Ada Obi");
        c.sellingPriceGroupId = group;
        c.creditLimit = limit;
        c.totalDue = due;
        return c;
    }
    QList<Sale> storedSales() const { return services().localSales()->getAllSales(); }
    // The item is dereferenced directly, so the name must belong to an item in the loaded window.
    // The same holds for shown().
    bool enabled(const char *name) const { return m_qml->item(QString::fromLatin1(name))->isEnabled(); }
    bool shown(const char *name) const { return QmlTestHelper::isShown(m_qml->item(QString::fromLatin1(name))); }
    // A popup is a QObject but not a visual item, so it is looked up with find() and asked through
    // its property. A dialog that isn't found reads as closed.
    bool dialogOpen(const char *name) const
    {
        QObject *d = m_qml->find(QString::fromLatin1(name));
        return d && d->property("visible").toBool();
    }

private slots:
    // Runs once, before the first test. The shop is read from the simulator, given one more user
    // and loaded back, so the login "viewer" is there for every later startAs().
    void initTestCase()
    {
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY(m_sim->isRunning());
        // A user who may only look at past sales.
        BackOfficeSim::Json shop = m_sim->adminCall("GET", QStringLiteral("/__admin/shop"));
        // Starting from a copy of the first user fills in the fields that are not set below. The
        // id and username are changed so that the new entry is a separate user.
        BackOfficeSim::Json viewer = shop["users"][0];
        viewer["id"] = 901;
        viewer["username"] = "viewer";
        viewer["password"] = "viewer123";
        // The admin flag is cleared along with the shorter permission list, so that the single
        // permission is what this user has to go by.
        viewer["is_admin"] = false;
        viewer["allow_login"] = 1;
        viewer["all_permissions"] = BackOfficeSim::Json::array({"sell.view"});
        shop["users"].push_back(viewer);
        m_sim->loadShop(shop);
    }
    // Qt Test calls this after every test function and every data row, also when a check failed
    // and returned early. The window goes first because its QML still refers to the terminal's
    // services.
    void cleanup()
    {
        m_qml.reset();
        m_t.reset();
    }

    // Each row names a login with the buttons it must see and those it must not. The lists for
    // cashier and viewer are cut down from the full one, so a new button added there is expected
    // for the admin and the cashier and hidden from the viewer.
    void buttonsFollowPermissions_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("shownButtons");
        QTest::addColumn<QStringList>("hiddenButtons");
        const QStringList all{"draftButton", "quotationButton", "suspendButton", "creditButton", "cardButton",
                              "footerSeparator", "multiplePayButton", "directCashButton", "clearButton", "historyButton"};
        QTest::newRow("admin") << "admin" << "admin123" << all << QStringList();
        QStringList cashier = all;
        cashier.removeAll(QStringLiteral("quotationButton"));
        QTest::newRow("cashier") << "cashier" << "cashier123" << cashier << QStringList{"quotationButton"};
        // Of the ten names, clear and history are taken out, which leaves eight that must be
        // hidden for a user with only sell.view.
        QStringList viewerHidden = all;
        viewerHidden.removeAll(QStringLiteral("clearButton"));
        viewerHidden.removeAll(QStringLiteral("historyButton"));
        QTest::newRow("sell.view only") << "viewer" << "viewer123" << QStringList{"clearButton", "historyButton", "footerTotal"}
                                        << viewerHidden;
    }
    void buttonsFollowPermissions()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QStringList, shownButtons);
        QFETCH(QStringList, hiddenButtons);
        QVERIFY(startAs({user, password}));
        // The name is passed as the failure message, since the line number alone would not tell
        // which button of the loop was wrong.
        for (const QString &name : shownButtons)
            QVERIFY2(QmlTestHelper::isShown(m_qml->item(name)), qPrintable(name));
        for (const QString &name : hiddenButtons)
            QVERIFY2(!QmlTestHelper::isShown(m_qml->item(name)), qPrintable(name));
        // Nothing has been added to the cart, so the total reads zero for each of the three
        // logins.
        QCOMPARE(m_qml->find(QStringLiteral("footerTotal"))->property("text").toString(), QStringLiteral("₦ 0.00"));
    }

    // Goes through an empty cart, then a filled one, then Clear. Two kinds of button are told
    // apart: five that are disabled and faded without a cart, and the two payment buttons that can
    // be pressed but must lead nowhere.
    void emptyCartFadesAndClearStillResets()
    {
        QVERIFY(startAs(BackOfficeSim::admin()));
        QSignalSpy nav(services().navigator(), &Navigator::navigationRequested);
        for (const char *name : {"draftButton", "quotationButton", "suspendButton", "creditButton", "cardButton"}) {
            QVERIFY2(!enabled(name), name);
            QCOMPARE(m_qml->item(QString::fromLatin1(name))->opacity(), 0.3);
        }
        QVERIFY(enabled("directCashButton"));
        QVERIFY(m_qml->click(QStringLiteral("directCashButton")));
        QVERIFY(m_qml->click(QStringLiteral("multiplePayButton")));
        // Both presses were delivered, so a count of 0 shows that the empty cart stopped them and
        // not a missed click.
        QCOMPARE(nav.count(), 0);

        // A customer and a discount are set without any line in the cart. Clear has to reset these
        // too: back to the walk-in customer with id 1 and a discount of 0.
        cart().selectCustomer(customer(std::nullopt, std::nullopt), {});
        cart().setDiscount(QStringLiteral("fixed"), 10);
        QVERIFY(m_qml->click(QStringLiteral("clearButton")));
        QCOMPARE(cart().selectedCustomer().id, 1);
        QCOMPARE(cart().discountAmount(), 0.0);

        fillCart();
        for (const char *name : {"draftButton", "quotationButton", "suspendButton", "creditButton", "cardButton"}) {
            QVERIFY2(enabled(name), name);
            QCOMPARE(m_qml->item(QString::fromLatin1(name))->opacity(), 1.0);
        }
        QCOMPARE(m_qml->find(QStringLiteral("footerTotal"))->property("text").toString(), QStringLiteral("₦ 420.00"));
        // "Clear" empties at once, without asking.
        QVERIFY(m_qml->click(QStringLiteral("clearButton")));
        QVERIFY(cart().isEmpty());
        // Screenshots are only checked for having content; no picture is compared.
        QVERIFY(m_qml->screenshot(QStringLiteral("footer-wide")).size() > 0);
    }

    // Four presses give four recorded requests in the same order. Direct cash, multiple pay and
    // card all go to the checkout and differ only in the properties they send along; history goes
    // to its own route.
    void checkoutIsOpenedThreeWays()
    {
        QVERIFY(startAs(BackOfficeSim::admin()));
        fillCart();
        QSignalSpy nav(services().navigator(), &Navigator::navigationRequested);
        QVERIFY(m_qml->click(QStringLiteral("directCashButton")));
        QVERIFY(m_qml->click(QStringLiteral("multiplePayButton")));
        QVERIFY(m_qml->click(QStringLiteral("cardButton")));
        QVERIFY(m_qml->click(QStringLiteral("historyButton")));
        QCOMPARE(nav.count(), 4);
        // Each recorded signal holds the route name as argument 0 and the properties for the
        // screen as argument 1.
        auto request = [&](int i) { return nav.at(i).at(1).toMap(); };
        QCOMPARE(nav.at(0).at(0).toString(), QStringLiteral("checkout"));
        QCOMPARE(request(0).value(QStringLiteral("initialMethod")).toString(), QStringLiteral("cash"));
        QCOMPARE(request(0).value(QStringLiteral("multiplePayments")).toBool(), false);
        QCOMPARE(request(1).value(QStringLiteral("multiplePayments")).toBool(), true);
        QCOMPARE(request(2).value(QStringLiteral("initialMethod")).toString(), QStringLiteral("card"));
        QCOMPARE(nav.at(3).at(0).toString(), QStringLiteral("salesHistory"));
    }

    // Pins both sides of the width limit: 1099 shows the short labels and 1100 the long ones.
    void compactUnder1100()
    {
        QVERIFY(startAs(BackOfficeSim::admin(), 1099));
        QCOMPARE(m_qml->find(QStringLiteral("draftButton"))->property("text").toString(), QStringLiteral("Draft"));
        QCOMPARE(m_qml->find(QStringLiteral("creditButton"))->property("text").toString(), QStringLiteral("Credit"));
        QCOMPARE(m_qml->find(QStringLiteral("cardButton"))->property("text").toString(), QStringLiteral("Card"));
        QCOMPARE(m_qml->find(QStringLiteral("multiplePayButton"))->property("text").toString(), QStringLiteral("Multi"));
        QCOMPARE(m_qml->find(QStringLiteral("directCashButton"))->property("text").toString(), QStringLiteral("Cash"));
        QCOMPARE(m_qml->find(QStringLiteral("historyButton"))->property("text").toString(), QStringLiteral("History"));
        QVERIFY(m_qml->screenshot(QStringLiteral("footer-compact")).size() > 0);
        // The same window is resized instead of starting again, so the labels must follow a change
        // of width while the footer is shown. The new size arrives through events, hence the wait
        // on the first label.
        m_qml->window()->resize(1100, 400);
        QTRY_COMPARE(m_qml->find(QStringLiteral("draftButton"))->property("text").toString(), QStringLiteral("Save Draft"));
        QCOMPARE(m_qml->find(QStringLiteral("historyButton"))->property("text").toString(), QStringLiteral("Recent Sales"));
    }

    // An empty notice means that the sale must go through; any other text is the exact refusal
    // expected.
    void creditSaleRefusals_data()
    {
        QTest::addColumn<bool>("walkIn");
        QTest::addColumn<std::optional<double>>("limit");
        QTest::addColumn<std::optional<double>>("due");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("notice");
        // The limit and balance stay empty because the test selects no customer at all for this
        // row.
        QTest::newRow("walk-in")
            << true << std::optional<double>() << std::optional<double>() << 250.0
            << "Error: Credit sales are not allowed for Walk-in Customer. Please select a registered customer.";
        // 300 already owed plus 250 makes 550, above the limit of 500. The next row's 200 makes
        // exactly 500, which is still allowed.
        QTest::newRow("over the limit") << false << std::optional<double>(500) << std::optional<double>(300) << 250.0
                                        << "Error: Customer credit limit exceeded! Limit: ₦ 500.00, Current Balance: ₦ 300.00";
        QTest::newRow("within the limit") << false << std::optional<double>(500) << std::optional<double>(300) << 200.0 << "";
        // A limit of 0 counts as no limit: a balance of 900000 does not stop the sale.
        QTest::newRow("no limit") << false << std::optional<double>(0) << std::optional<double>(900000) << 200.0 << "";
    }
    // Runs one credit sale per row and splits after the press. A refusal must leave no sale stored
    // and the cart as it was; an accepted sale is stored and empties the cart.
    void creditSaleRefusals()
    {
        QFETCH(bool, walkIn);
        QFETCH(std::optional<double>, limit);
        QFETCH(std::optional<double>, due);
        QFETCH(double, price);
        QFETCH(QString, notice);
        QVERIFY(startAs(BackOfficeSim::admin()));
        fillCart(price);
        if (!walkIn)
            cart().selectCustomer(customer(limit, due), {});
        // Another group in the cart panel: the sale still carries the customer's own.
        cart().setPriceGroup(5, {});
        QVERIFY(m_qml->click(QStringLiteral("creditButton")));
        // A refusal is checked right after the click, without waiting. The walk-in notice stays
        // for 4000 ms and the longer one about the limit for 5000 ms.
        if (!notice.isEmpty()) {
            QCOMPARE(notices().text(), notice);
            QCOMPARE(notices().kind(), NoticeCenter::Red);
            QCOMPARE(notices().durationMs(), walkIn ? 4000 : 5000);
            QVERIFY(storedSales().isEmpty());
            QVERIFY(!cart().isEmpty());
            return;
        }
        QTRY_COMPARE(storedSales().size(), 1);
        const Sale sale = storedSales().first();
        QCOMPARE(sale.status, QStringLiteral("final"));
        // Nothing is paid on a credit sale, so it is final but due and carries no payments at all.
        QCOMPARE(sale.paymentStatus, QStringLiteral("due"));
        QVERIFY(sale.payments.isEmpty());
        // The customer's group 2 must win over the 5 set on the cart just before the press.
        QCOMPARE(sale.sellingPriceGroupId, std::optional<qint64>(2));
        QVERIFY(cart().isEmpty());
        QCOMPARE(notices().text(), QStringLiteral("Credit Sale logged successfully!"));
        QCOMPARE(notices().kind(), NoticeCenter::Green);
    }

    // Calls saveDraft() twice and then presses the button, all before waiting for the cart to
    // empty. Only then are the sales counted, so a second store would show up as a second sale.
    void draftForTheWalkInCustomerOnce()
    {
        QVERIFY(startAs(BackOfficeSim::cashier()));
        fillCart();
        // The second press comes while the first is stored; it must not store the cart again.
        vm()->saveDraft();
        vm()->saveDraft();
        QVERIFY(m_qml->click(QStringLiteral("draftButton")));
        QTRY_VERIFY(cart().isEmpty());
        QCOMPARE(storedSales().size(), 1);
        const Sale sale = storedSales().first();
        QCOMPARE(sale.status, QStringLiteral("draft"));
        QCOMPARE(sale.paymentStatus, QStringLiteral("due"));
        // No customer was selected, so the draft is stored under the walk-in customer's id 1.
        QCOMPARE(sale.contactId, std::optional<qint64>(1));
        QCOMPARE(notices().text(), QStringLiteral("Draft saved locally!"));
        QCOMPARE(notices().kind(), NoticeCenter::Blue);
        // The busy state must end once the draft is stored, or the footer would go on turning away
        // further sales.
        QVERIFY(!vm()->busy());
    }

    // A draft that can't be written must lose nothing: the cart keeps its line, no sale is stored
    // and the footer is free for another try.
    void aQuickSaleThatCannotBeStoredKeepsTheCart()
    {
        QVERIFY(startAs(BackOfficeSim::admin()));
        fillCart();
        {
            // Limits file size to 1 so that the store's write fails. The check that it is set
            // matters, as the draft would otherwise be saved normally. The braces end the object's
            // life before the results are read.
            FileSizeLimit full(1);
            QVERIFY(full.isSet());
            vm()->saveDraft();
        }
        QTRY_VERIFY(notices().text().startsWith(QStringLiteral("Error: ")));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QVERIFY(storedSales().isEmpty());
        QCOMPARE(cart().items().size(), 1);
        QVERIFY(!vm()->busy());
    }

    // Suspending two carts: the dialog's list shows the latest first; recall takes it out of the
    // box and puts it in the cart.
    void suspendAndRecall()
    {
        QVERIFY(startAs(BackOfficeSim::admin()));
        fillCart(100, 7);
        QVERIFY(m_qml->click(QStringLiteral("suspendButton")));
        QTRY_VERIFY(dialogOpen("suspendDialog"));
        // The dialog reports visible before its button can be relied on, so the button is waited
        // for separately before the click.
        QTRY_VERIFY(shown("suspendDialogConfirm"));
        QVERIFY(m_qml->screenshot(QStringLiteral("suspend-confirmation")).size() > 0);
        QVERIFY(m_qml->click(QStringLiteral("suspendDialogConfirm")));
        QTRY_VERIFY(cart().isEmpty());
        QCOMPARE(notices().text(), QStringLiteral("Sale suspended successfully"));
        // Ids 8 and 9 make two lines, 300 each, so this cart totals 600 and is easy to tell from
        // the first one of 100.
        fillCart(300, 8);
        fillCart(300, 9);
        // suspend() stores straight away, while the button used above goes through the
        // confirmation first.
        vm()->suspend();
        QTRY_COMPARE(suspended().length(), 2);

        // The list of suspended sales is a dialog of its own, so it gets a second window over the
        // same services. A popup can't be the root item, hence the host item that reaches it
        // through an alias.
        QmlTestHelper dialogs;
        QObject *host = dialogs.createFromData(
            "import QtQuick\nimport Brimtel\nItem { id: host; property AppServices services; property alias dialog: d\n"
            "SuspendedSalesDialog { id: d; services: host.services } }\n",
            {{QStringLiteral("services"), QVariant::fromValue(&services())}}, QSize(1024, 700));
        QVERIFY2(host, qPrintable(dialogs.errors().join(u'\n')));
        QObject *dialog = host->property("dialog").value<QObject *>();
        QMetaObject::invokeMethod(dialog, "open");
        QObject *listing = dialog->property("viewModel").value<QObject *>();
        QTRY_COMPARE(listing->property("sales").toList().size(), 2);
        const QVariantList listed = listing->property("sales").toList();
        // Only the last two words of the subtitle are compared, so whatever stands before the
        // count is left out of the check.
        QCOMPARE(listed.at(0).toMap().value(QStringLiteral("subtitle")).toString().section(u' ', -2),
                 QStringLiteral("2 items"));
        QCOMPARE(listed.at(0).toMap().value(QStringLiteral("totalText")).toString(), QStringLiteral("₦ 600.00"));
        QVERIFY(listed.at(0).toMap().value(QStringLiteral("title")).toString().startsWith(QStringLiteral("Sale #")));
        // "Sale #" takes 6 characters, which leaves 8 for the identifier after it.
        QCOMPARE(listed.at(0).toMap().value(QStringLiteral("title")).toString().size(), 14);
        QVERIFY(dialogs.screenshot(QStringLiteral("suspended-sales")).size() > 0);

        fillCart(50, 11); // discarded by the recall
        QVERIFY(dialogs.click(QStringLiteral("suspendedSale0")));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(suspended().length(), 1);
        // The recall replaces the cart. Had it added to it, there would be three lines and a total
        // of 650 with the 50 from above.
        QCOMPARE(cart().items().size(), 2);
        QCOMPARE(cart().total(), 600.0);

        // A record added while the dialog is open shows at once; the last one gone, the list
        // gives way to its empty text.
        QMetaObject::invokeMethod(dialog, "open");
        // Puts the recalled cart back beside the one of 100 that was never recalled, so the open
        // list must grow from one entry to two by itself.
        vm()->suspend();
        QTRY_COMPARE(dialog->property("viewModel").value<QObject *>()->property("sales").toList().size(), 2);
        suspended().clear();
        QTRY_VERIFY(QmlTestHelper::isShown(dialogs.item(QStringLiteral("suspendedSalesEmpty"))));
        QCOMPARE(dialogs.find(QStringLiteral("suspendedSalesEmpty"))->property("text").toString(),
                 QStringLiteral("No suspended sales found"));
    }

    // The counterpart of the failed draft for suspending. The success notice must not appear, and
    // the box must be as empty as before.
    void aFailedSuspendKeepsTheCartAndSaysSo()
    {
        QVERIFY(startAs(BackOfficeSim::admin()));
        fillCart();
        {
            FileSizeLimit full(1);
            QVERIFY(full.isSet());
            vm()->suspend();
        }
        QTRY_VERIFY(notices().text().startsWith(QStringLiteral("Error: ")));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QVERIFY(!notices().text().contains(QStringLiteral("suspended successfully")));
        QCOMPARE(suspended().length(), 0);
        QCOMPARE(cart().items().size(), 1);
    }

    // Follows a quotation from the refusal on an empty cart through note, expiry picker and saving
    // to a print that fails.
    void quotationSavedAndPrinted()
    {
        QVERIFY(startAs(BackOfficeSim::admin()));
        QVERIFY(!m_qml->item(QStringLiteral("quotationButton"))->isEnabled());
        // Calls the view model directly, as the disabled button can't be pressed. The method has
        // its own check of the cart and answers with a notice.
        vm()->openQuotation();
        QCOMPARE(notices().text(), QStringLiteral("Cart is empty"));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QVERIFY(!dialogOpen("quotationDialog"));

        fillCart();
        QVERIFY(m_qml->click(QStringLiteral("quotationButton")));
        QTRY_VERIFY(dialogOpen("quotationDialog"));
        QCOMPARE(quotationVm()->expiryText(), QStringLiteral("No expiry set"));
        QVERIFY(m_qml->typeText(QStringLiteral("quotationNote"), QStringLiteral("Valid while stock lasts")));
        QVERIFY(m_qml->screenshot(QStringLiteral("quotation")).size() > 0);
        QVERIFY(m_qml->click(QStringLiteral("expiryRow")));
        QTRY_VERIFY(dialogOpen("expiryPicker"));
        QVERIFY(m_qml->screenshot(QStringLiteral("quotation-expiry-picker")).size() > 0);
        QVERIFY(m_qml->click(QStringLiteral("expiryCancel")));
        QTRY_VERIFY(!dialogOpen("expiryPicker"));
        // Leaving the picker with Cancel must not set the day it was showing.
        QCOMPARE(quotationVm()->expiryText(), QStringLiteral("No expiry set"));

        QVERIFY(m_qml->click(QStringLiteral("saveQuotation")));
        QTRY_VERIFY(dialogOpen("printQuotationPrompt"));
        // The prompt appears while the first dialog may still be closing, so each is waited for on
        // its own.
        QTRY_VERIFY(!dialogOpen("quotationDialog"));
        QVERIFY(cart().isEmpty());
        QCOMPARE(notices().text(), QStringLiteral("✓ Quotation saved successfully!"));
        const QList<Quotation> stored = services().store()->box(BoxNames::quotations).values<Quotation>();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().quotationNote, std::optional<QString>(QStringLiteral("Valid while stock lasts")));
        QVERIFY(!stored.first().expiryDate);
        QCOMPARE(stored.first().finalTotal, 420.0);
        QVERIFY(m_qml->screenshot(QStringLiteral("print-quotation-prompt")).size() > 0);

        // Set before the prompt is confirmed so that this print fails. The call is still recorded,
        // which lets the job name be checked further down.
        m_t->print.failWith = QStringLiteral("printer jammed");
        QTRY_VERIFY(shown("printQuotationPromptConfirm"));
        QVERIFY(m_qml->click(QStringLiteral("printQuotationPromptConfirm")));
        QTRY_COMPARE(notices().text(), QStringLiteral("Print failed: printer jammed"));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QCOMPARE(m_t->print.calls.size(), 1);
        QVERIFY(m_t->print.calls.first().jobName.startsWith(QStringLiteral("Quotation_")));
    }

    // Saved quotations are listed newest first, loaded into the cart, turned into a sale through
    // the checkout, and printed as quotations with their note.
    void savedQuotationsGoSomewhere()
    {
        QVERIFY(startAs(BackOfficeSim::admin()));
        services().navigator()->setRoutes({QStringLiteral("checkout"), QStringLiteral("savedQuotations")});
        Box &box = services().store()->box(BoxNames::quotations);
        Quotation older;
        older.localId = QStringLiteral("0ld0ld00-1111-4222-8333-444455556666");
        older.transactionDate = QDateTime(QDate(2024, 6, 1), QTime(9, 0));
        // Product 7, two pieces at 420, makes 840. With the fixed discount of 50 below, that gives
        // the final total of 790.
        older.items = {SaleItem{7, 2, 420, 840, QStringLiteral("Rice 5kg"), 0, {}, {}, 0, {}, {}, {}}};
        older.finalTotal = 790;
        older.discountType = QStringLiteral("fixed");
        older.discountAmount = 50;
        older.quotationNote = QStringLiteral("Delivery on Friday");
        // The second quotation is a copy with its own id, a date one day later and no note. Lines
        // and discount are shared, so both load to 790.
        Quotation newer = older;
        newer.localId = QStringLiteral("9e8d7c6b-1111-4222-8333-444455556666");
        newer.transactionDate = older.transactionDate.addDays(1);
        newer.quotationNote.reset();
        box.putRecord(older.localId, older);
        box.putRecord(newer.localId, newer);

        QmlTestHelper qml;
        QObject *dialog = qml.createFromData("import QtQuick\nimport Brimtel\nItem { id: r; property alias dialog: d\n"
                                             "  property AppServices services\n"
                                             "  SavedQuotationsDialog { id: d; services: r.services } }\n",
                                             {{QStringLiteral("services"), QVariant::fromValue(&services())}}, QSize(1000, 700));
        QVERIFY2(dialog, qPrintable(qml.errors().join(u'\n')));
        auto *d = dialog->property("dialog").value<QObject *>();
        QMetaObject::invokeMethod(d, "open");
        QTRY_VERIFY(d->property("opened").toBool());
        // This local hides the vm() accessor for the rest of the function; here vm is the dialog's
        // view model, not the footer's.
        auto *vm = d->property("viewModel").value<SavedQuotationsViewModel *>();
        QCOMPARE(vm->quotations().size(), 2);
        // The title shows the part of the id before the first dash in capitals: 9e8d7c6b becomes
        // 9E8D7C6B. Row 0 is the newer quotation.
        QCOMPARE(qml.item(QStringLiteral("quotationTitle0"))->property("text").toString(), QStringLiteral("Quotation #9E8D7C6B"));
        QCOMPARE(qml.item(QStringLiteral("quotationTitle1"))->property("text").toString(), QStringLiteral("Quotation #0LD0LD00"));
        QVERIFY(qml.screenshot(QStringLiteral("saved-quotations")).size() > 0);

        // Load: the cart takes its lines and discount, the dialog closes.
        QVERIFY(qml.click(QStringLiteral("quotationLoad1")));
        QTRY_VERIFY(!d->property("visible").toBool());
        QCOMPARE(cart().items().size(), 1);
        QCOMPARE(cart().items().first().quantity, 2);
        QCOMPARE(cart().discountAmount(), 50.0);
        QCOMPARE(cart().total(), 790.0);

        // Print: a quotation, headed as one, with its note.
        vm->print(older.localId);
        // The older quotation is printed because it is the one that still has a note.
        QTRY_COMPARE(m_t->print.calls.size(), 1);
        QVERIFY(m_t->print.calls.first().jobName.startsWith(QStringLiteral("Quotation_0ld0ld00")));
        const QString text = probe::PdfFile(m_t->print.calls.first().pdf).text();
        QVERIFY2(probe::inOrder(text, {QStringLiteral("QUOTATION"), QStringLiteral("QUOTE #: 0LD0LD00"),
                                       QStringLiteral("NOTE: Delivery on Friday")}),
                 qPrintable(text));
        // The words of a sales receipt must be absent, so that a quotation can't be taken for an
        // invoice.
        QVERIFY(!text.contains(QStringLiteral("TAX INVOICE")) && !text.contains(QStringLiteral("INV #")));

        // Convert: loaded and on to the checkout; marked converted only once the sale is stored
        // (leaving the checkout keeps the quotation open).
        cart().clearCart();
        // The cart was emptied first, so the 790 checked after the conversion can only come from
        // the newer quotation.
        QSignalSpy navigated(services().navigator(), &Navigator::navigationRequested);
        QVERIFY(vm->convert(newer.localId));
        QCOMPARE(navigated.size(), 1);
        QCOMPARE(navigated.first().first().toString(), QStringLiteral("checkout"));
        QCOMPARE(cart().total(), 790.0);
        QCOMPARE(cart().sourceQuotation(), std::optional<QString>(newer.localId));
        QVERIFY(box.get<Quotation>(BoxKey(newer.localId))->status != QStringLiteral("converted"));
        // Stands in for finishing the checkout. The sale carries the id of its quotation in
        // fromQuotation, and storing it is what changes the quotation's status to converted.
        test::await(services().sales()->createSale(
            SaleDraft{.items = cart().items(), .finalTotal = cart().total(), .fromQuotation = cart().sourceQuotation()}));
        QCOMPARE(box.get<Quotation>(BoxKey(newer.localId))->status, QStringLiteral("converted"));
        // The open list has to pick up the new status by itself, which can take a moment after the
        // sale is stored.
        QTRY_VERIFY(vm->quotations().first().toMap().value(QStringLiteral("converted")).toBool());
        cart().clearCart();
        // Clearing the cart also drops its link to the quotation; a later sale would otherwise
        // still point to it.
        QVERIFY(!cart().sourceQuotation());
    }

    // Needs no terminal or window: the view model runs alone on a fixed clock, so the limits can
    // be checked to the day.
    void quotationExpiryRules()
    {
        QuotationViewModel q;
        q.setClock([] { return QDateTime(QDate(2024, 2, 20), QTime(9, 0)); });
        QCOMPARE(q.pickerStart(), QDate(2024, 2, 27));
        QCOMPARE(q.pickerYear(), 2024);
        // The picker's month counts from 0, so February is 1, while chooseExpiryDay() below takes
        // February as 2.
        QCOMPARE(q.pickerMonth(), 1);
        // Yesterday is too early. 2025-02-20 is one day too late: the span includes 29 February
        // 2024, which makes it 366 days, and 365 is the most allowed. Neither refusal may leave an
        // expiry behind.
        QVERIFY(!q.chooseExpiry(QDate(2024, 2, 19)));
        QVERIFY(!q.chooseExpiry(QDate(2025, 2, 20)));
        QVERIFY(!q.hasExpiry());
        QVERIFY(q.chooseExpiry(QDate(2025, 2, 19))); // today + 365
        QCOMPARE(q.expiryText(), QStringLiteral("2025-02-19"));
        QVERIFY(q.chooseExpiryDay(2024, 2, 20)); // today
        QCOMPARE(q.expiryText(), QStringLiteral("2024-02-20"));
        q.reset();
        QCOMPARE(q.expiryText(), QStringLiteral("No expiry set"));
    }

    // Chooses a day by clicking in the picker and follows it into the stored record, this time
    // with the real date.
    void aChosenExpiryIsStored()
    {
        QVERIFY(startAs(BackOfficeSim::admin()));
        fillCart();
        vm()->openQuotation();
        QTRY_VERIFY(dialogOpen("quotationDialog"));
        QTRY_VERIFY(shown("expiryRow"));
        QVERIFY(m_qml->click(QStringLiteral("expiryRow")));
        QTRY_VERIFY(dialogOpen("expiryPicker"));
        // Seven days ahead is where the picker starts, so this day lies in the month it opens
        // with.
        const QDate start = QDate::currentDate().addDays(7);
        // The numbers are not padded: 27 February 2024 would be day-2024-2-27.
        const QString day = QStringLiteral("day-%1-%2-%3").arg(start.year()).arg(start.month()).arg(start.day());
        QTRY_VERIFY(QmlTestHelper::isShown(m_qml->item(day)));
        QVERIFY(m_qml->click(day));
        QTRY_VERIFY(!dialogOpen("expiryPicker"));
        QCOMPARE(quotationVm()->expiryText(), start.toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(m_qml->click(QStringLiteral("saveQuotation")));
        QTRY_VERIFY(dialogOpen("printQuotationPrompt"));
        QTRY_VERIFY(shown("printQuotationPromptCancel"));
        QVERIFY(m_qml->click(QStringLiteral("printQuotationPromptCancel")));
        // With nothing stored, value(0) gives a default quotation, and value_or() covers a missing
        // expiry. Both cases end in a failed comparison instead of a crash.
        const Quotation stored = services().store()->box(BoxNames::quotations).values<Quotation>().value(0);
        QCOMPARE(stored.expiryDate.value_or(QDateTime()).date(), start);
        // Declining the prompt must send nothing to the printer.
        QCOMPARE(m_t->print.calls.size(), 0);
    }

    // Each key does its button's action while the footer is active, nothing otherwise, and
    // nothing while one of its dialogs is open.
    void functionKeys_data()
    {
        // Each row fills either the route or the dialog and leaves the other empty. The properties
        // are compared as a whole map, so an extra entry in the request would fail too.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("route");  // the navigation it asks for
        QTest::addColumn<QString>("dialog"); // or the dialog it opens
        QTest::addColumn<QVariantMap>("properties");
        QTest::newRow("F4 suspended sales") << int(Qt::Key_F4) << "suspendedSales" << "" << QVariantMap();
        QTest::newRow("F8 suspend") << int(Qt::Key_F8) << "" << "suspendDialog" << QVariantMap();
        QTest::newRow("F9 quotation") << int(Qt::Key_F9) << "" << "quotationDialog" << QVariantMap();
        QTest::newRow("F10 direct cash") << int(Qt::Key_F10) << "checkout" << ""
                                         << QVariantMap{{"initialMethod", "cash"}, {"multiplePayments", false}};
        QTest::newRow("F12 multiple pay") << int(Qt::Key_F12) << "checkout" << ""
                                          << QVariantMap{{"initialMethod", "cash"}, {"multiplePayments", true}};
    }
    // Presses the same key in three states: footer inactive, dialog open, and active with no
    // dialog. Only the last press may have an effect.
    void functionKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, route);
        QFETCH(QString, dialog);
        QFETCH(QVariantMap, properties);
        QVERIFY(startAs(BackOfficeSim::admin()));
        fillCart();
        QSignalSpy nav(services().navigator(), &Navigator::navigationRequested);
        // Adds the navigation requests to the expected dialog being open, so 1 means exactly one
        // effect whichever kind the row expects.
        const auto happened = [&] {
            return nav.count() + (!dialog.isEmpty() && dialogOpen(qPrintable(dialog)) ? 1 : 0);
        };

        // Not active: the selling screen is not on top.
        m_qml->pressKey(Qt::Key(key));
        QCOMPARE(happened(), 0);

        m_qml->root()->setProperty("active", true);
        // Inside a dialog the key belongs to the dialog.
        vm()->askSuspend();
        QTRY_VERIFY(dialogOpen("suspendDialog"));
        nav.clear();
        m_qml->pressKey(Qt::Key(key));
        QCOMPARE(nav.count(), 0);
        // The suspend dialog is open on purpose here, so only the quotation dialog can be checked
        // for having stayed closed.
        QVERIFY(!dialogOpen("quotationDialog"));
        QTRY_VERIFY(shown("suspendDialogCancel"));
        // Cancel leaves the cart filled, which the last press needs for every key but F4.
        QVERIFY(m_qml->click(QStringLiteral("suspendDialogCancel")));
        QTRY_VERIFY(!dialogOpen("suspendDialog"));

        m_qml->pressKey(Qt::Key(key));
        QTRY_COMPARE(happened(), 1);
        if (!route.isEmpty()) {
            QCOMPARE(nav.first().at(0).toString(), route);
            QCOMPARE(nav.first().at(1).toMap(), properties);
        }
    }

    // Calls functionKey() directly; its return value tells whether the key did its action. The
    // cashier is used because this login lacks the quotation button.
    void functionKeysNeedTheirButton()
    {
        QVERIFY(startAs(BackOfficeSim::cashier()));
        vm()->setActive(true);
        // Empty cart: only the suspended sales open.
        for (int key : {Qt::Key_F8, Qt::Key_F10, Qt::Key_F12}) {
            // Clears the notice of the previous key, so that each key has to raise its own.
            notices().dismiss();
            QVERIFY(!vm()->functionKey(key));
            QCOMPARE(notices().text(), QStringLiteral("Cart is empty")); // a refused key says why
        }
        // Opening the suspended sales needs nothing in the cart, so F4 is accepted where the other
        // three were refused.
        QVERIFY(vm()->functionKey(Qt::Key_F4));
        fillCart();
        // No quotation for the cashier, and the key says so instead of doing nothing.
        QVERIFY(!vm()->functionKey(Qt::Key_F9));
        QCOMPARE(notices().text(), QStringLiteral("You do not have permission to create quotations."));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QVERIFY(vm()->functionKey(Qt::Key_F10));
        vm()->setActive(false);
        // The same key worked a moment ago with the same cart, so only the inactive footer can be
        // the reason for the refusal.
        QVERIFY(!vm()->functionKey(Qt::Key_F10));
    }
};

// The moc file has to be included below because the Q_OBJECT class is defined in this .cpp and not
// in a header.
BRIMTEL_REGISTER_TEST(TestPosFooter)
#include "tst_posfooter.moc"
