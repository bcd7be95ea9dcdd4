/*
 * Checks how a shift report is computed from plain sales, expenses and adjustments, and how
 * closing a shift numbers, stores and prints one. The first tests fill a ShiftReportInput by hand
 * and pass it to buildShiftReport, so they need no store. The last test wires the register
 * service, the report service, a settings file and a fake printer together, and drives them
 * through several shifts sharing one clock that only moves forward.
 */
#include "expenses/expense.h"
#include "receipts/printerhelper.h"
#include "reference/tax.h"
#include "registers/localcashregisterservice.h"
#include "registers/shiftreport.h"
#include "registers/shiftreportlayout.h"
#include "registers/shiftreportservice.h"
#include "sales/sale.h"
#include "settings/settingsstore.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/storesetup.h"
#include "support/fakeprintservice.h"
#include "support/storefixture.h"
#include "../receipts/pdfprobe.h"

#include <QCoro/QCoroTask>
#include <QTest>

#include "support/coro.h"

namespace {

// Every helper places its record in minutes from this instant, so a negative offset means before
// the shift opened.
const QDateTime kOpened(QDate(2024, 5, 1), QTime(9, 0));

// The total is taken as given, with tax, discount and shipping already worked into it. Callers
// must pass figures that agree, as nothing here recomputes them.
Sale sale(const QString &id, int minutes, double total, QList<SalePayment> payments, double tax = 0,
          std::optional<qint64> taxId = std::nullopt, double discount = 0, double shipping = 0)
{
    Sale s;
    s.localId = id;
    s.transactionDate = kOpened.addSecs(60 * minutes);
    s.finalTotal = total;
    s.payments = std::move(payments);
    s.taxAmount = tax;
    s.taxRateId = taxId;
    s.discountAmount = discount;
    s.shippingCharges = shipping;
    return s;
}

SalePayment pay(const QString &method, double amount)
{
    SalePayment p;
    p.method = method;
    p.amount = amount;
    return p;
}

Expense expense(int minutes, double amount)
{
    Expense e;
    e.offlineId = QStringLiteral("e%1").arg(minutes);
    e.transactionDate = kOpened.addSecs(60 * minutes);
    e.finalTotal = amount;
    e.paymentMethod = QStringLiteral("cash");
    return e;
}

// The method stays empty where a row gives none, as for the voids, which name no payment method.
ShiftAdjustment adjust(ShiftAdjustment::Kind kind, int minutes, double amount, const QString &method = {})
{
    return {kind, kOpened.addSecs(60 * minutes), Money::fromReal(amount), method};
}

// Joins the lines in the report's own order, so a comparison checks the ordering as well as the
// amounts.
QString methodsText(const ShiftReport &r)
{
    QStringList parts;
    for (const ShiftReport::MethodLine &l : r.methods)
        parts << l.method + u'=' + QString::number(l.expected.toReal());
    return parts.join(u';');
}

QString taxesText(const ShiftReport &r)
{
    QStringList parts;
    for (const ShiftReport::TaxLine &t : r.taxes)
        parts << t.name + u'=' + QString::number(t.amount.toReal());
    return parts.join(u';');
}

CashRegister shift(double opening)
{
    CashRegister c;
    c.id = QStringLiteral("reg-1");
    c.openedAt = kOpened;
    c.openingAmount = opening;
    c.status = QStringLiteral("open");
    return c;
}

using Adjustments = QList<ShiftAdjustment>;
using Sales = QList<Sale>;
using Expenses = QList<Expense>;

} // namespace

class TestShiftReport : public QObject
{
    Q_OBJECT
private slots:
    // Each shift opens with a float of 1000, which is why the empty shift still expects 1000 in
    // cash. The last column reads void count/amount, then return count/amount.
    void figures_data()
    {
        QTest::addColumn<Sales>("sales");
        QTest::addColumn<Expenses>("expenses");
        QTest::addColumn<Adjustments>("adjustments");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("discounts");
        QTest::addColumn<QString>("taxes");
        QTest::addColumn<double>("net");
        QTest::addColumn<QString>("methods");
        QTest::addColumn<double>("cashRefunds");
        QTest::addColumn<double>("cashExpenses");
        QTest::addColumn<double>("expectedCash");
        QTest::addColumn<QString>("voidsAndReturns");

        QTest::newRow("zero-sale shift") << Sales{} << Expenses{} << Adjustments{} << 0 << 0.0 << 0.0 << QString()
                                         << 0.0 << QString() << 0.0 << 0.0 << 1000.0 << QStringLiteral("0/0 0/0");
        // "Cash" and "cash" are one method: 300 + 100 gives 400, and card gives 200 + 50 = 250.
        // The drawer should then hold 1000 + 400 = 1400.
        QTest::newRow("cash and card")
            << Sales{sale("a", 10, 300, {pay("cash", 300)}), sale("b", 20, 200, {pay("card", 200)}),
                     sale("c", 30, 150, {pay("Cash", 100), pay("card", 50)})}
            << Expenses{} << Adjustments{} << 3 << 650.0 << 0.0 << QString() << 650.0
            << QStringLiteral("cash=400;card=250") << 0.0 << 0.0 << 1400.0 << QStringLiteral("0/0 0/0");
        // The customer hands over 300 for a sale of 250. Only the 250 kept counts as cash, so the
        // drawer should hold 1250 and not 1300.
        QTest::newRow("change handed back")
            << Sales{sale("a", 10, 250, {pay("cash", 300)})} << Expenses{} << Adjustments{} << 1 << 250.0 << 0.0
            << QString() << 250.0 << QStringLiteral("cash=250") << 0.0 << 0.0 << 1250.0 << QStringLiteral("0/0 0/0");
        // Gross is before discount, tax and shipping: 1150 - 100 - 100 + 50 = 1000 for the first
        // sale and 107.5 - 7.5 = 100 for the second. Net is what customers owe in the end: 1100 -
        // 50 + 107.5 + 100 = 1257.5. Cash is listed first although the card sale came earlier.
        QTest::newRow("discount, tax and shipping")
            << Sales{sale("a", 10, 1150, {pay("card", 1150)}, 100, 1, 50, 100), sale("b", 20, 107.5, {pay("cash", 107.5)}, 7.5, 2)}
            << Expenses{} << Adjustments{} << 2 << 1100.0 << 50.0 << QStringLiteral("VAT=100;Levy=7.5") << 1257.5
            << QStringLiteral("cash=107.5;card=1150") << 0.0 << 0.0 << 1107.5 << QStringLiteral("0/0 0/0");
        // Returns lower net sales and their own method: 500 - 300 = 200 net, cash 500 - 200 = 300,
        // and card falls to -100 because it took no sales. The void of 80 is counted but
        // subtracted from nothing. Expected cash is 1000 + 300 = 1300.
        QTest::newRow("refunds and voids")
            << Sales{sale("a", 10, 500, {pay("cash", 500)})} << Expenses{}
            << Adjustments{adjust(ShiftAdjustment::Kind::Return, 20, 200, "cash"),
                           adjust(ShiftAdjustment::Kind::Return, 25, 100, "card"),
                           adjust(ShiftAdjustment::Kind::Void, 30, 80),
                           adjust(ShiftAdjustment::Kind::Void, -30, 999)} // before the shift
            << 1 << 500.0 << 0.0 << QString() << 200.0 << QStringLiteral("cash=300;card=-100") << 200.0 << 0.0
            << 1300.0 << QStringLiteral("1/80 2/300");
        // A sale without payments appears under "credit" and adds nothing to the drawer. Only the
        // expense inside the shift is taken out, giving 1000 + 400 - 50 = 1350, while net sales
        // stay at 700. The sale and expense dated before opening are left out.
        QTest::newRow("expenses and a credit sale")
            << Sales{sale("a", 10, 400, {pay("cash", 400)}), sale("b", 20, 300, {}), sale("old", -5, 999, {pay("cash", 999)})}
            << Expenses{expense(30, 50), expense(-10, 70)} << Adjustments{} << 2 << 700.0 << 0.0 << QString() << 700.0
            << QStringLiteral("cash=400;credit=300") << 0.0 << 50.0 << 1350.0 << QStringLiteral("0/0 0/0");
    }

    void figures()
    {
        QFETCH(Sales, sales);
        QFETCH(Expenses, expenses);
        QFETCH(Adjustments, adjustments);
        ShiftReportInput in;
        in.shift = shift(1000);
        in.sales = sales;
        in.expenses = expenses;
        in.adjustments = adjustments;
        // The ids 1 and 2 match the tax rate ids on the sales, which is how the report finds the
        // names VAT and Levy.
        in.taxes = {Tax{1, QStringLiteral("VAT"), 10}, Tax{2, QStringLiteral("Levy"), 7.5}};
        const ShiftReport r = buildShiftReport(in);

        QTEST(r.salesCount, "count");
        QTEST(r.grossSales.toReal(), "gross");
        QTEST(r.discounts.toReal(), "discounts");
        QTEST(taxesText(r), "taxes");
        QTEST(r.netSales.toReal(), "net");
        QTEST(methodsText(r), "methods");
        QTEST(r.cashRefunds.toReal(), "cashRefunds");
        QTEST(r.cashExpenses.toReal(), "cashExpenses");
        QTEST(r.expectedCash.toReal(), "expectedCash");
        // Packs four figures into one string so that a row needs a single column for them.
        QTEST(QStringLiteral("%1/%2 %3/%4")
                  .arg(r.voidCount)
                  .arg(r.voidAmount.toReal())
                  .arg(r.returnCount)
                  .arg(r.returnAmount.toReal()),
              "voidsAndReturns");
        QCOMPARE(r.openingFloat.toReal(), 1000.0);
    }

    // Covers a closing report: which receipts bound the shift, the cash difference and the JSON
    // form.
    void receiptsCountAndStoredForm()
    {
        ShiftReportInput in;
        in.shift = shift(100);
        in.shift.closedAt = kOpened.addSecs(3600);
        // The later sale is listed first, so the first and last receipts must be picked by time.
        // Having no invoice number, it is shown by the part of its local id before the dash, in
        // upper case.
        Sale late = sale(QStringLiteral("3f2c9a1b-0000"), 50, 10, {pay("cash", 10)});
        Sale early = sale(QStringLiteral("aa11bb22-0000"), 5, 20, {pay("card", 20)});
        early.invoiceNo = QStringLiteral("INV-7");
        // The shift closes at minute 60, so the sale at minute 61 is outside it and the count
        // stays at 2.
        in.sales = {late, early, sale(QStringLiteral("after-close"), 61, 5, {pay("cash", 5)})};
        in.closing = true;
        in.zNumber = 7;
        in.countedCash = Money::fromReal(105);
        in.pendingUploads = 3;
        in.cashier = QStringLiteral("Ada");
        in.adjustments = {adjust(ShiftAdjustment::Kind::Return, 55, 4, "cash")};
        const ShiftReport r = buildShiftReport(in);
        QCOMPARE(r.salesCount, 2);
        QCOMPARE(r.firstReceipt, QStringLiteral("INV-7"));
        QCOMPARE(r.lastReceipt, QStringLiteral("3F2C9A1B"));
        // The float of 100 plus 10 in cash minus the 4 refunded gives 106; the card sale plays no
        // part. With 105 counted, the difference is 105 - 106 = -1, negative when cash is short.
        QCOMPARE(r.expectedCash.toReal(), 106.0);
        QCOMPARE(r.difference->toReal(), -1.0);
        QCOMPARE(r.title(), QStringLiteral("Z REPORT #7"));
        // Every compared field must survive the trip through JSON, the optional ones included.
        // Text that isn't JSON gives nullopt instead of a half-filled report.
        QCOMPARE(ShiftReport::fromJson(r.toJson()), r);
        QCOMPARE(ShiftReport::fromJson(QStringLiteral("not json")), std::nullopt);
    }

    // Numbers go 1, 2, 3 ... across a restart and a reset of the boxes, and each Z report is
    // kept with its shift and printed through the receipt path.
    void zNumbersAndPrinting()
    {
        StoreFixture fx;
        QTemporaryDir dir;
        // The counter lives in a settings file outside the store, so emptying the boxes can't set
        // the numbering back.
        SettingsStore counter(dir.filePath(QStringLiteral("settings.ini")));
        FakePrintService print;
        PrinterHelper printer(print, dir.path());
        QDateTime now = kOpened;
        // The service is handed references to registers, counter and the store, so all of these
        // must outlive it. The clock reads the test's now each time it is called.
        auto services = [&](LocalCashRegisterService &registers) {
            return ShiftReportService(ShiftReportServiceDeps{.store = fx.store(), .registers = registers,
                                                             .counter = counter, .printer = &printer,
                                                             .cashier = [] { return QStringLiteral("Ada"); },
                                                             .clock = [&] { return now; }});
        };
        // Runs one whole shift: opens with 100, sells 50 for cash a minute later and closes a
        // minute after that, so 150 is expected each time. Moving the clock keeps the sale inside
        // its own shift and gives it a new id, since the id is built from the time in seconds.
        auto closeOne = [&](LocalCashRegisterService &registers, ShiftReportService &reports, double counted) {
            registers.openRegister(100);
            now = now.addSecs(60);
            Sale s = sale(QStringLiteral("s%1").arg(now.toSecsSinceEpoch()), 0, 50, {pay("cash", 50)});
            s.transactionDate = now;
            fx.store().box(BoxNames::sales).putRecord(s.localId, s);
            now = now.addSecs(60);
            return reports.closeShift(QString(), counted, 150);
        };
        {
            // The block ends the life of both services before the store is reopened beneath them.
            LocalCashRegisterService registers(fx.store(), [&] { return now; });
            registers.init();
            ShiftReportService reports = services(registers);
            QCOMPARE(reports.currentReport(), std::nullopt);
            QCOMPARE(closeOne(registers, reports, 150).zNumber, 1);
            registers.openRegister(10);
            // An open shift has a current report too, but it isn't a closing one.
            QVERIFY(reports.currentReport().has_value());
            QCOMPARE(reports.currentReport()->closing, false);
            registers.closeRegister(std::nullopt, 10, 10); // closed without a report: takes no number
            // Counting 140 against the expected 150 leaves the -10 that is read back for report 2
            // after the restart.
            QCOMPARE(closeOne(registers, reports, 140).zNumber, 2);
        }
        fx.reopen();
        LocalCashRegisterService registers(fx.store(), [&] { return now; });
        registers.init();
        ShiftReportService reports = services(registers);
        // These services are new, so reports 1 and 2 can only come from what was stored.
        QCOMPARE(reports.lastZReport()->zNumber, 2);
        QCOMPARE(reports.zReport(2)->difference->toReal(), -10.0);
        QCOMPARE(reports.zReport(1)->salesCount, 1);
        QCOMPARE(closeOne(registers, reports, 150).zNumber, 3);
        // A reset of the local data, the kept shifts included, gives no number twice.
        StoreSetup(fx.store()).clearAllBoxes();
        fx.store().box(BoxNames::cashRegisters).clear();
        // The stored reports are gone at this point, so the number 4 below can't be derived from
        // them.
        QVERIFY(reports.zReports().isEmpty());
        const ShiftReport fourth = closeOne(registers, reports, 150);
        QCOMPARE(fourth.zNumber, 4);

        // Waits for the print coroutine and takes its result, the path of the PDF kept under
        // Receipts.
        const QString path = test::await(reports.print(fourth));
        QCOMPARE(print.calls.size(), 1);
        QCOMPARE(print.calls.first().jobName, QStringLiteral("ZReport_4"));
        QVERIFY(path.startsWith(dir.path() + QStringLiteral("/Receipts/ZReport_4_")));
        // Reads the text back out of the very bytes handed to the print service.
        const QString text = probe::PdfFile(print.calls.first().pdf).text();
        for (const char *expected : {"Z REPORT #4", "Expected cash", "Counted cash", "Pending uploads", "Ada"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        QVERIFY(probe::PdfFile(reports.render(fourth, false)).text().contains(QStringLiteral("Net sales")));
    }
};

BRIMTEL_REGISTER_TEST(TestShiftReport)
#include "tst_shiftreport.moc"
