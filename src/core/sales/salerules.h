#pragma once

#include "common/money.h"
#include "customers/contact.h"
#include "sales/salepayment.h"

#include <QList>
#include <QString>

struct Sale;

// The rules a sale is taken by, decided in money (minor units), never on raw reals. The
// checkout and the selling screen's quick sales ask these and only present the answers.
namespace SaleRules {

// The anonymous buyer, who can never owe.
bool isWalkIn(const Contact &customer);

// "paid" when the payments cover the total (a zero total is paid), "partial" when something is
// paid, else "due".
QString paymentStatus(Money total, Money paid);

// What the checkout's balance strip shows.
struct Balance
{
    Money remaining; // still to pay, zero when covered
    Money change;    // to hand back, zero when not overpaid
    bool owed() const { return remaining.isPositive(); }
};
Balance balanceOf(Money total, Money paid);

// Whether the cashier can confirm: full payment, or a registered customer who may owe the rest
// (the credit check of the confirmation then decides).
bool canConfirm(Money total, Money paid, const Contact &customer);

// The credit check of a sale leaving `unpaid` on the customer's account. `ownUnpaid` is what
// the customer owes on this terminal's sales that the downloaded debt does not count yet.
struct Credit
{
    enum Refusal { Allowed, WalkIn, LimitExceeded };
    Refusal refusal = Allowed;
    Money limit;
    Money balance; // the debt the check counted, before this sale
    bool allowed() const { return refusal == Allowed; }
};
Credit checkCredit(const Contact &customer, Money unpaid, Money ownUnpaid = {});

// What the customer owes on the given sales of this terminal (final ones, less their payments).
Money unpaidFor(const QList<Sale> &sales, qint64 contactId);

// What a sale still leaves unpaid on the account: its total less its payments, never below zero.
Money unpaidOf(const Sale &sale);

// The payments of a completed sale as they are stored and uploaded: each amount rounded to the
// minor unit, zero lines dropped, and the change handed back taken off the cash lines (the last
// first), so the cash line records what stays in the drawer. Change beyond the cash stays on
// the other lines.
QList<SalePayment> settledPayments(const QList<SalePayment> &payments, Money total);

Money sumOf(const QList<SalePayment> &payments);

// The figures of a completed sale rounded to the minor unit, once, before it is stored: lines,
// discount (a percentage stays a rate), tax, shipping, total and payments. The stored sale,
// its receipt and its upload then carry the same numbers.
void roundFigures(Sale &sale);

} // namespace SaleRules
