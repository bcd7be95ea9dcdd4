#include "common/clock.h"
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "sales/salesservice.h"
#include "shell/appservices.h"
#include "shell/navigator.h"
#include "support/appwindow.h"

#include <QtTest>

using test::AppWindow;
using test::QmlTestHelper;

// The open dialog of that name (a popup, not an item); closed ones may linger a while.
static QObject *openDialog(AppWindow &w, const QString &name)
{
    for (QObject *dialog : w.qml().findAll(name))
        if (dialog->property("opened").toBool())
            return dialog;
    return nullptr;
}
static bool opened(AppWindow &w, const QString &name)
{
    return openDialog(w, name) != nullptr;
}

// The sales history, its dialogs and the lookup by invoice number in the main window over the
// simulator, as the demo admin and as the cashier.
class TestHistoryScreens : public QObject
{
    Q_OBJECT

    // A sale of `quantity` of the first product, stored as the terminal stores it.
    static Sale storeSale(AppWindow &w, qint64 quantity)
    {
        const Product p = w.services().localProducts()->getProducts().first();
        SaleItem line;
        line.productId = p.id;
        line.variationId = p.variationId;
        line.productName = p.name;
        line.quantity = quantity;
        line.unitPrice = 150;
        line.lineTotal = 150.0 * double(quantity);
        Sale sale;
        sale.localId = newUuidV4();
        sale.transactionDate = QDateTime::currentDateTime();
        sale.products = {line};
        sale.finalTotal = line.lineTotal;
        sale.contactId = 1;
        w.services().localSales()->saveSale(sale);
        return sale;
    }
    // A sale of one unit each of `lines` lines, over the products in turn.
    static Sale storeLongSale(AppWindow &w, int lines)
    {
        const QList<Product> products = w.services().localProducts()->getProducts().toList();
        Sale sale;
        sale.localId = newUuidV4();
        sale.transactionDate = QDateTime::currentDateTime();
        sale.contactId = 1;
        for (int i = 0; i < lines; ++i) {
            const Product &p = products.at(i % products.size());
            SaleItem line;
            line.productId = p.id;
            line.variationId = p.variationId;
            line.productName = QStringLiteral("%1 #%2").arg(p.name).arg(i + 1);
            line.quantity = 1;
            line.unitPrice = 10;
            line.lineTotal = 10;
            sale.products.append(line);
            sale.finalTotal += line.lineTotal;
        }
        w.services().localSales()->saveSale(sale);
        return sale;
    }
    static double stockOfFirst(AppWindow &w) { return w.services().localProducts()->getProducts().first().currentStock; }

    // Opens the details of the card of this sale, once its card is on show (one press only:
    // a second would land on the dialog's dimmed surround and close it).
    static bool openCard(AppWindow &w, const QString &localId)
    {
        QQuickItem *found = nullptr;
        QmlTestHelper::waitFor([&] {
            for (QObject *card : w.qml().findAll(QStringLiteral("saleCard")))
                if (card->property("localId").toString() == localId)
                    found = qobject_cast<QQuickItem *>(card);
            return QmlTestHelper::isShown(found);
        });
        return w.qml().click(found);
    }

private slots:
    void historyVoidAndReturnAsAdmin()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        const Sale synced = storeSale(w, 3);
        test::await(w.services().sales()->syncUnsyncedSales());
        QVERIFY(w.services().localSales()->getSale(synced.localId)->isSynced);
        // The server refuses uploads for now: the next sale stays pending.
        w.sim().injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/sell-sync"), 503));
        const double before = stockOfFirst(w);
        const Sale pending = storeSale(w, 2);
        QCOMPARE(stockOfFirst(w), before - 2);

        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.qml().click(QStringLiteral("salesHistoryAction")));
        QVERIFY(w.showing(QStringLiteral("salesHistoryScreen")));
        QTRY_COMPARE(w.text(QStringLiteral("allChip")), QStringLiteral("All (2)"));
        QCOMPARE(w.text(QStringLiteral("syncedChip")), QStringLiteral("Synced (1)"));
        QCOMPARE(w.text(QStringLiteral("unsyncedChip")), QStringLiteral("Unsynced (1)"));
        QTRY_COMPARE(w.qml().findAll(QStringLiteral("saleCard")).size(), 2);
        QVERIFY(w.snap(QStringLiteral("history")));

        // Search on every keystroke, counts untouched.
        QVERIFY(w.qml().typeText(QStringLiteral("historySearchField"), pending.localId.left(6).toUpper()));
        QTRY_COMPARE(w.qml().findAll(QStringLiteral("saleCard")).size(), 1);
        QCOMPARE(w.text(QStringLiteral("allChip")), QStringLiteral("All (2)"));
        QVERIFY(w.qml().retypeText(QStringLiteral("historySearchField"), QStringLiteral("zzzz")));
        QTRY_VERIFY(w.shown(QStringLiteral("historyEmpty")));
        QVERIFY(w.snap(QStringLiteral("history-empty")));
        QVERIFY(w.qml().retypeText(QStringLiteral("historySearchField"), QString()));
        QTRY_COMPARE(w.qml().findAll(QStringLiteral("saleCard")).size(), 2);

        // The pending sale: details, void, stock back.
        QVERIFY(openCard(w, pending.localId));
        QTRY_VERIFY(opened(w, QStringLiteral("saleDetailsDialog")));
        QVERIFY(w.shown(QStringLiteral("detailsVoid")));
        QVERIFY(!w.shown(QStringLiteral("detailsReturn")));
        QVERIFY(!w.shown(QStringLiteral("detailServerId")));
        QVERIFY(w.snap(QStringLiteral("history-details-pending")));
        QVERIFY(w.qml().click(QStringLiteral("detailsVoid")));
        QTRY_VERIFY(opened(w, QStringLiteral("voidDialog")));
        QVERIFY(w.snap(QStringLiteral("history-void")));
        QVERIFY(w.qml().click(QStringLiteral("voidDialogConfirm")));
        QTRY_COMPARE(w.notices().text(), QStringLiteral("Sale voided successfully"));
        QCOMPARE(stockOfFirst(w), before);
        QTRY_COMPARE(w.text(QStringLiteral("unsyncedChip")), QStringLiteral("Unsynced (0)"));
        QTRY_COMPARE(w.qml().findAll(QStringLiteral("saleCard")).size(), 1);

        // The synced sale: details, return of one of three.
        // Gone, not only closing: its dimmed surround takes presses until then.
        QTRY_VERIFY(!w.property("voidDialog", "visible").toBool());
        QVERIFY(openCard(w, synced.localId));
        QTRY_VERIFY(w.shown(QStringLiteral("detailsReturn")));
        QVERIFY(w.shown(QStringLiteral("detailServerId")));
        QVERIFY(w.snap(QStringLiteral("history-details-synced")));
        QVERIFY(w.qml().click(QStringLiteral("detailsReturn")));
        QTRY_VERIFY(opened(w, QStringLiteral("returnItemsDialog")));
        QVERIFY(!w.qml().item(QStringLiteral("returnConfirm"))->isEnabled());
        QVERIFY(w.qml().click(QStringLiteral("returnPlus0")));
        QTRY_COMPARE(w.text(QStringLiteral("returnQuantity0")), QStringLiteral("1"));
        QVERIFY(w.qml().item(QStringLiteral("returnConfirm"))->isEnabled());
        QVERIFY(w.snap(QStringLiteral("return-items")));
        QVERIFY(w.qml().click(QStringLiteral("returnConfirm")));
        QTRY_COMPARE_WITH_TIMEOUT(w.notices().text(), QStringLiteral("Return processed successfully!"), 10000);
        QTRY_VERIFY(!opened(w, QStringLiteral("returnItemsDialog")));
        const auto returns = w.sim().state()["returns"];
        QCOMPARE(returns.size(), 1u);

        // All three again: the server refuses, and the cashier is told so; the dialog stays.
        QTRY_VERIFY(!w.property("returnItemsDialog", "visible").toBool());
        QVERIFY(openCard(w, synced.localId));
        QTRY_VERIFY(w.shown(QStringLiteral("detailsReturn")));
        QVERIFY(w.qml().click(QStringLiteral("detailsReturn")));
        QTRY_VERIFY(opened(w, QStringLiteral("returnItemsDialog")));
        for (int i = 0; i < 3; ++i)
            QVERIFY(w.qml().click(QStringLiteral("returnPlus0")));
        QTRY_COMPARE(w.text(QStringLiteral("returnQuantity0")), QStringLiteral("3"));
        QVERIFY(w.qml().click(QStringLiteral("returnConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(w.notices().text().startsWith(QStringLiteral("Return failed: The returned quantity of sell line")), 10000);
        QCOMPARE(w.notices().kind(), NoticeCenter::Red);
        QVERIFY(opened(w, QStringLiteral("returnItemsDialog")));
        QCOMPARE(w.sim().state()["returns"].size(), 1u);
    }

    void cashierIsRefused()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.user = BackOfficeSim::cashier(), .windowSize = QSize(1280, 800)}));
        w.sim().injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/sell-sync"), 503));
        const Sale pending = storeSale(w, 1);
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.qml().click(QStringLiteral("salesHistoryAction")));
        QVERIFY(w.showing(QStringLiteral("salesHistoryScreen")));
        QVERIFY(openCard(w, pending.localId));
        QTRY_VERIFY(opened(w, QStringLiteral("saleDetailsDialog")));
        QVERIFY(w.shown(QStringLiteral("detailsVoid")));
        QVERIFY(w.qml().click(QStringLiteral("detailsVoid")));
        QCOMPARE(w.notices().text(), QStringLiteral("Access Denied: Delete Permission Required"));
        QVERIFY(opened(w, QStringLiteral("saleDetailsDialog")));
        QVERIFY(!opened(w, QStringLiteral("voidDialog")));
        QVERIFY(w.services().localSales()->getSale(pending.localId).has_value());
    }

    // Fifty lines, seven on show: the wheel over the list scrolls it, down and back up, while the
    // notice layer floats above the dialog.
    void detailsListScrollsByWheel()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1280, 800)}));
        w.sim().injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/sell-sync"), 503));
        const Sale sale = storeLongSale(w, 50);
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.qml().click(QStringLiteral("salesHistoryAction")));
        QVERIFY(w.showing(QStringLiteral("salesHistoryScreen")));
        QVERIFY(openCard(w, sale.localId));
        QTRY_VERIFY(opened(w, QStringLiteral("saleDetailsDialog")));
        QQuickItem *list = w.qml().item(QStringLiteral("detailItems"));
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 50);
        QTRY_VERIFY(QmlTestHelper::isShown(list));
        QVERIFY(list->height() < 50 * 30);
        const qreal top = list->property("contentY").toReal();

        QVERIFY(w.qml().wheel(list, -3));
        QTRY_VERIFY(list->property("contentY").toReal() > top + 30);
        QTRY_VERIFY(!list->property("moving").toBool());
        QVERIFY(opened(w, QStringLiteral("saleDetailsDialog")));
        const qreal down = list->property("contentY").toReal();
        QVERIFY(w.qml().wheel(list, 1));
        QTRY_VERIFY(list->property("contentY").toReal() < down);
        // Back to the first line, and no further.
        QVERIFY(w.qml().wheel(list, 20));
        QTRY_COMPARE(list->property("contentY").toReal(), top);
    }

    void returnByInvoiceNumber()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        const Sale synced = storeSale(w, 2);
        test::await(w.services().sales()->syncUnsyncedSales());
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));

        w.services().navigator()->navigate(QStringLiteral("returnSale"));
        QTRY_VERIFY(opened(w, QStringLiteral("returnSaleDialog")));
        QVERIFY(w.qml().typeText(QStringLiteral("invoiceNumberField"), QStringLiteral("NOPE1234")));
        QVERIFY(w.snap(QStringLiteral("return-sale")));
        w.qml().pressKey(Qt::Key_Return);
        QTRY_COMPARE(w.notices().text(), QStringLiteral("Sale not found. Please check the invoice number."));
        QVERIFY(opened(w, QStringLiteral("returnSaleDialog")));

        QVERIFY(w.qml().retypeText(QStringLiteral("invoiceNumberField"), synced.localId.left(8).toUpper()));
        QVERIFY(w.qml().click(QStringLiteral("lookupButton")));
        QTRY_VERIFY_WITH_TIMEOUT(opened(w, QStringLiteral("returnItemsDialog")), 10000);
        QTRY_VERIFY(!opened(w, QStringLiteral("returnSaleDialog")));
        QCOMPARE(w.property("returnItemsDialog", "title").toString(), QStringLiteral("Return Items - "));
        QVERIFY(w.snap(QStringLiteral("return-items-found")));
        QVERIFY(w.qml().click(QStringLiteral("returnCancel")));
        QTRY_VERIFY(!opened(w, QStringLiteral("returnItemsDialog")));
    }
};

BRIMTEL_REGISTER_TEST(TestHistoryScreens)
#include "tst_historyscreens.moc"
