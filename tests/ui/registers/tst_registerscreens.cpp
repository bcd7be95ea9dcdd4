/*
 * Drives the cash register screens in the main window by clicking and typing into items found by
 * object name. Results are read back from the displayed texts, the notice, and the active register
 * held by the register service. Each test starts its own logged-in AppWindow and waits for the
 * dashboard before it navigates. Within a test the steps build on each other: a shift opened early
 * on is the one later shown, counted and closed. Checks on what may settle only after events have
 * run use the polling QTRY macros, the others look once.
 */
#include "expenses/expense.h"
#include "registers/localcashregisterservice.h"
#include "sales/sale.h"
#include "shell/appservices.h"
#include "shell/navigator.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/appwindow.h"

#include <QtTest>

using test::AppWindow;

// The open dialog of that name (a popup, not an item); closed ones may linger a while.
static QObject *openDialog(AppWindow &w, const QString &name)
{
    // Several objects can carry the same name while a closed dialog lingers, so the first one
    // whose "opened" property is true wins. An object without that property reads as false and is
    // passed over.
    for (QObject *dialog : w.qml().findAll(name))
        if (dialog->property("opened").toBool())
            return dialog;
    // Reached when nothing has that name and also when only closed dialogs do; opened() treats
    // both as not open.
    return nullptr;
}
static bool opened(AppWindow &w, const QString &name)
{
    // The search runs afresh on each call, which lets QTRY_VERIFY poll it while dialogs come and
    // go. A pointer kept between polls could belong to a closed one.
    return openDialog(w, name) != nullptr;
}

// The shift screens in the main window: the dashboard's way in through the opening screen, the
// closing screen and the register dialog in both modes, with their screenshots.
class TestRegisterScreens : public QObject
{
    Q_OBJECT

    static std::optional<CashRegister> open(AppWindow &w) { return w.services().registers()->activeRegister(); }

private slots:
    // One shift from start to end: a refused amount, a float of 1,500, a visit to the selling
    // screen and back, then a close with 1,450 counted.
    void aShiftFromTheDashboard()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        // No shift is open yet, so the dashboard must not offer to close one. The same item is
        // checked again after opening and after closing.
        QVERIFY(!w.shown(QStringLiteral("closeRegisterAction")));

        QVERIFY(w.qml().click(QStringLiteral("posAction")));
        QVERIFY(w.showing(QStringLiteral("registerScreen")));
        QVERIFY(w.snap(QStringLiteral("register-open")));
        QVERIFY(w.qml().typeText(QStringLiteral("startingCashField"), QStringLiteral("abc")));
        QVERIFY(w.qml().click(QStringLiteral("openRegisterButton")));
        QCOMPARE(w.notices().text(), QStringLiteral("Please enter a valid starting amount."));
        // The notice alone would not prove that the refused amount left no register behind, so the
        // service is asked as well.
        QVERIFY(!open(w));

        // The field has already been typed into, hence retypeText. The comma is a thousands
        // separator: "1,500" must be read as 1500.
        QVERIFY(w.qml().retypeText(QStringLiteral("startingCashField"), QStringLiteral("1,500")));
        // Submits with the Return key, where the refused attempt used the button, so both ways in
        // are covered.
        w.qml().pressKey(Qt::Key_Return);
        // Must hold before the next line dereferences the optional; an empty one there would be
        // undefined behaviour.
        QTRY_VERIFY(open(w).has_value());
        QCOMPARE(open(w)->openingAmount, 1500.0);
        // The selling screen takes the opening screen's place: back leads to the dashboard.
        QVERIFY(w.showing(QStringLiteral("posScreen")));
        // Dashboard plus selling screen makes 2. Had the opening screen stayed underneath, the
        // depth would be 3 and back would return to it.
        QCOMPARE(w.depth(), 2);
        w.services().navigator()->back();
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QTRY_VERIFY(w.shown(QStringLiteral("closeRegisterAction")));
        QVERIFY(w.snap(QStringLiteral("dashboard-register-open")));

        // With a register open, "Point of Sale" no longer asks for one.
        QVERIFY(w.qml().click(QStringLiteral("posAction")));
        QVERIFY(w.showing(QStringLiteral("posScreen")));
        w.services().navigator()->back();
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));

        QVERIFY(w.qml().click(QStringLiteral("closeRegisterAction")));
        QVERIFY(w.showing(QStringLiteral("closeRegisterScreen")));
        QCOMPARE(w.text(QStringLiteral("startingCashRowValue")), QStringLiteral("₦ 1,500.00"));
        // Nothing was sold or spent in this shift, so the expected cash is just the float.
        QCOMPARE(w.text(QStringLiteral("expectedCashRowValue")), QStringLiteral("₦ 1,500.00"));
        // 50 less than expected: a shortage does not keep the shift from being closed.
        QVERIFY(w.qml().typeText(QStringLiteral("actualCashField"), QStringLiteral("1,450")));
        QVERIFY(w.snap(QStringLiteral("register-close")));
        QVERIFY(w.qml().click(QStringLiteral("closeTerminalButton")));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QCOMPARE(w.notices().text(), QStringLiteral("Register closed successfully."));
        QVERIFY(!open(w));
        QTRY_VERIFY(!w.shown(QStringLiteral("closeRegisterAction")));
    }

    // After a float of 1,500, ₦20,000 tendered on a sale of ₦18,141.25 and a ₦2,500 cash
    // expense, the dialog and the close screen expect the same cash.
    void expectedCashOnBothScreens()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        w.services().registers()->openRegister(1500);
        // Needs the register opened on the line above. Taking the time from openedAt plus a minute
        // puts the sale and the expense inside the shift whatever the clock says; records from
        // before the opening would not count.
        const QDateTime later = open(w)->openedAt.addSecs(60);
        Sale sale;
        sale.localId = QStringLiteral("s-change");
        sale.transactionDate = later;
        sale.finalTotal = 18141.25;
        // The payment line holds the 20,000 handed over, 1,858.75 more than the total. Only the
        // total stays in the drawer, so the screens must show 1,500 + 18,141.25 − 2,500 =
        // 17,141.25; counting the tendered amount would give 19,000.
        sale.payments = {SalePayment{QStringLiteral("cash"), 20000}};
        // Written straight to the store, without going through the selling screen, which keeps the
        // total and the tendered amount exactly as set here.
        w.services().store()->box(BoxNames::sales).putRecord(sale.localId, sale);
        Expense expense;
        expense.offlineId = QStringLiteral("e-1");
        expense.transactionDate = later;
        expense.finalTotal = 2500;
        expense.paymentMethod = QStringLiteral("cash");
        expense.payments = {SalePayment{QStringLiteral("cash"), 2500}};
        w.services().store()->box(BoxNames::expenses).addRecord(expense);

        // This route opens a popup over the current screen, so it is awaited with opened() and not
        // with showing().
        w.services().navigator()->navigate(QStringLiteral("cashRegister"), {{QStringLiteral("mode"), QStringLiteral("details")}});
        QTRY_VERIFY(opened(w, QStringLiteral("cashRegisterDialog")));
        QTRY_COMPARE(w.text(QStringLiteral("dialogExpectedRowValue")), QStringLiteral("₦ 17,141.25"));
        QVERIFY(w.qml().click(QStringLiteral("cashRegisterDismiss")));
        // The dialog has to be gone before the closing screen is asked for, so that the two are
        // looked at one after the other.
        QTRY_VERIFY(!opened(w, QStringLiteral("cashRegisterDialog")));

        w.services().navigator()->navigate(QStringLiteral("closeRegister"));
        QVERIFY(w.showing(QStringLiteral("closeRegisterScreen")));
        QCOMPARE(w.text(QStringLiteral("expectedCashRowValue")), QStringLiteral("₦ 17,141.25"));
    }

    // Goes to the closing screen by route, because the dashboard offers no close action while no
    // register is open. The screen must still appear and say so.
    void closingScreenWithoutARegister()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1280, 800)}));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        w.services().navigator()->navigate(QStringLiteral("closeRegister"));
        QVERIFY(w.showing(QStringLiteral("closeRegisterScreen")));
        QVERIFY(w.shown(QStringLiteral("noActiveRegister")));
        QCOMPARE(w.text(QStringLiteral("noActiveRegister")), QStringLiteral("No active register"));
        QVERIFY(w.snap(QStringLiteral("register-close-none")));
    }

    // Takes the dialog through three states in one window: no register, details of an open one,
    // and closing it.
    void registerDialog()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));

        w.services().navigator()->navigate(QStringLiteral("cashRegister"), {{QStringLiteral("mode"), QStringLiteral("details")}});
        QTRY_VERIFY(opened(w, QStringLiteral("cashRegisterDialog")));
        QCOMPARE(w.property("cashRegisterDialog", "title").toString(), QStringLiteral("No Active Register"));
        QVERIFY(w.shown(QStringLiteral("noRegisterText")));
        QVERIFY(w.snap(QStringLiteral("register-dialog-none")));
        QVERIFY(w.qml().click(QStringLiteral("cashRegisterDismiss")));
        // Wait for this dialog to close before asking for the next; otherwise the next opened()
        // check could be answered by this one.
        QTRY_VERIFY(!opened(w, QStringLiteral("cashRegisterDialog")));

        // Opened through the service, since only the dialog is under test here. The dialog
        // requested next must pick up the new shift.
        w.services().registers()->openRegister(2000);
        w.services().navigator()->navigate(QStringLiteral("cashRegister"), {{QStringLiteral("mode"), QStringLiteral("details")}});
        QTRY_VERIFY(opened(w, QStringLiteral("cashRegisterDialog")));
        QCOMPARE(w.property("cashRegisterDialog", "title").toString(), QStringLiteral("Register Details"));
        QCOMPARE(w.text(QStringLiteral("dialogStartingCashRowValue")), QStringLiteral("₦ 2,000.00"));
        // The field for the counted cash belongs to closing mode; details mode only shows figures.
        QVERIFY(!w.shown(QStringLiteral("closingAmountField")));
        QVERIFY(w.snap(QStringLiteral("register-dialog-details")));
        QVERIFY(w.qml().click(QStringLiteral("cashRegisterDismiss")));
        QTRY_VERIFY(!opened(w, QStringLiteral("cashRegisterDialog")));

        w.services().navigator()->navigate(QStringLiteral("cashRegister"), {{QStringLiteral("mode"), QStringLiteral("closing")}});
        // Waits for the field that only closing mode shows, which proves the mode as well as the
        // dialog.
        QTRY_VERIFY(w.shown(QStringLiteral("closingAmountField")));
        QCOMPARE(w.property("cashRegisterDialog", "title").toString(), QStringLiteral("Close Register"));
        QVERIFY(w.qml().typeText(QStringLiteral("closingAmountField"), QStringLiteral("1,950")));
        QVERIFY(w.snap(QStringLiteral("register-dialog-closing")));
        QVERIFY(w.qml().click(QStringLiteral("cashRegisterConfirm")));
        QTRY_VERIFY(!opened(w, QStringLiteral("cashRegisterDialog")));
        // The dialog's notice has no full stop, while the closing screen's ends with one. The
        // comparison is exact, so the two texts are not interchangeable.
        QCOMPARE(w.notices().text(), QStringLiteral("Register closed successfully"));
        QVERIFY(!open(w));
        // Closing does not drop the shift: it stays listed for upload with the counted 1950. It is
        // the only register this test opens, hence a list of one.
        const QList<CashRegister> unsynced = w.services().registers()->getUnsyncedRegisters();
        QCOMPARE(unsynced.size(), 1);
        QCOMPARE(unsynced.first().closingAmount, std::optional<double>(1950));
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in this .cpp file; without
// it the class's meta-object code would be missing when linking.
BRIMTEL_REGISTER_TEST(TestRegisterScreens)
#include "tst_registerscreens.moc"
