/*
 * Gathers the parts of a shift's expected cash: the opening float, the cash taken, the cash
 * refunds and the cash expenses.
 */
#include "shiftexpectedcash.h"

#include "expenses/expense.h"
#include "history/salesindex.h"
#include "sales/salereturns.h"
#include "shell/appservices.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

ExpectedCash shiftExpectedCash(AppServices &services, const CashRegister &open)
{
    ExpectedCash cash;
    cash.opening = Money::fromReal(open.openingAmount);
    // Sales, refunds and expenses are all cut at the same openedAt; a different start for one of
    // them would mix in another shift's money.
    cash.cashSales = Money::fromReal(services.salesIndex()->shiftCashAfter(open.openedAt).cashTaken);
    cash.cashRefunds = ReturnRules::cashRefundsAfter(
        open.openedAt, services.store()->box(BoxNames::saleReturns).values<SaleReturn>());
    cash.cashExpenses = ExpectedCash::cashExpensesAfter(
        open.openedAt, services.store()->box(BoxNames::expenses).values<Expense>());
    return cash;
}
