/*
 * Works out the cash that expenses take from a drawer and the cash that a sale leaves in it.
 */
#include "registers/expectedcash.h"

#include "expenses/expense.h"

namespace {
bool isCash(const QString &method)
{
    return method.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
}
} // namespace

Money ExpectedCash::cashExpensesAfter(const QDateTime &openedAt, const QList<Expense> &expenses)
{
    Money sum;
    for (const Expense &expense : expenses) {
        if (expense.transactionDate <= openedAt)
            continue;
        // Recorded payments win over the single method, so a split expense counts its cash part
        // only.
        if (!expense.payments.isEmpty()) {
            for (const SalePayment &p : expense.payments)
                if (isCash(p.method))
                    sum += Money::fromReal(p.amount);
        } else if (isCash(expense.paymentMethod.value_or(QString()))) {
            sum += Money::fromReal(expense.finalTotal);
        }
    }
    return sum;
}

Money cashKept(double cashPaid, double allPaid, double total)
{
    const Money cash = Money::fromReal(cashPaid);
    // Paid 50 cash and 50 card on 80: change is 20, so 30 stays. An underpayment gives zero
    // change.
    const Money change = Money::max(Money::fromReal(allPaid) - Money::fromReal(total), Money());
    return Money::max(cash - change, Money());
}
