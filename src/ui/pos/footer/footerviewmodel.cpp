/*
 * Offers the selling screen's closing actions on the current cart: store it as a draft or credit
 * sale, ask for a quotation, suspend it, or go on to checkout. Buttons and function keys pass
 * through one rule check, CartActions::check(), fed with a snapshot of cart, permissions and busy
 * flag. Drafts and credit sales are stored here by one coroutine, while card, cash and multiple
 * payments only navigate to the checkout screen. The cart, sales and notices belong to the shared
 * services; this object keeps only its compact, active and busy flags. Until the services are
 * attached, the actions do nothing and the queries answer false or empty.
 */
#include "footerviewmodel.h"

#include "auth/authservice.h"
#include "common/apperror.h"
#include "common/log.h"
#include "receipts/receiptservice.h"
#include "common/detached.h"
#include "common/formatting.h"
#include "sales/cartactions.h"
#include "sales/localsalesservice.h"
#include "sales/salerules.h"

#include "common/guarded.h"


using CartActions::Action;

FooterViewModel::FooterViewModel(QObject *parent) : ScreenViewModel(parent) {}

void FooterViewModel::attach(AppServices &services)
{
    connect(services.cart(), &CartProvider::changed, this, &FooterViewModel::cartChanged);
    connect(services.auth(), &AuthService::changed, this, &FooterViewModel::permissionsChanged);
    // Whether an action is ready depends on the cart, the permissions and the busy flag, so a
    // change in any of the three has to re-announce readiness.
    for (auto signal : {&FooterViewModel::cartChanged, &FooterViewModel::permissionsChanged, &FooterViewModel::busyChanged})
        connect(this, signal, this, &FooterViewModel::readinessChanged);
    // Anything read before the services came got false or empty text; these two signals make it be
    // read again, and through the connections above readiness follows.
    emit cartChanged();
    emit permissionsChanged();
}

void FooterViewModel::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    emit compactChanged();
}

void FooterViewModel::setActive(bool active)
{
    if (m_active == active)
        return;
    // functionKey() ignores every key while this is false.
    m_active = active;
    emit activeChanged();
}

bool FooterViewModel::hasLines() const
{
    return services() && !app().cart()->isEmpty();
}

QString FooterViewModel::totalText() const
{
    if (!services())
        return QString();
    return money()(app().cart()->total());
}

bool FooterViewModel::allowed(const QString &permission) const
{
    return services() && app().auth()->hasPermission(permission);
}

bool FooterViewModel::canDraft() const { return allowed(CartActions::permissionOf(Action::Draft)); }
bool FooterViewModel::canQuote() const { return allowed(CartActions::permissionOf(Action::Quotation)); }
// The credit sale's permission stands for selling in general: state() passes it on as maySell,
// whichever action is being checked.
bool FooterViewModel::canSell() const { return allowed(CartActions::permissionOf(Action::CreditSale)); }

CartActions::State FooterViewModel::state() const
{
    // Built afresh for each check, so a verdict never rests on an earlier cart or permission.
    return CartActions::State{.hasLines = hasLines(), .busy = m_busy, .mayDraft = canDraft(), .maySell = canSell(),
                              .mayQuote = canQuote()};
}

bool FooterViewModel::ready(Action action) const
{
    return CartActions::check(action, state()).allowed();
}

// With `say` set, a refusal that carries a reason is shown in red; one without a reason stays
// silent. The return value is the same either way.
bool FooterViewModel::may(Action action, bool say) const
{
    const CartActions::Verdict verdict = CartActions::check(action, state());
    if (say && !verdict.reason.isEmpty())
        notify(verdict.reason, NoticeCenter::Red);
    return verdict.allowed();
}

bool FooterViewModel::draftReady() const { return ready(Action::Draft); }
bool FooterViewModel::quotationReady() const { return ready(Action::Quotation); }
bool FooterViewModel::suspendReady() const { return ready(Action::Suspend); }
bool FooterViewModel::creditReady() const { return ready(Action::CreditSale); }
bool FooterViewModel::cardReady() const { return ready(Action::CardOnly); }
bool FooterViewModel::canViewSales() const { return allowed(QStringLiteral("sell.view")); }

QString FooterViewModel::draftLabel() const { return m_compact ? QStringLiteral("Draft") : QStringLiteral("Save Draft"); }
QString FooterViewModel::creditLabel() const { return m_compact ? QStringLiteral("Credit") : QStringLiteral("Credit Sale"); }
QString FooterViewModel::cardLabel() const { return m_compact ? QStringLiteral("Card") : QStringLiteral("Card Only"); }
QString FooterViewModel::multiLabel() const { return m_compact ? QStringLiteral("Multi") : QStringLiteral("Multiple Pay"); }
QString FooterViewModel::cashLabel() const { return m_compact ? QStringLiteral("Cash") : QStringLiteral("Direct Cash"); }
QString FooterViewModel::historyLabel() const { return m_compact ? QStringLiteral("History") : QStringLiteral("Recent Sales"); }

void FooterViewModel::saveDraft()
{
    if (services() && may(Action::Draft))
        startDetached(_quickSale(QStringLiteral("draft")), QStringLiteral("Footer: draft"));
}

void FooterViewModel::creditSale()
{
    if (services() && may(Action::CreditSale))
        startDetached(_quickSale(QStringLiteral("final")), QStringLiteral("Footer: credit sale"));
}

// Stores the cart as a "draft" or "final" sale with nothing paid. The status is taken by value
// because the coroutine goes on after its caller has returned.
QCoro::Task<void> FooterViewModel::_quickSale(QString status)
{
    CartProvider &cart = *app().cart();
    if (cart.isEmpty())
        co_return;
    const bool draft = status == QLatin1String("draft");
    // A copy, so the sale and its receipt name the same customer even if the selection changes
    // during the waits below.
    const Contact customer = cart.selectedCustomer();
    // Credit already given in sales still waiting to sync is handed to the check beside this
    // cart's total. A draft puts nothing on the account and skips this.
    if (!draft) {
        // The whole total goes on the account.
        const Money ownUnpaid = SaleRules::unpaidFor(app().localSales()->getUnsyncedSales(), customer.id);
        const QString refusal = CartActions::creditRefusal(customer, cart.totalMoney(), ownUnpaid, money());
        if (!refusal.isEmpty()) {
            // A refusal returns before the busy flag is raised, so there is nothing to undo.
            app().notices()->show(refusal, NoticeCenter::Red,
                                  SaleRules::isWalkIn(customer) ? NoticeCenter::defaultDurationMs : 5000);
            co_return;
        }
    }

    // The cart is read in full before the first wait, so what is stored is the cart as it stood at
    // the press. Draft and credit sale alike go in as due with no payments; only the credit sale
    // carries its source quotation.
    SaleDraft sale{
        .items = cart.items(),
        .finalTotal = cart.total(),
        .discountType = cart.discountType(),
        .discountAmount = cart.discountAmount(),
        .taxRateId = cart.taxRateId(),
        .taxAmount = cart.taxAmount(),
        .shippingCharges = cart.shippingCharges(),
        .shippingDetails = cart.shippingDetails(),
        .contactId = customer.id,
        .isKitchenOrder = cart.isKitchenOrder(),
        .typesOfServiceId = cart.typesOfServiceId(),
        .resWaiterId = cart.serviceStaffId(),
        .commissionAgentId = cart.commissionAgentId(),
        .status = status,
        .paymentStatus = QStringLiteral("due"),
        .payments = {},
        // The customer's own group, not the one chosen in the cart panel.
        .priceGroupId = customer.sellingPriceGroupId,
        .fromQuotation = draft ? std::nullopt : cart.sourceQuotation(),
    };

    if (const std::optional<User> &user = app().auth()->user())
        sale.cashierName = user->displayName();

    // A second press while this one is stored would store the cart twice.
    m_busy = true;
    emit busyChanged();
    auto stored = co_await guarded(this, app().sales()->createSale(std::move(sale)));
    if (stored.ownerGone())
        co_return; // the selling screen has closed: the cart stays for the next one
    // A credit sale gets its receipt too: the customer takes away what they owe.
    if (!stored.failed() && !draft) {
        ReceiptParty party;
        party.customerName = customer.name;
        // The sale is already stored here, so a failed receipt is only logged and the cart is
        // still cleared below. The failure is logged before the owner check because logging needs
        // nothing from this object.
        auto printed = co_await guarded(this, app().receipts()->printSale(stored.value(), party));
        if (printed.failed())
            blog(QStringLiteral("Receipt save failed but sale was saved: ") + printed.error());
        if (printed.ownerGone())
            co_return;
    }
    // Busy has covered both storing and printing. It is lowered on failure too: the cart is still
    // full then, and the cashier can try again.
    m_busy = false;
    emit busyChanged();
    if (stored.failed()) {
        notify(QStringLiteral("Error: ") + stored.failure(), NoticeCenter::Red);
        co_return;
    }
    // Reached only once the sale is stored; every earlier exit leaves the cart as it was.
    cart.clearCart();
    if (draft)
        notify(QStringLiteral("Draft saved locally!"), NoticeCenter::Blue);
    else
        notify(QStringLiteral("Credit Sale logged successfully!"), NoticeCenter::Green);
}

void FooterViewModel::openQuotation()
{
    if (services() && may(Action::Quotation, true))
        emit quotationRequested();
}

void FooterViewModel::askSuspend()
{
    if (services() && may(Action::Suspend))
        emit suspendConfirmationRequested();
}

void FooterViewModel::suspend()
{
    if (services())
        startDetached(_suspend(), QStringLiteral("Footer: suspend"));
}

// After the wait only the local services pointer is used, never a member, which is why the notices
// are shown through it and not through notify().
QCoro::Task<void> FooterViewModel::_suspend()
{
    // The services outlive the footer; the notice is due even when the screen has closed.
    AppServices *services = this->services();
    try {
        co_await services->cart()->suspendSale();
    } catch (...) {
        // The cart was not cleared: nothing is lost, and the cashier is told.
        services->notices()->show(QStringLiteral("Error: ") + withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
        co_return;
    }
    // Shown once the cart is stored, whether or not the screen is still open.
    services->notices()->show(QStringLiteral("Sale suspended successfully"));
}

// Hands the payment method to preselect and the multiple-payment choice to the checkout route. A
// refusal is silent here.
void FooterViewModel::openCheckout(Action action, const QString &method, bool multiple)
{
    if (!services() || !may(action))
        return;
    navigate(QStringLiteral("checkout"),
             {{QStringLiteral("initialMethod"), method}, {QStringLiteral("multiplePayments"), multiple}});
}

void FooterViewModel::cardOnly() { openCheckout(Action::CardOnly, QStringLiteral("card"), false); }
// Multiple payment starts from cash, like directCash(); only the flag tells the two apart.
void FooterViewModel::multiplePay() { openCheckout(Action::MultiplePay, QStringLiteral("cash"), true); }
void FooterViewModel::directCash() { openCheckout(Action::DirectCash, QStringLiteral("cash"), false); }

void FooterViewModel::clear()
{
    if (services())
        app().cart()->clearCart();
}

void FooterViewModel::openHistory()
{
    // canViewSales() is already false without services, so no separate test is needed.
    if (canViewSales())
        navigate(QStringLiteral("salesHistory"));
}

void FooterViewModel::openSuspendedSales()
{
    if (services())
        navigate(QStringLiteral("suspendedSales"));
}

// True only when the key started its action. An inactive footer, another key or a refused action
// gives false, the refusal having shown its reason.
bool FooterViewModel::functionKey(int key)
{
    if (!m_active || !services())
        return false;
    // A key that cannot act says why: a silent key looks broken at the counter.
    const auto acted = [this](Action action) { return may(action, true); };
    switch (key) {
    case Qt::Key_F4:
        // The top bar's pause button is always shown once the window has the dialog.
        if (!app().navigator()->hasRoute(QStringLiteral("suspendedSales")))
            return false;
        openSuspendedSales();
        return true;
    case Qt::Key_F8:
        if (!acted(Action::Suspend))
            return false;
        // Emitted directly because the check has just passed; askSuspend() would only repeat it.
        emit suspendConfirmationRequested();
        return true;
    case Qt::Key_F9:
        if (!acted(Action::Quotation))
            return false;
        emit quotationRequested();
        return true;
    case Qt::Key_F10:
        if (!acted(Action::DirectCash))
            return false;
        // directCash() checks again, but silently, so a refusal is shown once, by the check above.
        directCash();
        return true;
    case Qt::Key_F12:
        if (!acted(Action::MultiplePay))
            return false;
        multiplePay();
        return true;
    default:
        return false;
    }
}
