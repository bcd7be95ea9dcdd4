#pragma once

#include "common/money.h"

#include <QDateTime>
#include <QList>

struct Expense;

// The cash a drawer should hold at a moment of the shift: the float, plus the cash the sales
// kept (received less the change handed back), less cash refunds and cash expenses. The Register
// Details dialog and the close screen both show this one figure.
struct ExpectedCash
{
    Money opening;
    Money cashSales;    // net of change
    Money cashRefunds;  // returns refunded in cash (ReturnRules::cashRefundsAfter)
    Money cashExpenses;

    Money total() const { return opening + cashSales - cashRefunds - cashExpenses; }

    // The expenses paid in cash after the shift opened.
    static Money cashExpensesAfter(const QDateTime &openedAt, const QList<Expense> &expenses);
};

// The cash a sale leaves in the drawer: its cash payments less the change of an overpayment
// (sales stored before the cash line was kept net of change still carry what was tendered).
Money cashKept(double cashPaid, double allPaid, double total);
