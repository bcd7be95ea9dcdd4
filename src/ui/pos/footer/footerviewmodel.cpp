#include "footerviewmodel.h"

#include "common/apperror.h"
#include "common/detached.h"
#include "sales/localsalesservice.h"
#include "sales/salerules.h"

#include <QPointer>

namespace {
const QString kSellCreate = QStringLiteral("sell.create");
}

FooterViewModel::FooterViewModel(QObject *parent) : ScreenViewModel(parent) {}

void FooterViewModel::attach(AppServices &services)
{
    connect(services.cart(), &CartProvider::changed, this, &FooterViewModel::cartChanged);
    connect(services.auth(), &AuthService::changed, this, &FooterViewModel::permissionsChanged);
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

bool FooterViewModel::canDraft() const { return allowed(QStringLiteral("sell.draft")); }
bool FooterViewModel::canQuote() const { return allowed(QStringLiteral("access_sell_quotation")); }
bool FooterViewModel::canSell() const { return allowed(kSellCreate); }
bool FooterViewModel::canViewSales() const { return allowed(QStringLiteral("sell.view")); }

QString FooterViewModel::draftLabel() const { return m_compact ? QStringLiteral("Draft") : QStringLiteral("Save Draft"); }
QString FooterViewModel::creditLabel() const { return m_compact ? QStringLiteral("Credit") : QStringLiteral("Credit Sale"); }
QString FooterViewModel::cardLabel() const { return m_compact ? QStringLiteral("Card") : QStringLiteral("Card Only"); }
QString FooterViewModel::multiLabel() const { return m_compact ? QStringLiteral("Multi") : QStringLiteral("Multiple Pay"); }
QString FooterViewModel::cashLabel() const { return m_compact ? QStringLiteral("Cash") : QStringLiteral("Direct Cash"); }
QString FooterViewModel::historyLabel() const { return m_compact ? QStringLiteral("History") : QStringLiteral("Recent Sales"); }

void FooterViewModel::saveDraft()
{
    if (canDraft() && hasLines() && !m_busy)
        startDetached(_quickSale(QStringLiteral("draft")), QStringLiteral("Footer: draft"));
}

void FooterViewModel::creditSale()
{
    if (canSell() && hasLines() && !m_busy)
        startDetached(_quickSale(QStringLiteral("final")), QStringLiteral("Footer: credit sale"));
}

QCoro::Task<void> FooterViewModel::_quickSale(QString status)
{
    CartProvider &cart = *app().cart();
    if (cart.isEmpty())
        co_return;
    const bool draft = status == QLatin1String("draft");
    const Contact customer = cart.selectedCustomer();
    if (!draft) {
        // The whole total goes on the account, so the walk-in refusal stands even for a total of 0.
        if (SaleRules::isWalkIn(customer)) {
            notify(QStringLiteral("Error: Credit sales are not allowed for Walk-in Customer. Please select a registered customer."),
                   NoticeCenter::Red);
            co_return;
        }
        const Money ownUnpaid = SaleRules::unpaidFor(app().localSales()->getUnsyncedSales(), customer.id);
        const SaleRules::Credit credit = SaleRules::checkCredit(customer, cart.totalMoney(), ownUnpaid);
        if (!credit.allowed()) {
            app().notices()->show(QStringLiteral("Error: Customer credit limit exceeded! Limit: %1, Current Balance: %2")
                                      .arg(money().text(credit.limit.toReal()),
                                           money().text(credit.balance.toReal())),
                                  NoticeCenter::Red, 5000);
            co_return;
        }
    }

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
    };

    // A second press while this one is stored would store the cart twice.
    m_busy = true;
    emit busyChanged();
    QPointer<FooterViewModel> self(this);
    QString failure;
    try {
        co_await app().sales()->createSale(std::move(sale));
    } catch (...) {
        failure = withoutExceptionPrefix(currentErrorText());
    }
    if (!self)
        co_return; // the selling screen has closed: the cart stays for the next one
    m_busy = false;
    emit busyChanged();
    if (!failure.isEmpty()) {
        notify(QStringLiteral("Error: ") + failure, NoticeCenter::Red);
        co_return;
    }
    cart.clearCart();
    if (draft)
        notify(QStringLiteral("Draft saved locally!"), NoticeCenter::Blue);
    else
        notify(QStringLiteral("Credit Sale logged successfully!"), NoticeCenter::Green);
}

void FooterViewModel::openQuotation()
{
    if (!canQuote())
        return;
    if (!hasLines()) {
        notify(QStringLiteral("Cart is empty"), NoticeCenter::Red);
        return;
    }
    emit quotationRequested();
}

void FooterViewModel::askSuspend()
{
    if (canSell() && hasLines())
        emit suspendConfirmationRequested();
}

void FooterViewModel::suspend()
{
    if (services())
        startDetached(_suspend(), QStringLiteral("Footer: suspend"));
}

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

void FooterViewModel::openCheckout(const QString &method, bool multiple)
{
    if (!canSell() || !hasLines())
        return;
    navigate(QStringLiteral("checkout"),
             {{QStringLiteral("initialMethod"), method}, {QStringLiteral("multiplePayments"), multiple}});
}

void FooterViewModel::cardOnly() { openCheckout(QStringLiteral("card"), false); }
void FooterViewModel::multiplePay() { openCheckout(QStringLiteral("cash"), true); }
void FooterViewModel::directCash() { openCheckout(QStringLiteral("cash"), false); }

void FooterViewModel::clear()
{
    if (services())
        app().cart()->clearCart();
}

void FooterViewModel::openHistory()
{
    if (canViewSales())
        navigate(QStringLiteral("salesHistory"));
}

void FooterViewModel::openSuspendedSales()
{
    if (services())
        navigate(QStringLiteral("suspendedSales"));
}

bool FooterViewModel::functionKey(int key)
{
    if (!m_active || !services())
        return false;
    // A key that cannot act says why: a silent key looks broken at the counter.
    const auto refused = [this](bool allowed, const QString &permissionText) {
        if (!allowed)
            notify(permissionText, NoticeCenter::Red);
        else if (!hasLines())
            notify(QStringLiteral("Cart is empty"), NoticeCenter::Red);
        return !allowed || !hasLines();
    };
    const QString noSale = QStringLiteral("You do not have permission to make sales.");
    switch (key) {
    case Qt::Key_F4:
        // The top bar's pause button is always shown once the window has the dialog.
        if (!app().navigator()->hasRoute(QStringLiteral("suspendedSales")))
            return false;
        openSuspendedSales();
        return true;
    case Qt::Key_F8:
        if (refused(canSell(), noSale))
            return false;
        askSuspend();
        return true;
    case Qt::Key_F9:
        if (refused(canQuote(), QStringLiteral("You do not have permission to create quotations.")))
            return false;
        openQuotation();
        return true;
    case Qt::Key_F10:
        if (refused(canSell(), noSale))
            return false;
        directCash();
        return true;
    case Qt::Key_F12:
        if (refused(canSell(), noSale))
            return false;
        multiplePay();
        return true;
    default:
        return false;
    }
}
