#include "shell/appservices.h"
#include "shell/navigator.h"
#include "support/appwindow.h"

#include <QtTest>

using test::AppWindow;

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

// The expense dialog in the main window over the simulator: its checks on screen, the
// sub-category that follows the category, and an expense that reaches the server.
class TestAddExpenseDialog : public QObject
{
    Q_OBJECT

private slots:
    void addAnExpense()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        w.services().navigator()->navigate(QStringLiteral("addExpense"));
        QTRY_VERIFY(opened(w, QStringLiteral("addExpenseDialog")));
        QObject *subCategory = w.qml().find(QStringLiteral("expenseSubCategory"));
        QVERIFY(!subCategory->property("enabled").toBool());
        QCOMPARE(subCategory->property("hint").toString(), QStringLiteral("N/A"));
        QVERIFY(w.property("expenseLocation", "currentIndex").toInt() == 0);
        QCOMPARE(w.property("expensePaymentMethod", "currentText").toString(), QStringLiteral("CASH"));
        QVERIFY(w.snap(QStringLiteral("expense")));

        QVERIFY(w.qml().click(QStringLiteral("expenseSubmit")));
        QTRY_COMPARE(w.property("expenseAmount", "errorText").toString(), QStringLiteral("Required"));
        QVERIFY(w.qml().typeText(QStringLiteral("expenseAmount"), QStringLiteral("-5")));
        QVERIFY(w.qml().click(QStringLiteral("expenseSubmit")));
        QTRY_COMPARE(w.property("expenseAmount", "errorText").toString(), QStringLiteral("Must be > 0"));
        QVERIFY(w.snap(QStringLiteral("expense-errors")));

        // A category with children enables the sub-category.
        QObject *vm = w.property("addExpenseDialog", "viewModel").value<QObject *>();
        QTRY_VERIFY(w.property("expenseCategory", "count").toInt() > 0);
        vm->setProperty("categoryIndex", 0);
        QTRY_VERIFY(subCategory->property("enabled").toBool());
        QCOMPARE(subCategory->property("hint").toString(), QStringLiteral("Select Sub-Category"));

        // The amount typed over the refused one.
        QVERIFY(w.qml().retypeText(QStringLiteral("expenseAmount"), QStringLiteral("2500")));
        QVERIFY(w.qml().click(QStringLiteral("expenseSubmit")));
        QTRY_VERIFY(!opened(w, QStringLiteral("addExpenseDialog")));
        QCOMPARE(w.notices().text(), QStringLiteral("Expense added and queued for sync"));
        QTRY_COMPARE(w.sim().state()["expenses"].size(), 1u);
        QCOMPARE(w.sim().state()["expenses"][0]["received"]["final_total"].get<double>(), 2500.0);
    }
};

BRIMTEL_REGISTER_TEST(TestAddExpenseDialog)
#include "tst_addexpensedialog.moc"
