/*
 * Drives the selling screen in a real main window, through presses, typed keys and the
 * accessibility tree, and checks the outcome in the cart, the stored sales, the notices and the
 * items on screen. Each test starts its own AppWindow, so the cart, register and sales begin
 * afresh. Most tests then go through openPos, pick products with held and press them with
 * pressProduct, which searches by SKU before it clicks. The window redraws after the model
 * changes, so checks that depend on a redraw or a focus change are retried until they hold or time
 * out.
 */
#include "support/appwindow.h"
#include "pos/posviewmodel.h"
#include "products/productservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/cartprovider.h"
#include "support/waits.h"

#include <QAccessible>
#include <QtTest>

using test::AppWindow;
using test::QmlTestHelper;

// The selling screen in the main window over the simulator, at the counter's window sizes:
// opening it from the dashboard, pressing cards into the cart panel, an out-of-stock card that
// does nothing, F2, the narrow window that scrolls the middle row, and each dialog.
class TestPosScreen : public QObject
{
    Q_OBJECT

    // Opens the selling screen from the dashboard and waits for the catalogue.
    // With a shift open, as the dashboard's "Point of Sale" otherwise asks for one first.
    static bool openPos(AppWindow &w)
    {
        // A shift that is already open is left alone, so the helper also works after a test has
        // opened its own.
        if (!w.services().registers()->activeRegister())
            w.services().registers()->openRegister(1000);
        // The chain stops at the first step that fails and returns false, so the caller's QVERIFY
        // reports it. The action is scrolled into view before the click, and the last step waits
        // up to 15 seconds because the screen can be showing before its first card exists.
        return w.showing(QStringLiteral("dashboardScreen")) && w.scrolledTo(QStringLiteral("posAction"))
            && w.qml().click(QStringLiteral("posAction"))
            && w.showing(QStringLiteral("posScreen"))
            && QmlTestHelper::waitFor([&] { return !w.qml().findAll(QStringLiteral("posProductCard")).isEmpty(); },
                                      15000);
    }
    // Reads the view model from the screen's own property, so it is null until the selling screen
    // exists. The callers use the result unchecked and must have opened the screen first.
    static PosViewModel *viewModel(AppWindow &w)
    {
        QObject *screen = w.qml().find(QStringLiteral("posScreen"));
        return screen ? screen->property("viewModel").value<PosViewModel *>() : nullptr;
    }
    // Narrows the grid by the product's SKU and finds its card.
    static QQuickItem *cardFor(AppWindow &w, const Product &p)
    {
        // The search text stays set after the card is found. A test that needs the whole catalogue
        // again, for a snapshot or for the card texts, has to call clearSearch itself.
        viewModel(w)->setSearchText(p.sku);
        QQuickItem *found = nullptr;
        // The grid redraws after the search changes, so the cards are collected anew on each try.
        // The name is compared as well, because other products can match the same search text. The
        // result stays null if no such card turns up in time.
        QmlTestHelper::waitFor([&] {
            for (QObject *card : w.qml().findAll(QStringLiteral("posProductCard")))
                if (card->property("name").toString() == p.name)
                    found = qobject_cast<QQuickItem *>(card);
            return found != nullptr;
        });
        return found;
    }
    // Returns false both when the card never appears and when the click fails, so a QVERIFY around
    // it covers the two cases.
    static bool pressProduct(AppWindow &w, const Product &p)
    {
        QQuickItem *card = cardFor(w, p);
        return card && w.qml().click(card);
    }
    // Picks products that are clearly in stock (above 5) or clearly out (0 or less). A stock of 8
    // goes to the first list and 0 to the second, while 3 is in neither, as it is not above 5 and
    // not at or below 0. The margin above 5 leaves room for the quantities of up to 4 that the
    // tests put in the cart. Products without a SKU are left out because cardFor searches by it.
    static QList<Product> held(AppWindow &w, bool inStock)
    {
        QList<Product> out;
        for (const Product &p : w.services().products()->products())
            if ((p.currentStock > 5) == inStock && (inStock || p.currentStock <= 0) && !p.sku.isEmpty())
                out.append(p);
        return out;
    }

    // Every named static text the accessibility tree offers under `node`, as a screen reader
    // would walk it; hidden ones left out.
    static void staticTexts(QAccessibleInterface *node, QStringList &out, int depth = 0)
    {
        // The depth limit ends the recursion even if the tree is very deep or leads back to
        // itself.
        if (!node || depth > 80)
            return;
        // Only the hidden node itself is skipped; the walk still goes on into its children.
        if (node->role() == QAccessible::StaticText && !node->state().invisible)
            out.append(node->text(QAccessible::Name));
        for (int i = 0; i < node->childCount(); ++i)
            staticTexts(node->child(i), out, depth + 1);
    }

    static QString focusName(AppWindow &w)
    {
        // The focus often sits on an unnamed inner item, so the search climbs the parents to the
        // nearest one with an object name. The result is empty when nothing has the focus or no
        // ancestor is named.
        QQuickItem *item = w.qml().window()->activeFocusItem();
        for (; item; item = item->parentItem())
            if (!item->objectName().isEmpty())
                return item->objectName();
        return QString();
    }
    // Tab until the item named `name` (or one inside it) has the keyboard.
    static bool tabTo(AppWindow &w, const QString &name, int most = 40)
    {
        // The focus is checked before each Tab, so an item that already has it costs no key press.
        // The check after the loop covers the place where the last Tab landed.
        for (int i = 0; i < most; ++i) {
            if (focusName(w) == name)
                return true;
            w.qml().pressKey(Qt::Key_Tab);
        }
        return focusName(w) == name;
    }

private slots:
    // From the dashboard to a confirmed, printed sale with keys alone: Tab to "Point of Sale",
    // F2 and a search, Down and Enter on a card, F6 and a typed quantity, F10, Enter.
    void keyboardOnlySale()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1280, 800)}));
        // The shift is opened through the service because openPos, which otherwise does it, clicks
        // with the pointer and this test may use only keys.
        w.services().registers()->openRegister(1000);
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        // On failure the message names the item where the focus ended up after the last Tab.
        QVERIFY2(tabTo(w, QStringLiteral("posAction")), qPrintable(focusName(w)));
        w.qml().pressKey(Qt::Key_Return);
        QVERIFY(w.showing(QStringLiteral("posScreen")));
        QVERIFY(QmlTestHelper::waitFor([&] { return !w.qml().findAll(QStringLiteral("posProductCard")).isEmpty(); }, 15000));

        // Relies on the simulator holding at least one well-stocked product with a SKU, since
        // at(0) on an empty list asserts.
        const Product p = held(w, true).at(0);
        w.qml().pressKey(Qt::Key_F2);
        // The keys below are sent to the window and go to whichever item has the focus, so the
        // search input must have it before the first character is typed.
        QTRY_VERIFY(w.qml().item(QStringLiteral("posSearchFieldInput"))->hasActiveFocus());
        for (QChar c : p.sku)
            QTest::keyClick(w.qml().window(), c.toLatin1());
        // Waits until the whole SKU has arrived, so that Down moves into the narrowed grid and not
        // into the full one.
        QTRY_COMPARE(viewModel(w)->searchText(), p.sku);
        w.qml().pressKey(Qt::Key_Down);
        // Enter acts on the grid only once the grid has the focus. The product id compared further
        // down shows that the card it pressed was the one searched for.
        QTRY_VERIFY(w.qml().item(QStringLiteral("productGrid"))->hasActiveFocus());
        w.qml().pressKey(Qt::Key_Return);
        CartProvider &cart = *w.services().cart();
        QTRY_COMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().at(0).productId, p.id);

        // The quantity typed on the selected line.
        w.qml().pressKey(Qt::Key_F6);
        QTRY_COMPARE(focusName(w), QStringLiteral("lineQuantity"));
        // The line holds 1 at this point. A result of 3, and not 13 or 31, shows that the typed
        // digit replaces the old quantity.
        QTest::keyClick(w.qml().window(), '3');
        w.qml().pressKey(Qt::Key_Return);
        QTRY_COMPARE(cart.items().at(0).quantity, 3);
        QTRY_COMPARE(focusName(w), QStringLiteral("lineQuantity")); // still on its line
        // Plus and Minus step the quantity by one without a confirming Enter: 3 becomes 4 and then
        // 3 again. The sale stored below must carry this final 3.
        w.qml().pressKey(Qt::Key_Plus);
        QTRY_COMPARE(cart.items().at(0).quantity, 4);
        w.qml().pressKey(Qt::Key_Minus);
        QTRY_COMPARE(cart.items().at(0).quantity, 3);

        w.qml().pressKey(Qt::Key_F10);
        QVERIFY(w.showing(QStringLiteral("checkoutScreen")));
        // No amount is typed at the checkout, so the Enter that follows confirms the payment with
        // what the field already holds. It must have the focus first.
        QTRY_COMPARE(focusName(w), QStringLiteral("paymentAmount0Input"));
        QVERIFY(w.snap(QStringLiteral("keyboard-checkout")));
        w.qml().pressKey(Qt::Key_Return);
        QVERIFY(w.showing(QStringLiteral("posScreen")));
        QTRY_VERIFY(cart.isEmpty());
        // The window started with fresh services, so exactly one stored sale and one print call
        // mean that Enter confirmed once and not twice.
        QCOMPARE(w.services().localSales()->getAllSales().size(), 1);
        QCOMPARE(w.services().localSales()->getAllSales().first().products.first().quantity, 3);
        QCOMPARE(w.fixture().print.calls.size(), 1);

        // After the sale the three order adjustments still stand side by side, apart.
        QTRY_VERIFY(w.qml().item(QStringLiteral("shippingAmount")) && w.qml().item(QStringLiteral("shippingAmount"))->width() > 60);
        QList<qreal> xs;
        for (const char *name : {"discountAmount", "taxAmount", "shippingAmount"}) {
            QQuickItem *item = w.qml().item(QString::fromLatin1(name));
            QVERIFY(item && item->width() > 60);
            // The position is taken in scene coordinates, which can be compared even if the three
            // items have different parents.
            xs.append(item->mapToScene(QPointF(0, 0)).x());
        }
        // Each item must start more than 60 pixels right of the one before. Starts at 700, 800 and
        // 900 pass, while 700 and 750 fail, and the message then lists the three positions.
        QVERIFY2(xs.at(0) + 60 < xs.at(1) && xs.at(1) + 60 < xs.at(2), qPrintable(QStringLiteral("%1 %2 %3").arg(xs.at(0)).arg(xs.at(1)).arg(xs.at(2))));
        QVERIFY(w.snap(QStringLiteral("pos-after-keyboard-sale")));
    }

    // A seven-digit total keeps "Recent Sales" inside a 1280 pixels wide window.
    void aLongTotalKeepsTheFooterInside()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1280, 800)}));
        QVERIFY(openPos(w));
        QVERIFY(pressProduct(w, held(w, true).at(0)));
        CartProvider &cart = *w.services().cart();
        // One unit at this price gives the seven-digit total without any need for large quantities
        // or a special product.
        cart.updateItemPrice(cart.items().at(0).lineKey(), 2469135.5);
        // The footer must show the new total before anything is measured, or the button's place
        // would still be that of the short one.
        QTRY_COMPARE(w.text(QStringLiteral("footerTotal")), w.services().money()(cart.total()));
        QQuickItem *history = w.qml().item(QStringLiteral("historyButton"));
        QVERIFY(history);
        // Computed anew on each call, so the retried check below follows the layout as it settles.
        // The edge is in scene coordinates and can be compared with the window's width of 1280.
        const auto right = [&] { return history->mapRectToScene(QRectF(0, 0, history->width(), history->height())).right(); };
        QTRY_VERIFY2(right() <= 1280, qPrintable(QString::number(right())));
        QVERIFY(w.snap(QStringLiteral("pos-long-total")));
    }

    // The calculator takes typed keys as its buttons, and a screen reader knows it by name.
    void calculatorTakesTypedKeys()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(openPos(w));
        QVERIFY(w.qml().click(QStringLiteral("topBarCalculator")));
        // The dialog may not exist at the first look, so it is looked up again on each try. It
        // must report itself opened before keys are sent, as they go to whatever has the focus.
        QTRY_VERIFY(w.qml().find(QStringLiteral("calculatorDialog"))
                    && w.qml().find(QStringLiteral("calculatorDialog"))->property("opened").toBool());
        for (char c : QByteArray("12+3"))
            QTest::keyClick(w.qml().window(), c);
        // After 12+3 the display holds only the second operand, 3. Enter makes it 15, and the sum
        // carries on from there: times 2 gives 30. Backspace drops the last digit and leaves 3,
        // and Delete resets the display to 0.
        QCOMPARE(w.text(QStringLiteral("calculatorDisplay")), QStringLiteral("3"));
        w.qml().pressKey(Qt::Key_Return);
        QCOMPARE(w.text(QStringLiteral("calculatorDisplay")), QStringLiteral("15"));
        QTest::keyClick(w.qml().window(), '*');
        QTest::keyClick(w.qml().window(), '2');
        QTest::keyClick(w.qml().window(), '=');
        QCOMPARE(w.text(QStringLiteral("calculatorDisplay")), QStringLiteral("30"));
        w.qml().pressKey(Qt::Key_Backspace);
        QCOMPARE(w.text(QStringLiteral("calculatorDisplay")), QStringLiteral("3"));
        w.qml().pressKey(Qt::Key_Delete);
        QCOMPARE(w.text(QStringLiteral("calculatorDisplay")), QStringLiteral("0"));
        QStringList names;
        // Collects the names of nodes of every role, unlike staticTexts, since the dialog itself
        // is not a static text. It is a std::function because the lambda has to call itself.
        std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *n, int depth) {
            if (!n || depth > 80)
                return;
            names.append(n->text(QAccessible::Name));
            for (int i = 0; i < n->childCount(); ++i)
                walk(n->child(i), depth + 1);
        };
        // Starting at the window shows that the dialog can be reached from the top of the tree,
        // not just that it has a name.
        walk(QAccessible::queryAccessibleInterface(w.qml().window()), 0);
        QVERIFY(names.contains(QStringLiteral("Calculator")));
        w.qml().pressKey(Qt::Key_Escape);
        // A dialog that has been destroyed counts as closed, as does one that still exists but is
        // hidden.
        QTRY_VERIFY(!w.qml().find(QStringLiteral("calculatorDialog")) || !w.qml().find(QStringLiteral("calculatorDialog"))->property("visible").toBool());
    }

    // Delete on the line's quantity removes it; Escape there goes back to the search.
    void keyboardRemovesALine()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(openPos(w));
        const QList<Product> inStock = held(w, true);
        QVERIFY(pressProduct(w, inStock.at(0)));
        QVERIFY(pressProduct(w, inStock.at(1)));
        CartProvider &cart = *w.services().cart();
        // F6 goes to the line added last, so Delete takes the second product away and the first
        // one stays in the cart.
        w.qml().pressKey(Qt::Key_F6);
        QTRY_COMPARE(focusName(w), QStringLiteral("lineQuantity"));
        w.qml().pressKey(Qt::Key_Delete); // the last line goes
        QTRY_COMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().at(0).productId, inStock.at(0).id);
        // The focus moves on to the line that remains, so another key works on it without pressing
        // F6 again.
        QTRY_COMPARE(focusName(w), QStringLiteral("lineQuantity"));
        w.qml().pressKey(Qt::Key_Escape);
        QTRY_VERIFY(w.qml().item(QStringLiteral("posSearchFieldInput"))->hasActiveFocus());
        // Escape only leaves the field; the line it was on stays in the cart.
        QCOMPARE(cart.items().size(), 1);

        // F8 asks; the keyboard is on "Suspend", and Enter suspends.
        w.qml().pressKey(Qt::Key_F8);
        QTRY_VERIFY(w.qml().find(QStringLiteral("suspendDialog"))->property("opened").toBool());
        // Enter goes to the focused item, so the test waits until the confirm button has the
        // focus.
        QTRY_COMPARE(focusName(w), QStringLiteral("suspendDialogConfirm"));
        w.qml().pressKey(Qt::Key_Return);
        QTRY_VERIFY(cart.isEmpty());
        QCOMPARE(w.notices().text(), QStringLiteral("Sale suspended successfully"));
    }

    // A screen reader reads the cart's figures: the item count, the total, each line's price,
    // quantity and total, and the footer's total payable, all as static texts named by what
    // they show, reached from the window down.
    void cartFiguresReadThroughAccessibility()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(openPos(w));
        const QList<Product> inStock = held(w, true);
        QVERIFY(pressProduct(w, inStock.at(0)));
        // The same product pressed twice makes one line with a quantity of 2. The count expected
        // below is therefore "Items: 1", as it counts lines and not units.
        QVERIFY(pressProduct(w, inStock.at(0)));
        // Brings back the cards that the search for the SKU had hidden, as the cards' texts are
        // checked further down.
        viewModel(w)->clearSearch();
        CartProvider &cart = *w.services().cart();
        const MoneyFormat money = w.services().money();
        // A copy taken after both presses, so its line total is that of two units.
        const SaleItem line = cart.items().at(0);

        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(w.qml().window());
        QVERIFY(root);
        QStringList texts;
        // The first figure the tree does not read, after the cart's last redraw has landed.
        const auto missing = [&] {
            texts.clear();
            staticTexts(root, texts);
            for (const QString &figure : {QStringLiteral("Items: 1"), QStringLiteral("Total: ") + money(cart.total()),
                                          money.number(line.lineTotal), money(cart.total())})
                if (!texts.contains(figure))
                    return figure;
            return QString();
        };
        QTRY_COMPARE(missing(), QString());
        // The line's quantity is a field named after its product, holding the figure.
        // (Read again until the redrawn line is the one found: the cart redraws its lines.)
        const auto quantityRead = [&] {
            QAccessibleInterface *q = QAccessible::queryAccessibleInterface(w.qml().item(QStringLiteral("lineQuantity")));
            return q && q->textInterface() ? q->textInterface()->text(0, q->textInterface()->characterCount()) : QString();
        };
        QTRY_COMPARE(quantityRead(), QStringLiteral("2"));
        // Looked up once more after the retries, so that the role and name are read from the line
        // now on screen. The name says what the field is for, and its value is read through the
        // text interface.
        QAccessibleInterface *quantity = QAccessible::queryAccessibleInterface(w.qml().item(QStringLiteral("lineQuantity")));
        QVERIFY(quantity);
        QCOMPARE(quantity->role(), QAccessible::EditableText);
        QCOMPARE(quantity->text(QAccessible::Name), QStringLiteral("Quantity of ") + line.productName);
        // The product cards' price and stock are read too.
        QVERIFY2(texts.contains(PosProductModel::priceText(inStock.at(0), money)), qPrintable(texts.join(u'|')));
        // One card with a stock figure is enough here, since the text differs from product to
        // product.
        QVERIFY(std::any_of(texts.cbegin(), texts.cend(), [](const QString &t) { return t.startsWith(QLatin1String("Stock: ")); }));

        // A notice is read as an alert with its text.
        w.notices().show(QStringLiteral("Sale suspended successfully"));
        QTRY_VERIFY(w.shown(QStringLiteral("noticeBubble")));
        // The bubble is looked up only once it is shown, so that its role and name are those of
        // the notice just raised.
        QAccessibleInterface *alert = QAccessible::queryAccessibleInterface(w.qml().item(QStringLiteral("noticeBubble")));
        QVERIFY(alert);
        QCOMPARE(alert->role(), QAccessible::AlertMessage);
        QCOMPARE(alert->text(QAccessible::Name), QStringLiteral("Sale suspended successfully"));
    }

    // Runs the test below once for each window size, and the size is also part of the snapshot's
    // name.
    void pressingCardsFillsTheCart_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void pressingCardsFillsTheCart()
    {
        QFETCH(QSize, size);
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = size}));
        QVERIFY(openPos(w));
        QVERIFY(w.shown(QStringLiteral("cartEmpty")));
        QCOMPARE(w.text(QStringLiteral("itemsText")), QStringLiteral("Items: 0"));
        QVERIFY(w.shown(QStringLiteral("footerRegion")));

        const QList<Product> inStock = held(w, true);
        QVERIFY(inStock.size() >= 3);
        QVERIFY(pressProduct(w, inStock.at(0)));
        QVERIFY(pressProduct(w, inStock.at(1)));
        QVERIFY(pressProduct(w, inStock.at(1)));
        QVERIFY(pressProduct(w, inStock.at(2)));
        CartProvider &cart = *w.services().cart();
        QCOMPARE(cart.items().size(), 3);
        // Four presses on three products give three lines, the second with a quantity of 2. The
        // item count stays at 3 because it counts lines, and there is one quantity field for each.
        QCOMPARE(cart.items().at(1).quantity, 2);
        QTRY_VERIFY(!w.shown(QStringLiteral("cartEmpty")));
        QCOMPARE(w.text(QStringLiteral("itemsText")), QStringLiteral("Items: 3"));
        QCOMPARE(w.qml().findAll(QStringLiteral("lineQuantity")).size(), 3);

        // An out-of-stock card does nothing.
        const QList<Product> out = held(w, false);
        // The simulator may hold no product without stock, and this part is then skipped rather
        // than failed.
        if (!out.isEmpty()) {
            QQuickItem *card = cardFor(w, out.first());
            QVERIFY(card);
            QCOMPARE(card->property("stockText").toString(), QStringLiteral("OUT OF STOCK"));
            QVERIFY(!card->isEnabled());
            // The result of the click is ignored because the card is disabled. What counts is that
            // the cart still has its three lines.
            w.qml().click(card);
            QCOMPARE(cart.items().size(), 3);
        }

        // The last card was found through a search, which would leave the snapshot with a narrowed
        // grid.
        viewModel(w)->clearSearch();
        QVERIFY(w.snap(QStringLiteral("pos-%1x%2").arg(size.width()).arg(size.height())));
    }

    void searchFiltersAndF2()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(openPos(w));
        QVERIFY(w.shown(QStringLiteral("catalogueFilters")));
        QVERIFY(w.shown(QStringLiteral("allChip")));

        w.qml().pressKey(Qt::Key_F2);
        QTRY_VERIFY(w.qml().item(QStringLiteral("posSearchFieldInput"))->hasActiveFocus());
        QVERIFY(w.qml().typeText(QStringLiteral("posSearchField"), QStringLiteral("zzzq")));
        // The text is one that no product is expected to match, so the message takes the place of
        // the grid and quotes the words as typed.
        QTRY_VERIFY(w.shown(QStringLiteral("catalogueNoResults")));
        QCOMPARE(w.property(QStringLiteral("catalogueNoResults"), "text").toString(),
                 QStringLiteral("No results for \"zzzq\""));
        QVERIFY(w.qml().click(QStringLiteral("posSearchFieldClear")));
        QTRY_VERIFY(w.shown(QStringLiteral("productGrid")));
        QCOMPARE(viewModel(w)->searchText(), QString());
        // The clear button is there only while the field holds text, so it has to vanish along
        // with the search.
        QVERIFY(!w.shown(QStringLiteral("posSearchFieldClear")));

        QVERIFY(w.qml().click(QStringLiteral("brandsSegment")));
        // Switching the row to brands changes the wording of the chip that lifts the filter, which
        // shows that the chips now stand for brands.
        QTRY_COMPARE(w.property(QStringLiteral("allChip"), "text").toString(), QStringLiteral("All Brands"));
    }

    void narrowWindowScrollsTheMiddleRow()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(800, 600)}));
        QVERIFY(openPos(w));
        QQuickItem *middle = w.qml().item(QStringLiteral("middleRow"));
        QVERIFY(middle);
        QCOMPARE(middle->width(), 800.0);
        // The content keeps a width of 900 inside a window of 800, which leaves 100 pixels to
        // scroll.
        QCOMPARE(middle->property("contentWidth").toReal(), 900.0);
        QCOMPARE(w.qml().item(QStringLiteral("middleRowContent"))->width(), 900.0);
        // This is the furthest valid position: 100 plus the visible 800 reaches the content's edge
        // at 900. Had the row taken its content to be narrower, it would move back from here.
        middle->setProperty("contentX", 100);
        test::letFaultsShow(50); // it must not spring back
        QCOMPARE(middle->property("contentX").toReal(), 100.0);
    }

    void dialogs()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(openPos(w));
        const QList<Product> inStock = held(w, true);
        QVERIFY(pressProduct(w, inStock.at(0)));
        QVERIFY(pressProduct(w, inStock.at(1)));
        viewModel(w)->clearSearch();
        // The first dialog is opened from a line's price, so the cart must have drawn its lines
        // before the loop starts.
        QTRY_VERIFY(w.shown(QStringLiteral("linePrice")));

        // Pairs the item to click with the dialog it must open. The names are plain C strings
        // because they also serve as the failure messages.
        struct Case
        {
            const char *opener;
            const char *dialog;
        };
        const QList<Case> cases{
            {"linePrice", "priceOverrideDialog"},  {"discountAmount", "discountDialog"},
            {"taxAmount", "taxDialog"},            {"shippingAmount", "shippingDialog"},
            {"quickAddCustomerButton", "quickAddCustomerDialog"},
            {"quickAddProductButton", "quickAddProductDialog"},
            {"topBarCalculator", "calculatorDialog"}, {"shortcutsButton", "shortcutsDialog"},
        };
        for (const Case &c : cases) {
            QVERIFY2(w.qml().click(QString::fromLatin1(c.opener)), c.opener);
            QTRY_VERIFY2(w.qml().find(QString::fromLatin1(c.dialog))
                             && w.qml().find(QString::fromLatin1(c.dialog))->property("opened").toBool(),
                         c.dialog);
            QVERIFY(w.snap(QStringLiteral("pos-dialog-") + QString::fromLatin1(c.dialog)));
            // Each dialog must be gone before the next round, as one left open could take the
            // click meant for the next opener.
            w.qml().pressKey(Qt::Key_Escape);
            QTRY_VERIFY2(!w.qml().find(QString::fromLatin1(c.dialog))
                             || !w.qml().find(QString::fromLatin1(c.dialog))->property("visible").toBool(),
                         c.dialog);
        }

        // The customer drop-down, filtered by typing.
        QVERIFY(w.qml().click(QStringLiteral("customerPicker")));
        QTRY_VERIFY(w.shown(QStringLiteral("customerFilter")));
        QVERIFY(w.snap(QStringLiteral("pos-dialog-customers")));
        w.qml().pressKey(Qt::Key_Escape);
    }

    void discountAndPriceAsAdminThroughTheScreen()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(openPos(w));
        const QList<Product> inStock = held(w, true);
        QVERIFY(pressProduct(w, inStock.at(0)));
        CartProvider &cart = *w.services().cart();
        QVERIFY(w.qml().click(QStringLiteral("discountAmount")));
        QTRY_VERIFY(w.shown(QStringLiteral("discountValueField")));
        // The percent tile is chosen before the value is typed, so that 10 is applied as a
        // percentage and not as a sum of money.
        QVERIFY(w.qml().click(QStringLiteral("percentTile")));
        QVERIFY(w.qml().typeText(QStringLiteral("discountValueField"), QStringLiteral("10")));
        QVERIFY(w.qml().click(QStringLiteral("applyDiscountButton")));
        QTRY_COMPARE(cart.discountType(), std::optional<QString>(QStringLiteral("percentage")));
        // For a percentage the cart keeps the rate that was entered, so this is 10 whatever the
        // product costs.
        QCOMPARE(cart.discountAmount(), 10.0);
    }

    void cashierIsRefused()
    {
        AppWindow w;
        // The only test here that names a user. The others sign in as the default one, who may
        // change discounts and prices.
        QVERIFY(w.start(AppWindow::LoggedIn, {.user = BackOfficeSim::cashier(), .windowSize = QSize(1366, 768)}));
        QVERIFY(openPos(w));
        QVERIFY(pressProduct(w, held(w, true).at(0)));
        QVERIFY(w.qml().click(QStringLiteral("discountAmount")));
        // The click itself succeeds, and the refusal shows as a notice in place of the dialog.
        QCOMPARE(w.notices().text(), QStringLiteral("You do not have permission to apply discounts."));
        QVERIFY(w.qml().click(QStringLiteral("linePrice")));
        QCOMPARE(w.notices().text(), QStringLiteral("Access Denied: Price override not allowed"));
        // Gives a dialog that opens late the time to appear, since a check made at once could pass
        // too early. Both dialogs exist even while closed, so find returns them here.
        test::letFaultsShow(100);
        QVERIFY(!w.qml().find(QStringLiteral("discountDialog"))->property("opened").toBool());
        QVERIFY(!w.qml().find(QStringLiteral("priceOverrideDialog"))->property("opened").toBool());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
BRIMTEL_REGISTER_TEST(TestPosScreen)
#include "tst_posscreen.moc"
