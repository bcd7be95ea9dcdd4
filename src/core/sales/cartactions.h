#pragma once

#include "common/money.h"
#include "customers/contact.h"

#include <QString>

class MoneyFormat;

// What the selling screen's footer may do with the cart now, and why not: the footer's view-model
// asks these and only presents the answers (a disabled button, a red notice).
namespace CartActions {

enum class Action { Draft, Quotation, Suspend, CreditSale, CardOnly, MultiplePay, DirectCash };

// What the answers depend on.
struct State
{
    bool hasLines = false;
    bool busy = false;     // a quick sale (draft, credit) is being stored
    bool mayDraft = false; // sell.draft
    bool maySell = false;  // sell.create
    bool mayQuote = false; // access_sell_quotation
};

struct Verdict
{
    enum Refusal { None, NoPermission, EmptyCart, Busy };
    Refusal refusal = None;
    QString reason; // what the cashier is told; empty when allowed and while busy (a repeated press)
    bool allowed() const { return refusal == None; }
};

// In this order: the permission, the cart's lines, a quick sale under way (drafts and credit
// sales only: they store the cart).
Verdict check(Action action, const State &state);

// The permission an action needs on the server.
QString permissionOf(Action action);

// Why a credit sale of `total` cannot go on the customer's account, or empty when it can: the
// walk-in customer never owes (even a total of 0), and a limit counts this terminal's own
// unpaid sales (`ownUnpaid`). Amounts in the refusal are in the business's money format.
QString creditRefusal(const Contact &customer, Money total, Money ownUnpaid, const MoneyFormat &money);

} // namespace CartActions
