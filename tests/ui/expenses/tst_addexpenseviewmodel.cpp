/*
 * Works the expense dialog's view model directly, without clicking through the dialog. The amount
 * and tax functions are static and are called alone; the other tests hand the services to a view
 * model with setServices, set indices and texts as the dialog would and, where an expense is
 * tried, call submit(). What came of it is read from the added signal, the error texts, the local
 * expenses box and the simulator's state. Indices are positions in the lists the model offers, not
 * ids.
 */
#include "expenses/addexpenseviewmodel.h"
#include "expenses/expenseservice.h"
#include "notices/noticecenter.h"
#include "shell/appservices.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/appwindow.h"
#include "support/scriptedserver.h"
#include "support/terminalfixture.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QtTest>

using test::AppWindow;
using test::TerminalFixture;

// The expense dialog's rules: the amount checks in their order, the tax on the amount, the
// location that must be chosen, the categories and their sub-categories, and the expense that
// reaches the simulator.
class TestAddExpenseViewModel : public QObject
{
    Q_OBJECT

    static QVariantList names(const QVariantList &choices)
    {
        // One entry per choice in the same order, so an index found in the names can be set as the
        // index of the choice.
        QVariantList out;
        for (const QVariant &c : choices)
            out.append(c.toMap().value(QStringLiteral("name")));
        return out;
    }

private slots:
    void amountChecks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << "Required";
        QTest::newRow("blank") << "  " << "Required";
        QTest::newRow("letters") << "abc" << "Invalid amount";
        // An empty error stands for an accepted amount. Commas pass where they group thousands, so
        // 12,500 is fine and 1,00 is not.
        QTest::newRow("grouped") << "12,500" << "";
        QTest::newRow("misgrouped") << "1,00" << "Invalid amount";
        QTest::newRow("not a number") << "nan" << "Invalid amount";
        QTest::newRow("zero") << "0" << "Must be > 0";
        QTest::newRow("negative") << "-5" << "Must be > 0";
        QTest::newRow("fine") << "12.50" << "";
    }
    void amountChecks()
    {
        QFETCH(QString, text);
        QTEST(AddExpenseViewModel::checkAmount(text), "error");
    }

    void taxIsComputedOnTheAmount()
    {
        // The rate is a percentage taken of the entered amount: 100 x 7.5 / 100 is 7.5.
        QCOMPARE(AddExpenseViewModel::taxOn(100, 7.5), 7.5);
        QCOMPARE(AddExpenseViewModel::taxOn(250, 0), 0.0);
    }

    // A business without locations: nothing chosen, and the dialog cannot be submitted.
    void noLocationCannotBeSubmitted()
    {
        // Nothing listens at the base URL and the terminal is set unreachable before it starts, so
        // no locations can be fetched.
        TerminalFixture t(TerminalFixture::Options{
            .baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()),
            .clientId = QStringLiteral("3"),
            .clientSecret = QStringLiteral("secret"),
            .fakeConnectivity = true,
        });
        t.connectivity->setReachable(false);
        QVERIFY(t.start());
        AddExpenseViewModel vm;
        vm.setServices(&t.services());
        QCOMPARE(vm.locationIndex(), -1);
        QSignalSpy added(&vm, &AddExpenseViewModel::added);
        // A second fault beside the missing location: one submit reports both, so the checks do
        // not stop at the first.
        vm.setAmountText(QStringLiteral("abc"));
        vm.submit();
        QCOMPARE(vm.locationError(), QStringLiteral("Required"));
        QCOMPARE(vm.amountError(), QStringLiteral("Invalid amount"));
        // That no signal comes cannot be waited for, so some time is given before the count is
        // read.
        test::letFaultsShow(50);
        QCOMPARE(added.count(), 0);
        QCOMPARE(t.services().store()->box(BoxNames::expenses).length(), 0);
        QCOMPARE(vm.paymentMethods(), QStringList({"CASH", "CARD", "BANK TRANSFER", "CHEQUE", "OTHER"}));
        QCOMPARE(vm.amountPrefix(), QStringLiteral("₦ "));
    }

    void categoriesAndExpenseAgainstTheServer()
    {
        AppWindow w;
        QVERIFY(w.startTerminal(AppWindow::LoggedIn));
        // The selling screen fetches the taxes when it opens; the dialog shows what is held.
        test::await(w.services().taxes()->fetchTaxes());
        AddExpenseViewModel vm;
        vm.setServices(&w.services());
        QCOMPARE(vm.locationIndex(), 0); // the first location
        QTRY_VERIFY(!vm.categories().isEmpty());
        QCOMPARE(names(vm.categories()).first().toString(), QStringLiteral("Utilities"));
        QVERIFY(!vm.subCategoryEnabled()); // no category yet

        vm.setCategoryIndex(0); // Utilities
        QCOMPARE(names(vm.subCategories()), QVariantList({"Electricity", "Water", "Internet"}));
        vm.setSubCategoryIndex(1);
        vm.setCategoryIndex(1); // Transport: its own children, and nothing chosen among them
        QCOMPARE(vm.subCategoryIndex(), -1);
        QCOMPARE(names(vm.subCategories()), QVariantList({"Fuel", "Delivery"}));
        vm.setCategoryIndex(names(vm.categories()).indexOf(QStringLiteral("Staff Welfare")));
        QVERIFY(!vm.subCategoryEnabled());
        // Order matters: setting the category clears the sub-category, as with Transport above, so
        // Water is picked after Utilities.
        vm.setCategoryIndex(0);
        vm.setSubCategoryIndex(1); // Water

        const int vat = names(vm.taxes()).indexOf(QStringLiteral("VAT"));
        QVERIFY(vat >= 0);
        vm.setTaxIndex(vat);
        vm.setPaymentIndex(2); // bank_transfer
        vm.setAmountText(QStringLiteral("100"));
        vm.setNoteText(QStringLiteral("water bill"));
        QSignalSpy added(&vm, &AddExpenseViewModel::added);
        vm.submit();
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(w.notices().text(), QStringLiteral("Expense added and queued for sync"));
        QCOMPARE(w.notices().kind(), NoticeCenter::Green);

        const QList<Expense> stored = w.services().store()->box(BoxNames::expenses).values<Expense>();
        QCOMPARE(stored.size(), 1);
        // The tax is a share of the 100 entered and is not added on top: the final total stays
        // 100, and the server gets 100 - 7.5 = 92.5 as the total before tax.
        QCOMPARE(stored.first().taxAmount, 7.5);
        QCOMPARE(stored.first().finalTotal, 100.0);
        QCOMPARE(stored.first().categoryId, std::optional<qint64>(1));
        QCOMPARE(stored.first().subCategoryId, std::optional<qint64>(7));
        QCOMPARE(stored.first().paymentMethod, std::optional<QString>(QStringLiteral("bank_transfer")));

        // The added signal tells of the local record; the upload follows after it, so the
        // simulator is polled.
        QTRY_COMPARE(w.sim().state()["expenses"].size(), 1u);
        // Kept in a variable because received refers into it.
        const auto state = w.sim().state();
        const auto &received = state["expenses"][0]["received"];
        QCOMPARE(received["final_total"].get<double>(), 100.0);
        QCOMPARE(received["tax_amount"].get<double>(), 7.5);
        QCOMPARE(received["total_before_tax"].get<double>(), 92.5);
        QCOMPARE(received["payment"][0]["method"].get<std::string>(), std::string("bank_transfer"));
        // The back office records it as paid: a payment of its method and amount.
        QCOMPARE(received["payments"].size(), 1u);
        QCOMPARE(received["payments"][0]["method"].get<std::string>(), std::string("bank_transfer"));
        QCOMPARE(received["payments"][0]["amount"].get<double>(), 100.0);
    }

    // The branch chosen in the settings is the expense's location, as for sales and registers.
    void theSellingLocationIsChosen()
    {
        AppWindow w;
        QVERIFY(w.startTerminal(AppWindow::LoggedIn));
        // Set before the services are handed over, so the view model finds it when it picks its
        // location. Id 2 is the second location, hence index 1.
        w.services().settings()->setTerminalLocationId(2);
        AddExpenseViewModel vm;
        vm.setServices(&w.services());
        QCOMPARE(vm.locationIndex(), 1);
        QCOMPARE(w.services().business()->locations().at(1).id, 2);
    }
};

BRIMTEL_REGISTER_TEST(TestAddExpenseViewModel)
#include "tst_addexpenseviewmodel.moc"
