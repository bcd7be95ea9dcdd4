/*
 * Plays the sales history through the main window: sales are stored straight into the local
 * records, then cards, buttons and fields are worked by object name while the simulator takes the
 * server's part. Each test starts its own AppWindow, so its counts begin from none. Results are
 * checked on several sides: on screen, in the local services, in the simulator's state and in the
 * captured print jobs. A sale is returned once it is synced and voided while it is pending, so
 * tests that need one or the other sync it first or inject a 503 for uploads.
 */
#include "core/receipts/pdfprobe.h"
#include "common/clock.h"
#include "auth/authservice.h"
#include "net/apiclient.h"
#include "registers/localcashregisterservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "sales/salesservice.h"
#include "shell/appservices.h"
#include "shell/navigator.h"
#include "history/saleshistoryviewmodel.h"
#include "home/salesfigures.h"
#include "support/appwindow.h"

#include <QtTest>

using test::AppWindow;
using test::QmlTestHelper;

// The open dialog of that name (a popup, not an item); closed ones may linger a while.
static QObject *openDialog(AppWindow &w, const QString &name)
{
    // A popup's opened is true once it is fully open and turns false when it starts to close,
    // while visible stays true until the closing is over. That is why some tests wait for visible
    // instead.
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
    static Sale storeSale(AppWindow &w, qint64 quantity, QList<SalePayment> payments = {}, QDateTime when = {})
    {
        // The first product, which is also the one stockOfFirst() reads, so a sale shows up as a
        // change in that figure.
        const Product p = w.services().localProducts()->getProducts().first();
        SaleItem line;
        line.productId = p.id;
        line.variationId = p.variationId;
        line.productName = p.name;
        line.quantity = quantity;
        // The price is set here and not taken from the product, so the tests can count on round
        // sums: three units make 450.
        line.unitPrice = 150;
        line.lineTotal = 150.0 * double(quantity);
        Sale sale;
        sale.localId = newUuidV4();
        // Without a valid time the sale is dated now.
        sale.transactionDate = when.isValid() ? when : QDateTime::currentDateTime();
        sale.products = {line};
        sale.finalTotal = line.lineTotal;
        sale.contactId = 1;
        sale.payments = std::move(payments);
        // Saving also takes the quantity off the local stock, which the tests check against. The
        // copy returned here predates any upload: to see the server's ids after a sync, the sale
        // is read again by its localId.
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
            // The number keeps lines of the same product apart.
            line.productName = QStringLiteral("%1 #%2").arg(p.name).arg(i + 1);
            line.quantity = 1;
            line.unitPrice = 10;
            line.lineTotal = 10;
            sale.products.append(line);
            // Ten per line, so 50 lines total 500.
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
        // The cards are looked up anew at each try, as the list may replace them while it loads.
        // The result of the wait is not looked at; the caller learns from the click whether it
        // worked.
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
        // Stored and uploaded before the fault is injected, so that this sale has a server id and
        // the next has none.
        const Sale synced = storeSale(w, 3);
        test::await(w.services().sales()->syncUnsyncedSales());
        QVERIFY(w.services().localSales()->getSale(synced.localId)->isSynced);
        // The server refuses uploads for now: the next sale stays pending.
        w.sim().injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/sell-sync"), 503));
        // Read after the first sale, so the void has to bring the stock back to exactly this
        // figure.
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
        // No id holds a z, as a UUID is written in hexadecimal digits.
        QVERIFY(w.qml().retypeText(QStringLiteral("historySearchField"), QStringLiteral("zzzz")));
        QTRY_VERIFY(w.shown(QStringLiteral("historyEmpty")));
        QVERIFY(w.snap(QStringLiteral("history-empty")));
        QVERIFY(w.qml().retypeText(QStringLiteral("historySearchField"), QString()));
        QTRY_COMPARE(w.qml().findAll(QStringLiteral("saleCard")).size(), 2);

        // The pending sale: details, void, stock back.
        QVERIFY(openCard(w, pending.localId));
        QTRY_VERIFY(opened(w, QStringLiteral("saleDetailsDialog")));
        // What has not reached the server can be voided but not returned, and has no server id to
        // show.
        QVERIFY(w.shown(QStringLiteral("detailsVoid")));
        QVERIFY(!w.shown(QStringLiteral("detailsReturn")));
        QVERIFY(!w.shown(QStringLiteral("detailServerId")));
        QVERIFY(w.snap(QStringLiteral("history-details-pending")));
        QVERIFY(w.qml().click(QStringLiteral("detailsVoid")));
        QTRY_VERIFY(opened(w, QStringLiteral("voidDialog")));
        QVERIFY(w.snap(QStringLiteral("history-void")));
        QVERIFY(w.qml().click(QStringLiteral("voidDialogConfirm")));
        QTRY_COMPARE(w.notices().text(), QStringLiteral("Sale voided successfully"));
        // Voiding gives the two units back and takes the sale out of the history, so the pending
        // count falls to 0 and one card is left.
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
        // While no quantity is chosen there is nothing to return, so the confirm button waits for
        // the first plus.
        QVERIFY(!w.qml().item(QStringLiteral("returnConfirm"))->isEnabled());
        QVERIFY(w.qml().click(QStringLiteral("returnPlus0")));
        QTRY_COMPARE(w.text(QStringLiteral("returnQuantity0")), QStringLiteral("1"));
        QVERIFY(w.qml().item(QStringLiteral("returnConfirm"))->isEnabled());
        QVERIFY(w.snap(QStringLiteral("return-items")));
        QVERIFY(w.qml().click(QStringLiteral("returnConfirm")));
        // The success notice waits for a round trip to the server, hence a longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(w.notices().text(), QStringLiteral("Return processed successfully!"), 10000);
        QTRY_VERIFY(!opened(w, QStringLiteral("returnItemsDialog")));
        const auto returns = w.sim().state()["returns"];
        QCOMPARE(returns.size(), 1u);

        // Again: only the two left are offered, and the details tell what went back.
        QTRY_VERIFY(!w.property("returnItemsDialog", "visible").toBool());
        QVERIFY(openCard(w, synced.localId));
        QTRY_VERIFY(w.shown(QStringLiteral("detailsReturn")));
        QCOMPARE(w.text(QStringLiteral("detailReturned0")), QStringLiteral("1 returned"));
        QVERIFY(w.qml().click(QStringLiteral("detailsReturn")));
        QTRY_VERIFY(opened(w, QStringLiteral("returnItemsDialog")));
        // Three presses, of which two count: 3 sold less 1 returned leaves 2, and the button is
        // disabled there. The result of a click is ignored, as the last one has nothing to press.
        for (int i = 0; i < 3; ++i)
            w.qml().click(QStringLiteral("returnPlus0"));
        QTRY_COMPARE(w.text(QStringLiteral("returnQuantity0")), QStringLiteral("2"));
        QVERIFY(!w.qml().item(QStringLiteral("returnPlus0"))->isEnabled());

        // Another terminal returns one meanwhile: the server refuses, and the cashier is told
        // so in its words; the dialog stays.
        const qint64 sellLine = *w.services().localSales()->getSale(synced.localId)->products[0].transactionSellLineId;
        // Posted past the local records, so the terminal still offers two while the server has one
        // left: 3 sold, 1 returned here and 1 elsewhere.
        const ApiResponse elsewhere = test::await(w.services().api()->post(
            QStringLiteral("/connector/api/sell-return"),
            nlohmann::ordered_json{{"transaction_id", *w.services().localSales()->getSale(synced.localId)->serverId},
                                   {"products", nlohmann::ordered_json::array({{{"sell_line_id", sellLine}, {"quantity", 1}}})}}));
        QCOMPARE(elsewhere.status, 200);
        QVERIFY(w.qml().click(QStringLiteral("returnConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(w.notices().text().startsWith(QStringLiteral("Return failed: The returned quantity of sell line")), 10000);
        QCOMPARE(w.notices().kind(), NoticeCenter::Red);
        QVERIFY(opened(w, QStringLiteral("returnItemsDialog")));
        // The two the server took are the first return and the one from elsewhere. The refused one
        // is recorded on neither side, so the terminal still holds a single return.
        QCOMPARE(w.sim().state()["returns"].size(), 2u);
        QCOMPARE(w.services().localSales()->getReturns().size(), 1);
    }

    // A shift with a return (by a user allowed returns; the demo cashier is not): a cash sale,
    // part of it returned and refunded in cash, the limit of what is left, and the drawer's
    // expected cash less the refund on the Register Details dialog and the close screen alike.
    void returnLimitAndCashRefundInAShift()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        // Opened before the sale, with 1,500 in the drawer, so that the sale and later the refund
        // belong to this shift.
        w.services().registers()->openRegister(1500);
        // Paid in full in cash, 3 x 150, and dated a second after the opening so it lies clearly
        // within the shift.
        const Sale sold = storeSale(w, 3, {SalePayment{QStringLiteral("cash"), 450}},
                                    w.services().registers()->activeRegister()->openedAt.addSecs(1));
        test::await(w.services().sales()->syncUnsyncedSales());
        QVERIFY(w.services().localSales()->getSale(sold.localId)->isSynced);
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.qml().click(QStringLiteral("salesHistoryAction")));
        QVERIFY(w.showing(QStringLiteral("salesHistoryScreen")));

        QVERIFY(openCard(w, sold.localId));
        QTRY_VERIFY(w.shown(QStringLiteral("detailsReturn")));
        QVERIFY(!w.shown(QStringLiteral("detailReturned0")));
        QVERIFY(w.qml().click(QStringLiteral("detailsReturn")));
        QTRY_VERIFY(opened(w, QStringLiteral("returnItemsDialog")));
        QVERIFY(w.qml().click(QStringLiteral("returnPlus0")));
        QTRY_COMPARE(w.text(QStringLiteral("returnQuantity0")), QStringLiteral("1"));
        // Ticked for this return, which is why exactly one print job is expected after it.
        QVERIFY(w.qml().click(QStringLiteral("printReturnReceipt")));
        QVERIFY(w.qml().click(QStringLiteral("returnConfirm")));
        QTRY_COMPARE_WITH_TIMEOUT(w.notices().text(), QStringLiteral("Return processed successfully!"), 10000);
        QTRY_VERIFY(!w.property("returnItemsDialog", "visible").toBool());
        // The receipt went to the print dialog under its credit note.
        QTRY_COMPARE(w.fixture().print.calls.size(), 1);
        QVERIFY(w.fixture().print.calls[0].jobName.startsWith(QStringLiteral("Return_CN")));
        const QList<SaleReturn> recorded = w.services().localSales()->getReturns();
        QCOMPARE(recorded.size(), 1);
        // The refund is one unit at 150, kept as cash with the ids of the open register and the
        // user; the expected cash checked below is lower by this sum.
        QCOMPARE(recorded[0].refundAmount, 150.0);
        QVERIFY(recorded[0].isCash());
        QVERIFY(recorded[0].invoiceNo.value_or(QString()).startsWith(QStringLiteral("CN")));
        QCOMPARE(recorded[0].registerId, std::optional<QString>(w.services().registers()->activeRegister()->id));
        QCOMPARE(recorded[0].userId, std::optional<qint64>(w.services().auth()->user()->id));
        // The dashboard's figures are net of the refund.
        QTRY_COMPARE(w.services().salesFigures()->salesOn(QDate::currentDate()), 300.0);

        // Two are left: ticking the line offers both, no more.
        QVERIFY(openCard(w, sold.localId));
        QTRY_VERIFY(w.shown(QStringLiteral("detailsReturn")));
        QCOMPARE(w.text(QStringLiteral("detailReturned0")), QStringLiteral("1 returned"));
        QVERIFY(w.qml().click(QStringLiteral("detailsReturn")));
        QTRY_VERIFY(opened(w, QStringLiteral("returnItemsDialog")));
        QVERIFY(w.text(QStringLiteral("returnLineDetail0")).endsWith(QStringLiteral(" | Returned: 1")));
        // Ticking fills in the most that can still go back, 3 - 1 = 2, which leaves plus with
        // nowhere to go.
        QVERIFY(w.qml().click(QStringLiteral("returnCheck0")));
        QTRY_COMPARE(w.text(QStringLiteral("returnQuantity0")), QStringLiteral("2"));
        QVERIFY(!w.qml().item(QStringLiteral("returnPlus0"))->isEnabled());
        QVERIFY(w.snap(QStringLiteral("return-items-limit")));
        // Cancelled, so the sums below hold one refund and not two.
        QVERIFY(w.qml().click(QStringLiteral("returnCancel")));
        QTRY_VERIFY(!w.property("returnItemsDialog", "visible").toBool());

        // 1,500 + 450 cash - 150 refunded in cash.
        w.services().navigator()->navigate(QStringLiteral("cashRegister"), {{QStringLiteral("mode"), QStringLiteral("details")}});
        QTRY_VERIFY(opened(w, QStringLiteral("cashRegisterDialog")));
        QTRY_COMPARE(w.text(QStringLiteral("dialogExpectedRowValue")), QStringLiteral("₦ 1,800.00"));
        QVERIFY(w.qml().click(QStringLiteral("cashRegisterDismiss")));
        QTRY_VERIFY(!opened(w, QStringLiteral("cashRegisterDialog")));
        // The close screen must come to the same figure as the dialog, as both count the same
        // shift.
        w.services().navigator()->navigate(QStringLiteral("closeRegister"));
        QVERIFY(w.showing(QStringLiteral("closeRegisterScreen")));
        QCOMPARE(w.text(QStringLiteral("expectedCashRowValue")), QStringLiteral("₦ 1,800.00"));
    }

    void cashierIsRefused()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.user = BackOfficeSim::cashier(), .windowSize = QSize(1280, 800)}));
        // Keeps the sale pending, as Void is the action offered for such a sale.
        w.sim().injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/sell-sync"), 503));
        const Sale pending = storeSale(w, 1);
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.qml().click(QStringLiteral("salesHistoryAction")));
        QVERIFY(w.showing(QStringLiteral("salesHistoryScreen")));
        QVERIFY(openCard(w, pending.localId));
        QTRY_VERIFY(opened(w, QStringLiteral("saleDetailsDialog")));
        // The button is shown to a cashier too; the permission is checked on the press, which
        // leaves the details open, opens no void dialog and keeps the sale.
        QVERIFY(w.shown(QStringLiteral("detailsVoid")));
        QVERIFY(w.qml().click(QStringLiteral("detailsVoid")));
        QCOMPARE(w.notices().text(), QStringLiteral("Access Denied: Delete Permission Required"));
        QVERIFY(opened(w, QStringLiteral("saleDetailsDialog")));
        QVERIFY(!opened(w, QStringLiteral("voidDialog")));
        QVERIFY(w.services().localSales()->getSale(pending.localId).has_value());
    }

    // A sale in the history is a record: found by its customer's name, its details tell who
    // bought, the adjustments and every payment, and Reprint prints it again.
    void detailsSearchAndReprint()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1280, 800)}));
        // The record's key is the customer's id, and the sale names the same id in contactId; that
        // is how the search and the details come by the name.
        w.services().store()->box(BoxNames::customers).putRecord(
            QStringLiteral("4242"), Contact{4242, QStringLiteral("Zainab Bello"), QStringLiteral("CO4242"), QStringLiteral("customer"), {}, {}, {}});
        Sale sale = storeSale(w, 2); // 300 of lines
        sale.contactId = 4242;
        sale.discountType = QStringLiteral("fixed");
        sale.discountAmount = 20;
        sale.taxAmount = 14;
        // 300 of lines less 20 discount plus 14 tax. With 94 in cash and 100 by card, 194 is paid
        // and 100 stays due.
        sale.finalTotal = 294;
        sale.paymentStatus = QStringLiteral("partial");
        sale.cashierName = QStringLiteral("Tunde Ade");
        sale.payments = {SalePayment{QStringLiteral("cash"), 94, {}, {}, {}}, SalePayment{QStringLiteral("card"), 100, {}, {}, {}}};
        // Written over the stored sale under the same key, without a second saveSale(), so there
        // is still one record of it.
        w.services().store()->box(BoxNames::sales).putRecord(sale.localId, sale);
        // A sale to another customer, so the search has something to leave out.
        const Sale other = storeSale(w, 1);

        QVERIFY(w.qml().click(QStringLiteral("salesHistoryAction")));
        QVERIFY(w.showing(QStringLiteral("salesHistoryScreen")));
        QTRY_COMPARE(w.qml().findAll(QStringLiteral("saleCard")).size(), 2);
        QVERIFY(w.qml().typeText(QStringLiteral("historySearchField"), QStringLiteral("zAINAB")));
        QTRY_COMPARE(w.qml().findAll(QStringLiteral("saleCard")).size(), 1);
        QVERIFY(openCard(w, sale.localId));
        QTRY_VERIFY(opened(w, QStringLiteral("saleDetailsDialog")));
        // The rows read here carry their text in a value property and their caption in label.
        const auto row = [&](const char *name) { return w.property(QLatin1String(name), "value").toString(); };
        QCOMPARE(row("detailCustomer"), QStringLiteral("Zainab Bello"));
        QCOMPARE(row("detailCashier"), QStringLiteral("Tunde Ade"));
        QCOMPARE(w.property(QStringLiteral("detailAdjustment0"), "label").toString(), QStringLiteral("Discount"));
        QCOMPARE(row("detailAdjustment0"), QStringLiteral("-₦ 20.00"));
        QCOMPARE(row("detailAdjustment1"), QStringLiteral("₦ 14.00"));
        QCOMPARE(row("detailPayment"), QStringLiteral("MULTIPLE"));
        QCOMPARE(row("detailPaymentLine0"), QStringLiteral("₦ 94.00"));
        QCOMPARE(row("detailPaymentLine1"), QStringLiteral("₦ 100.00"));
        // The amount due follows the payments as one more line, so with two payments it is number
        // 2. The label is trimmed, as padding is not what is tested.
        QCOMPARE(w.property(QStringLiteral("detailPaymentLine2"), "label").toString().trimmed(), QStringLiteral("Amount Due"));
        QCOMPARE(row("detailPaymentLine2"), QStringLiteral("₦ 100.00"));
        QVERIFY(w.snap(QStringLiteral("history-details-record")));

        QVERIFY(w.qml().click(QStringLiteral("detailsReprint")));
        QTRY_COMPARE(w.fixture().print.calls.size(), 1);
        QVERIFY(w.fixture().print.calls.first().jobName.startsWith(QStringLiteral("Receipt_") + sale.localId.left(8)));
        // The reprint names who sold it and who bought it.
        const QString printed = probe::PdfFile(w.fixture().print.calls.first().pdf).text();
        // Either wording counts; on failure the whole text read from the PDF is printed.
        QVERIFY2(printed.contains(QStringLiteral("CASHIER: Tunde Ade")) || printed.contains(QStringLiteral("Served by: Tunde Ade")),
                 qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("Zainab Bello")));
        QTRY_VERIFY(w.notices().text().startsWith(QStringLiteral("Receipt saved: ")));
        Q_UNUSED(other);
    }

    // Export on the history: the dialog's days, the four files in the chosen folder, the notice.
    void exportForTheAccountant()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1280, 800)}));
        const Sale sale = storeSale(w, 2);
        QVERIFY(w.qml().click(QStringLiteral("salesHistoryAction")));
        QVERIFY(w.showing(QStringLiteral("salesHistoryScreen")));
        QTemporaryDir out;
        // Null if the screen's viewModel is of another type, which the next check catches.
        auto *vm = qvariant_cast<SalesHistoryViewModel *>(w.property("salesHistoryScreen", "viewModel"));
        QVERIFY(vm);
        // Points the export at a temporary folder that is removed when the test ends.
        vm->setExportFolder(out.path());
        QVERIFY(w.qml().click(QStringLiteral("historyExport")));
        QTRY_VERIFY(opened(w, QStringLiteral("exportDialog")));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(w.text(QStringLiteral("exportTo")), today);
        // A word in place of a date is refused with a notice, and the dialog stays open for the
        // correction.
        QVERIFY(w.qml().retypeText(QStringLiteral("exportFrom"), QStringLiteral("tomorrow")));
        QVERIFY(w.qml().click(QStringLiteral("exportConfirm")));
        QTRY_COMPARE(w.notices().text(), QStringLiteral("Enter the dates as YYYY-MM-DD"));
        QVERIFY(opened(w, QStringLiteral("exportDialog")));
        QVERIFY(w.qml().retypeText(QStringLiteral("exportFrom"), today));
        QVERIFY(w.snap(QStringLiteral("history-export")));
        QVERIFY(w.qml().click(QStringLiteral("exportConfirm")));
        // The folder is named after both days, here the same one twice; the notice tells the same
        // path.
        const QString folder = out.path() + u'/' + today + QStringLiteral("_to_") + today;
        QTRY_COMPARE(w.notices().text(), QStringLiteral("Export saved: ") + folder);
        QTRY_VERIFY(!opened(w, QStringLiteral("exportDialog")));
        QFile lines(folder + QStringLiteral("/sale_lines.csv"));
        QVERIFY(lines.open(QIODevice::ReadOnly));
        QVERIFY(lines.readAll().contains((sale.localId + QStringLiteral(",1,")).toUtf8()));
        for (const char *name : {"sales.csv", "payments.csv", "expenses.csv"})
            QVERIFY(QFile::exists(folder + u'/' + QLatin1String(name)));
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
        // Fifty rows of 30 would need 1,500 in height. A list that tall would show everything and
        // leave the wheel nothing to scroll.
        QVERIFY(list->height() < 50 * 30);
        // Measured and not taken as 0, since a list's content need not start there.
        const qreal top = list->property("contentY").toReal();

        QVERIFY(w.qml().wheel(list, -3));
        QTRY_VERIFY(list->property("contentY").toReal() > top + 30);
        // The list may still glide after the wheel; down is read once it rests, or the check for
        // going back up would compare with a moving value.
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
        // Uploaded first, as a sale the server does not know cannot be returned.
        test::await(w.services().sales()->syncUnsyncedSales());
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));

        w.services().navigator()->navigate(QStringLiteral("returnSale"));
        QTRY_VERIFY(opened(w, QStringLiteral("returnSaleDialog")));
        QVERIFY(w.qml().typeText(QStringLiteral("invoiceNumberField"), QStringLiteral("NOPE1234")));
        QVERIFY(w.snap(QStringLiteral("return-sale")));
        // The Return key in the field does what the lookup button does further down.
        w.qml().pressKey(Qt::Key_Return);
        QTRY_COMPARE(w.notices().text(), QStringLiteral("Sale not found. Please check the invoice number."));
        QVERIFY(opened(w, QStringLiteral("returnSaleDialog")));

        // The first eight characters of the sale's id serve as its invoice number, in capitals
        // too.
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
