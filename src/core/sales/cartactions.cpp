/*
 * Decides from a snapshot of flags whether a cart action may go ahead, and words the refusal when
 * it may not. Nothing here keeps state. The permission names in permissionOf and the flags read in
 * check follow the same split of actions, so a change to one needs the other; creditRefusal is a
 * separate question about the customer's account.
 */
#include "sales/cartactions.h"

#include "common/moneyformat.h"
#include "sales/salerules.h"

namespace CartActions {

QString permissionOf(Action action)
{
    switch (action) {
    case Action::Draft:
        return QStringLiteral("sell.draft");
    case Action::Quotation:
        return QStringLiteral("access_sell_quotation");
    // Suspend, CreditSale, CardOnly, MultiplePay and DirectCash come here, just as they fall to
    // maySell in check.
    default:
        return QStringLiteral("sell.create");
    }
}

Verdict check(Action action, const State &state)
{
    const bool permitted = action == Action::Draft ? state.mayDraft
                           : action == Action::Quotation ? state.mayQuote
                                                         : state.maySell;
    if (!permitted) {
        const QString what = action == Action::Draft ? QStringLiteral("save drafts")
                             : action == Action::Quotation ? QStringLiteral("create quotations")
                                                           : QStringLiteral("make sales");
        return {Verdict::NoPermission, QStringLiteral("You do not have permission to %1.").arg(what)};
    }
    if (!state.hasLines)
        return {Verdict::EmptyCart, QStringLiteral("Cart is empty")};
    if (state.busy && (action == Action::Draft || action == Action::CreditSale))
        return {Verdict::Busy, {}};
    return {};
}

QString creditRefusal(const Contact &customer, Money total, Money ownUnpaid, const MoneyFormat &money)
{
    // Tested before the limit, so a walk-in is refused whatever checkCredit would answer.
    if (SaleRules::isWalkIn(customer))
        return QStringLiteral("Error: Credit sales are not allowed for Walk-in Customer. Please select a registered customer.");
    const SaleRules::Credit credit = SaleRules::checkCredit(customer, total, ownUnpaid);
    if (credit.allowed())
        return {};
    return QStringLiteral("Error: Customer credit limit exceeded! Limit: %1, Current Balance: %2")
        .arg(money.text(credit.limit.toReal()), money.text(credit.balance.toReal()));
}

} // namespace CartActions
