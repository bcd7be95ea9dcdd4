/*
 * Checks the register view models directly, without a window, against a terminal that init()
 * builds afresh and starts offline for each test and data row. Tests put a shift and sales with
 * fixed times into the store, hand the services to a view model, set its text inputs and call its
 * action. The outcome is then read from the stored shift, the notice, the navigator's signals and
 * the recorded print jobs. Most expected figures come from the same sample day, so changing its
 * amounts or times moves results in several tests.
 */
#include "registers/shiftreport.h"
#include "registers/shiftreportservice.h"
#include "registers/shiftreportsviewmodel.h"
#include "registers/drawerkick.h"
#include "registers/cashdrawer.h"
#include "common/money.h"
#include "common/moneyformat.h"
#include "expenses/expense.h"
#include "history/salesindex.h"
#include "notices/noticecenter.h"
#include "registers/cashregisterdialogmodel.h"
#include "registers/closeregisterviewmodel.h"
#include "registers/localcashregisterservice.h"
#include "registers/openregisterviewmodel.h"
#include "shell/appservices.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/scriptedserver.h"
#include "support/terminalfixture.h"

#include <QSignalSpy>
#include <QtTest>

using test::TerminalFixture;

// Lets the data tables carry this type as a column. In those tables an empty optional stands for
// input that must be refused.
Q_DECLARE_METATYPE(std::optional<double>)

// The shift screens' rules over the terminal as the program composes it (offline): reading the
// counted cash, the expected cash of the closing screen and of the dialog, and what opening and
// closing store.
class TestRegisterViewModels : public QObject
{
    Q_OBJECT

    std::unique_ptr<TerminalFixture> m_t;

    // A fixed date, so which records fall before or after the opening never depends on when the
    // tests run.
    static QDate day() { return QDate(2024, 5, 1); }
    static QDateTime at(int hour, int minute = 0) { return QDateTime(day(), QTime(hour, minute)); }

    // Dereferences the fixture, so it is valid only between init() and cleanup().
    AppServices &services() const { return m_t->services(); }
    NoticeCenter &notices() const { return *services().notices(); }

    // A shift opened at 09:00 with 1000 in the drawer, stored as the register service would.
    void openShiftAtNine()
    {
        // Stored by hand because openRegister() takes just an amount, and these tests need the
        // opening time to be exactly 09:00.
        CashRegister shift;
        shift.id = QStringLiteral("shift-1");
        shift.openedAt = at(9);
        shift.openingAmount = 1000;
        shift.status = QStringLiteral("open");
        // The key must stay "shift-1": closedShift() reads the record back under it.
        services().store()->box(BoxNames::cashRegisters).putRecord(shift.id, shift);
    }

    // Builds a sale without storing it. The total is the sum of the payments, so no change is due;
    // a test that wants change overwrites finalTotal afterwards.
    static Sale sale(const QString &id, const QDateTime &when, QList<SalePayment> payments, bool synced)
    {
        Sale s;
        s.localId = id;
        s.transactionDate = when;
        s.isSynced = synced;
        s.payments = payments;
        for (const SalePayment &p : payments)
            s.finalTotal += p.amount;
        return s;
    }
    static SalePayment paid(const QString &method, double amount)
    {
        SalePayment p;
        // The method's spelling is kept as passed, which lets the tests mix "cash" and "Cash".
        p.method = method;
        p.amount = amount;
        return p;
    }

    // The day of the example: a cash sale of 300, a card sale of 200 and one paid 100 in
    // "Cash" and 50 by card after opening, synced and not; one cash sale of 500 before it.
    QList<Sale> storeTheDay()
    {
        // All four sales add up to 500 + 300 + 200 + 150 = 1150. From 09:00 on it is 650, of which
        // 300 + 100 = 400 is cash.
        const QList<Sale> sales{
            sale(QStringLiteral("s-before"), at(8, 30), {paid(QStringLiteral("cash"), 500)}, true),
            sale(QStringLiteral("s-cash"), at(9, 15), {paid(QStringLiteral("cash"), 300)}, true),
            sale(QStringLiteral("s-card"), at(10), {paid(QStringLiteral("card"), 200)}, false),
            sale(QStringLiteral("s-mixed"), at(11), {paid(QStringLiteral("Cash"), 100), paid(QStringLiteral("card"), 50)}, false),
        };
        Box &box = services().store()->box(BoxNames::sales);
        for (const Sale &s : sales)
            box.putRecord(s.localId, s);
        // Returned as well as stored, so that a test can work out the figures from the plain list
        // and compare them with what a view model reads from the store.
        return sales;
    }

    // Returns "shift-1" whatever its status; the tests for refused input use it to see that the
    // shift is still open. Callers dereference the result at once, so openShiftAtNine() has to run
    // first.
    std::optional<CashRegister> closedShift() const
    {
        return services().store()->box(BoxNames::cashRegisters).get<CashRegister>(QStringLiteral("shift-1"));
    }

private slots:
    void init()
    {
        // QTest calls init() before each test function and each data row, so no shift, sale or
        // notice is left over from the one before. The server address points at a closed port.
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()),
            .clientId = QStringLiteral("3"),
            .clientSecret = QStringLiteral("secret"),
            .fakeConnectivity = true,
        });
        // Set before start(), so the terminal is offline from its first moment and does not begin
        // with a connection that then drops.
        m_t->connectivity->setReachable(false);
        QVERIFY(m_t->start());
    }
    void cleanup()
    {
        // View models are locals of the test functions, so they are destroyed before the services
        // they point to go away here.
        m_t.reset();
    }

    void cashAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::newRow("grouped") << "1,500" << std::optional<double>(1500);
        QTest::newRow("decimals") << "1,400.50" << std::optional<double>(1400.5);
        QTest::newRow("zero") << "0" << std::optional<double>(0);
        QTest::newRow("negative") << "-5" << std::optional<double>();
        QTest::newRow("letters") << "abc" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
        QTest::newRow("not a number") << "nan" << std::optional<double>();
        QTest::newRow("infinite") << "inf" << std::optional<double>();
    }
    void cashAmounts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, amount);
        // The register fields read with the one reader, an empty field refused.
        const TypedAmount read = readTypedAmount(text, MoneyFormat(), false);
        // amount is dereferenced only when ok() holds; a refused text becomes an empty optional
        // and so matches the table's empty entries.
        QCOMPARE(read.ok() ? std::optional<double>(read.amount->toReal()) : std::nullopt, amount);
    }

    // 1000 + 300 + 100 in cash = 1400 expected; all methods after opening = 650; the sale
    // before opening counts nowhere, whether uploaded or not.
    void closingScreenWorksOutTheShift()
    {
        openShiftAtNine();
        const QList<Sale> day = storeTheDay();
        // The same sums worked out from the list alone, without store or view model. If these two
        // checks pass and those below fail, the fault lies in how the view model gathers its data.
        const SalesIndex::ShiftCash plain = SalesIndex::shiftCashOf(at(9), day);
        QCOMPARE(plain.totalSales, 650.0);
        // 300 + 100: the "Cash" line of the mixed sale counts although it is capitalised, and its
        // 50 by card does not.
        QCOMPARE(plain.cashTaken, 400.0);

        CloseRegisterViewModel vm;
        // Handing over the services is what loads the shift and its figures, so the store has to
        // be filled before this call.
        vm.setServices(&services());
        QVERIFY(vm.hasRegister());
        QCOMPARE(vm.totalShiftSales(), 650.0);
        QCOMPARE(vm.expectedCash(), 1400.0);
        QCOMPARE(vm.openedAtText(), QStringLiteral("May 01, 09:00 AM"));
        QCOMPARE(vm.startingCashText(), QStringLiteral("₦ 1,000.00"));
        QCOMPARE(vm.totalSalesText(), QStringLiteral("₦ 650.00"));
        QCOMPARE(vm.expectedCashText(), QStringLiteral("₦ 1,400.00"));

        // Worked out once: a sale made while the screen is open does not move the figure.
        Box &box = services().store()->box(BoxNames::sales);
        box.putRecord(QStringLiteral("s-late"), sale(QStringLiteral("s-late"), at(12), {paid(QStringLiteral("cash"), 70)}, false));
        QCOMPARE(vm.expectedCash(), 1400.0);
        CloseRegisterViewModel again;
        again.setServices(&services());
        // A view model created after the late sale includes it: 1400 + 70.
        QCOMPARE(again.expectedCash(), 1470.0);
    }

    void closingScreenReadsTheCount_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<std::optional<double>>("stored");
        QTest::newRow("grouped") << "1,400" << std::optional<double>(1400);
        // 100 below the expected 1400: a difference is recorded and does not block closing.
        QTest::newRow("short") << "1300" << std::optional<double>(1300);
        QTest::newRow("letters") << "abc" << std::optional<double>();
        QTest::newRow("negative") << "-5" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
    }
    void closingScreenReadsTheCount()
    {
        QFETCH(QString, count);
        QFETCH(std::optional<double>, stored);
        openShiftAtNine();
        storeTheDay();
        CloseRegisterViewModel vm;
        vm.setServices(&services());
        // The spy has to exist before closeRegister(), or a back request sent during the call
        // would be missed.
        QSignalSpy back(services().navigator(), &Navigator::backRequested);
        vm.setCountText(count);
        vm.setNoteText(QStringLiteral("short by 100"));
        vm.closeRegister();
        // Read from the store and not from the view model, so the checks cover what was really
        // saved.
        const CashRegister shift = *closedShift();
        if (!stored) {
            QCOMPARE(notices().text(), QStringLiteral("Please enter a valid closing amount."));
            QCOMPARE(notices().kind(), NoticeCenter::Red);
            QCOMPARE(shift.status, QStringLiteral("open"));
            // Refused input keeps the user on the screen, where the count can be corrected.
            QCOMPARE(back.count(), 0);
            return;
        }
        QCOMPARE(shift.status, QStringLiteral("closed"));
        QCOMPARE(shift.closingAmount, stored);
        // The expected cash is saved beside the count and is 1400 for each accepted row, whatever
        // was counted.
        QCOMPARE(shift.expectedAmount, std::optional<double>(1400));
        QCOMPARE(shift.closingNote, std::optional<QString>(QStringLiteral("short by 100")));
        QCOMPARE(notices().text(), QStringLiteral("Register closed successfully."));
        QCOMPARE(back.count(), 1);
    }

    // Closing takes the next Z report, keeps it with the shift and prints it; the panel of the
    // register screens lists it and prints it again.
    void closingTakesAZReport()
    {
        openShiftAtNine();
        storeTheDay();
        CloseRegisterViewModel vm;
        vm.setServices(&services());
        vm.setCountText(QStringLiteral("1,390"));
        vm.closeRegister();
        const CashRegister shift = *closedShift();
        // The first close in a fresh store gets number 1. The job name, the panel's title and
        // reprint() below all use it.
        QCOMPARE(shift.zNumber, std::optional<qint64>(1));
        // The report is kept as JSON text inside the shift record, so this parses what was stored,
        // not a fresh calculation.
        const std::optional<ShiftReport> kept = ShiftReport::fromJson(shift.zReport.value_or(QString()));
        QVERIFY(kept);
        // Four sales are stored, but the one at 08:30 came before the opening.
        QCOMPARE(kept->salesCount, 3);
        QCOMPARE(kept->expectedCash.toReal(), 1400.0);
        // Counted minus expected: 1390 − 1400 = −10, so a shortage is negative.
        QCOMPARE(kept->difference->toReal(), -10.0);
        // Polled, since the job may reach the recording printer only after events have run.
        QTRY_COMPARE(m_t->print.calls.size(), 1);
        QCOMPARE(m_t->print.calls.first().jobName, QStringLiteral("ZReport_1"));

        ShiftReportsViewModel panel;
        panel.setServices(&services());
        QVERIFY(!panel.hasOpenShift());
        // An X report describes the running shift, so with none open the call returns false and
        // must not add a job; the count of 2 after the reprint would show one.
        QVERIFY(!panel.printXReport());
        QCOMPARE(panel.zReports().size(), 1);
        QCOMPARE(panel.zReports().first().toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Z REPORT #1"));
        // Only number 1 exists, so asking for 2 fails.
        QVERIFY(!panel.reprint(2));
        QVERIFY(panel.reprint(1));
        QTRY_COMPARE(m_t->print.calls.size(), 2);
        // The reprint must match the kept report rendered again, byte for byte. Anything that
        // varies between two renderings, such as the current time, would break this.
        QCOMPARE(m_t->print.calls.last().pdf, services().shiftReports()->render(*kept));

        // The panel created earlier must notice the new shift without being given the services
        // again.
        services().registers()->openRegister(50);
        QVERIFY(panel.hasOpenShift());
        QVERIFY(panel.printXReport());
        QTRY_COMPARE(m_t->print.calls.size(), 3);
        QCOMPARE(m_t->print.calls.last().jobName, QStringLiteral("XReport"));
    }

    // With a receipt printer chosen and the drawer on: the Z report goes straight to the printer,
    // "No Sale" and a cash sale open the drawer, a card sale does not.
    void quickPrintAndTheDrawer()
    {
        // The printer is named both in the list of installed printers and in the settings, so the
        // chosen one is also one that exists.
        m_t->printers.printers = {QStringLiteral("TM-T20")};
        services().settings()->setReceiptPrinter(QStringLiteral("TM-T20"));
        services().settings()->setCashDrawer(true);
        openShiftAtNine();
        ShiftReportsViewModel panel;
        panel.setServices(&services());
        QVERIFY(panel.drawerEnabled());
        QVERIFY(panel.noSale());
        QCOMPARE(m_t->printers.jobs.size(), 1);
        // "No Sale" sends only the drawer pulse, with nothing to print.
        QCOMPARE(m_t->printers.jobs.last().bytes, CashDrawer::pulse());

        openDrawerForCash(services(), sale(QStringLiteral("s-card"), at(10), {paid(QStringLiteral("card"), 200)}, false));
        // Still 1: a sale paid wholly by card adds no job.
        QCOMPARE(m_t->printers.jobs.size(), 1);
        // One cash line among several is enough to open the drawer, and "Cash" counts like "cash".
        openDrawerForCash(services(), sale(QStringLiteral("s-mixed"), at(10), {paid(QStringLiteral("card"), 50), paid(QStringLiteral("Cash"), 20)}, false));
        QCOMPARE(m_t->printers.jobs.size(), 2);
        QVERIFY(m_t->printers.jobs.last().raw);

        CloseRegisterViewModel vm;
        vm.setServices(&services());
        // Equal to the float: the sales above were passed to openDrawerForCash() without being
        // stored by the test.
        vm.setCountText(QStringLiteral("1000"));
        vm.closeRegister();
        QTRY_COMPARE(m_t->printers.jobs.size(), 3);
        QCOMPARE(m_t->printers.jobs.last().jobName, QStringLiteral("ZReport_1"));
        // The drawer pulse is a raw job, whereas the report goes through the printer as an
        // ordinary one.
        QVERIFY(!m_t->printers.jobs.last().raw);
        QVERIFY(m_t->print.calls.isEmpty()); // no dialog
    }

    void closingScreenWithoutARegister()
    {
        CloseRegisterViewModel vm;
        vm.setServices(&services());
        QVERIFY(!vm.hasRegister());
        QCOMPARE(vm.expectedCash(), 0.0);
        // A valid amount, so the refusal can only come from the missing register and not from the
        // count.
        vm.setCountText(QStringLiteral("10"));
        vm.closeRegister();
        QCOMPARE(notices().text(), QStringLiteral("No open register found."));
    }

    // The dialog shows the day's sales, and expects the close screen's cash: the shift's float and
    // cash, not the day's sales of every method.
    void dialogCountsTheDay()
    {
        openShiftAtNine();
        storeTheDay();
        CashRegisterDialogModel vm;
        // The dialog takes its "today" from this clock. With the real date, the sample sales of
        // 2024 would not belong to the day.
        vm.setClock([] { return at(15); });
        vm.setMode(QStringLiteral("closing"));
        vm.setServices(&services());
        QVERIFY(vm.hasRegister());
        QCOMPARE(vm.title(), QStringLiteral("Close Register"));
        // The day's sales include the 500 from before the opening: 500 + 300 + 200 + 150.
        QCOMPARE(vm.todaySales(), 1150.0);
        // The expected cash leaves that sale out, along with the card amounts: 1000 + 300 + 100.
        QCOMPARE(vm.expectedAmount(), 1400.0);
        QCOMPARE(vm.openedAtText(), QStringLiteral("01 May, 2024 09:00"));
        QCOMPARE(vm.startingCashText(), QStringLiteral("₦ 1,000.00"));
        QCOMPARE(vm.expectedText(), QStringLiteral("₦ 1,400.00"));

        // Redrawn on a new sale.
        QSignalSpy redraws(&vm, &CashRegisterDialogModel::figuresChanged);
        services().store()->box(BoxNames::sales).putRecord(
            QStringLiteral("s-new"), sale(QStringLiteral("s-new"), at(14), {paid(QStringLiteral("cash"), 50)}, false));
        // Only asks for at least one signal, so the test does not depend on how many a single
        // write causes.
        QVERIFY(redraws.count() > 0);
        // Unlike the closing screen, which keeps its first figure, the open dialog follows the
        // store: 1400 + 50.
        QCOMPARE(vm.expectedText(), QStringLiteral("₦ 1,450.00"));
    }

    // Float 1000; ₦20,000 tendered in cash on a sale of ₦18,141.25 (stored before cash lines
    // were kept net of change), one kept net; a cash expense of 2,500 in the shift, a card one,
    // and a cash one before it. Both screens expect float + cash kept − cash expenses.
    void bothScreensExpectTheSameCash()
    {
        openShiftAtNine();
        Box &sales = services().store()->box(BoxNames::sales);
        // The helper sets the total to the 20,000 paid; the next line lowers it to the price,
        // which leaves 1,858.75 as change.
        Sale tendered = sale(QStringLiteral("s-tendered"), at(10), {paid(QStringLiteral("cash"), 20000)}, false);
        tendered.finalTotal = 18141.25;
        sales.putRecord(tendered.localId, tendered);
        sales.putRecord(QStringLiteral("s-net"), sale(QStringLiteral("s-net"), at(11), {paid(QStringLiteral("cash"), 6229.69),
                                                                                      paid(QStringLiteral("card"), 3000)}, true));
        Box &expenses = services().store()->box(BoxNames::expenses);
        // Stores an expense whose total and single payment line agree. It captures the box by
        // reference, so it must not be used after that reference is gone.
        const auto expense = [&expenses](const QString &id, const QDateTime &when, const QString &method, double amount) {
            Expense e;
            e.offlineId = id;
            e.transactionDate = when;
            e.finalTotal = amount;
            e.paymentMethod = method;
            e.payments = {SalePayment{method, amount}};
            expenses.addRecord(e);
        };
        expense(QStringLiteral("e-cash"), at(12), QStringLiteral("cash"), 2500);
        expense(QStringLiteral("e-card"), at(12), QStringLiteral("card"), 700);
        // Paid an hour before the opening, so it must not reduce this shift's cash, just as an
        // earlier sale does not add to it.
        expense(QStringLiteral("e-before"), at(8), QStringLiteral("cash"), 300);

        // The tendered sale counts with its total, the second with its cash line only, and of the
        // expenses just the cash one of this shift: 25,370.94 − 2,500 = 22,870.94.
        const double expected = 1000 + 18141.25 + 6229.69 - 2500;
        CloseRegisterViewModel close;
        close.setServices(&services());
        QCOMPARE(close.expectedCash(), expected);
        QCOMPARE(close.expectedCashText(), QStringLiteral("₦ 22,870.94"));
        CashRegisterDialogModel dialog;
        dialog.setClock([] { return at(15); });
        // No mode is set here: the expected amount has to be right outside closing mode too.
        dialog.setServices(&services());
        QCOMPARE(dialog.expectedAmount(), expected);
        QCOMPARE(dialog.expectedText(), QStringLiteral("₦ 22,870.94"));
    }

    // The dialog reads the closing amount as the closing screen does: "1,400" is 1400, and what
    // is not an amount is refused with nothing stored (it used to close the shift with 0).
    void dialogReadsTheAmountAsTheScreenDoes_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<std::optional<double>>("stored");
        QTest::newRow("grouped") << "1,400" << std::optional<double>(1400);
        // Below the expected 1000, and still accepted as the closing amount.
        QTest::newRow("plain") << "900.5" << std::optional<double>(900.5);
        QTest::newRow("letters") << "abc" << std::optional<double>();
        QTest::newRow("negative") << "-1" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
    }
    void dialogReadsTheAmountAsTheScreenDoes()
    {
        QFETCH(QString, amount);
        QFETCH(std::optional<double>, stored);
        openShiftAtNine();
        CashRegisterDialogModel vm;
        vm.setClock([] { return at(15); });
        vm.setMode(QStringLiteral("closing"));
        vm.setServices(&services());
        vm.setAmountText(amount);
        const bool closed = vm.closeRegister();
        // The return value tells success from refusal, so it must agree with whether the row
        // expects a stored amount.
        QCOMPARE(closed, stored.has_value());
        const CashRegister shift = *closedShift();
        if (!stored) {
            QCOMPARE(notices().text(), QStringLiteral("Please enter a valid closing amount."));
            QCOMPARE(shift.status, QStringLiteral("open"));
            return;
        }
        QCOMPARE(shift.closingAmount, stored);
        // No sales are stored in this test, so the float alone is expected.
        QCOMPARE(shift.expectedAmount, std::optional<double>(1000));
        QCOMPARE(notices().text(), QStringLiteral("Register closed successfully"));
        QVERIFY(!vm.hasRegister());

        // A second close from a dialog left open fails with the service's words.
        vm.setAmountText(QStringLiteral("5"));
        QVERIFY(!vm.closeRegister());
        QCOMPARE(notices().text(), QStringLiteral("Error closing register: No open register found."));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
    }

    void openingTheShift_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("opened");
        QTest::newRow("grouped") << "1,500" << std::optional<double>(1500);
        // A shift may start with an empty drawer, so zero opens one.
        QTest::newRow("zero") << "0" << std::optional<double>(0);
        QTest::newRow("negative") << "-5" << std::optional<double>();
        QTest::newRow("letters") << "abc" << std::optional<double>();
    }
    void openingTheShift()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, opened);
        OpenRegisterViewModel vm;
        vm.setServices(&services());
        QSignalSpy back(services().navigator(), &Navigator::backRequested);
        vm.setAmountText(text);
        vm.openRegister();
        const std::optional<CashRegister> shift = services().registers()->activeRegister();
        // Checked before the two outcomes part: neither a refusal nor a success may leave the view
        // model busy.
        QVERIFY(!vm.busy());
        if (!opened) {
            QVERIFY(!shift);
            QCOMPARE(notices().text(), QStringLiteral("Please enter a valid starting amount."));
            // No back request means the opening screen stays up for another try.
            QCOMPARE(back.count(), 0);
            return;
        }
        QVERIFY(shift);
        // Dereferencing is fine here because rows without an amount returned above.
        QCOMPARE(shift->openingAmount, *opened);
        QCOMPARE(back.count(), 1); // the window has no selling screen: back to the dashboard

        // A second shift is refused with the service's words.
        OpenRegisterViewModel second;
        second.setServices(&services());
        second.setAmountText(QStringLiteral("10"));
        second.openRegister();
        QCOMPARE(notices().text(), QStringLiteral("A register is already open."));
        // The refused second attempt must not leave another record in the store.
        QCOMPARE(services().store()->box(BoxNames::cashRegisters).length(), 1);
    }

    // With a selling screen in the window, it takes the opening screen's place.
    void openingReplacesItselfWithTheSellingScreen()
    {
        // Listing "pos" among the window's routes is what makes the difference from
        // openingTheShift(), where a successful opening asks to go back.
        services().navigator()->setRoutes({QStringLiteral("pos"), QStringLiteral("openRegister")});
        OpenRegisterViewModel vm;
        vm.setServices(&services());
        QSignalSpy replaced(services().navigator(), &Navigator::replaceRequested);
        vm.setAmountText(QStringLiteral("1,500"));
        vm.openRegister();
        // Replacing keeps the opening screen out of the way back. The signal's first argument is
        // the route that takes its place.
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(replaced.first().first().toString(), QStringLiteral("pos"));
    }
};

BRIMTEL_REGISTER_TEST(TestRegisterViewModels)
#include "tst_registerviewmodels.moc"
