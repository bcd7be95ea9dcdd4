/*
 * Turns the cart and a list of payment lines into a stored sale. Cart and account changes rebuild
 * the lists shown, while totals and balance are computed from the cart and the lines whenever they
 * are read, so each edit has only to emit the matching signal. Confirming goes through the credit
 * check, the storing of the sale, the cash drawer and the optional receipt; only then is the cart
 * emptied and the screen left. The processing flag keeps a second confirmation out meanwhile.
 */
#include "checkoutviewmodel.h"
#include "receipts/receipttemplate.h"

#include "auth/authservice.h"

#include "registers/drawerkick.h"

#include "common/apperror.h"
#include "common/detached.h"
#include "common/log.h"
#include "receipts/receiptservice.h"
#include "sales/localsalesservice.h"
#include "sales/salerules.h"

#include "common/guarded.h"

CheckoutViewModel::CheckoutViewModel(QObject *parent) : ScreenViewModel(parent)
{
    // Adding or removing a line changes whether the balance shows, whether lines can be removed
    // and whether the sale can be confirmed, and all of these are notified by balanceChanged.
    connect(&m_lines, &PaymentLinesModel::countChanged, this, &CheckoutViewModel::balanceChanged);
}

void CheckoutViewModel::attach(AppServices &services)
{
    connect(services.cart(), &CartProvider::changed, this, &CheckoutViewModel::readCart);
    connect(services.accounts(), &AccountService::changed, this, &CheckoutViewModel::readAccounts);
    readCart();
    readAccounts();
    logShown(QStringLiteral("Checkout"));
}

void CheckoutViewModel::setInitialMethod(const QString &method)
{
    if (m_initialMethod == method)
        return;
    m_initialMethod = method;
    emit parametersChanged();
}

void CheckoutViewModel::setMultiplePayments(bool multiple)
{
    if (m_multiplePayments == multiple)
        return;
    m_multiplePayments = multiple;
    emit parametersChanged();
}

QString CheckoutViewModel::amount(double value) const
{
    return money()(value);
}

// Rebuilds the order lines from scratch, so it can run on every cart change. The payment lines get
// the money format here too.
void CheckoutViewModel::readCart()
{
    const CartProvider &cart = *app().cart();
    m_lines.setMoneyFormat(money());
    m_symbol = cart.currency();
    m_orderLines.clear();
    const QList<SaleItem> items = cart.items();
    m_orderLines.reserve(items.size());
    for (const SaleItem &line : items) {
        QString quantity = QString::number(line.quantity);
        // A quantity of 2 with the unit "kg" reads "2 kg"; without a unit name the bare number
        // stays.
        if (line.unitShortName && !line.unitShortName->isEmpty())
            quantity += QStringLiteral(" ") + *line.unitShortName;
        m_orderLines.append(QVariantMap{
            {QStringLiteral("quantityText"), quantity},
            {QStringLiteral("name"), line.productName},
            {QStringLiteral("unitPriceText"), amount(line.unitPrice) + QStringLiteral(" each")},
            {QStringLiteral("lineTotalText"), amount(line.lineTotal)},
        });
    }
    emit cartChanged();
    // The cart total is one side of the balance, so a cart change moves the balance and the
    // confirm button as well.
    emit balanceChanged();
}

void CheckoutViewModel::readAccounts()
{
    m_accounts.clear();
    for (const PaymentAccount &account : app().accounts()->accounts()) {
        QString text = account.name;
        // An account "Bank" with the number 123 reads "Bank (123)"; without a number only the name
        // is shown.
        if (account.accountNumber && !account.accountNumber->isEmpty())
            text += QStringLiteral(" (") + *account.accountNumber + QStringLiteral(")");
        m_accounts.append(QVariantMap{{QStringLiteral("id"), account.id}, {QStringLiteral("text"), text}});
    }
    emit accountsChanged();
}

QString CheckoutViewModel::orderHeader() const
{
    return QStringLiteral("Order Items (%1)").arg(m_orderLines.size());
}

QString CheckoutViewModel::subtotalText() const { return services() ? amount(app().cart()->subtotal()) : QString(); }
bool CheckoutViewModel::showDiscount() const { return services() && app().cart()->discountTotal() > 0; }
QString CheckoutViewModel::discountText() const
{
    // The total is negated for display: a discount of 5 is formatted as -5.
    return services() ? money()(-app().cart()->discountTotal()) : QString();
}
bool CheckoutViewModel::showTax() const { return services() && app().cart()->taxAmount() > 0; }
QString CheckoutViewModel::taxText() const { return services() ? amount(app().cart()->taxAmount()) : QString(); }
bool CheckoutViewModel::showShipping() const { return services() && app().cart()->shippingCharges() > 0; }
QString CheckoutViewModel::shippingText() const { return services() ? amount(app().cart()->shippingCharges()) : QString(); }
QString CheckoutViewModel::totalText() const { return services() ? amount(app().cart()->total()) : QString(); }
QString CheckoutViewModel::currencyPrefix() const { return m_symbol + QStringLiteral(" "); }

bool CheckoutViewModel::balanceOwed() const
{
    return services() && SaleRules::balanceOf(app().cart()->totalMoney(), m_lines.totalPaid()).owed();
}

QString CheckoutViewModel::balanceLabel() const
{
    return balanceOwed() ? QStringLiteral("Balance Remaining") : QStringLiteral("Change Due");
}

QString CheckoutViewModel::balanceText() const
{
    if (!services())
        return QString();
    const SaleRules::Balance balance = SaleRules::balanceOf(app().cart()->totalMoney(), m_lines.totalPaid());
    // Takes the same owed-or-change decision as balanceLabel(), so the label and the amount agree.
    return amount((balance.owed() ? balance.remaining : balance.change).toReal());
}

bool CheckoutViewModel::canConfirm() const
{
    // A refused amount text blocks the confirmation even when the other lines would cover the
    // total, and so does a sale already being processed.
    if (!services() || m_isProcessing || m_lines.rowCount() == 0 || !m_lines.amountError().isEmpty())
        return false;
    const CartProvider &cart = *app().cart();
    return SaleRules::canConfirm(cart.totalMoney(), m_lines.totalPaid(), cart.selectedCustomer());
}

QString CheckoutViewModel::confirmHint() const
{
    if (!services() || m_isProcessing || m_lines.rowCount() == 0 || canConfirm())
        return QString();
    // The refused amount comes first, as it has to be corrected before the question of full
    // payment matters.
    if (const QString refused = m_lines.amountError(); !refused.isEmpty())
        return refused;
    return QStringLiteral("Pay the total in full, or choose a registered customer to leave a balance.");
}

// Sums what the customer still owes on sales not yet synced, for the credit check in
// _processSale().
Money CheckoutViewModel::ownUnpaid(const Contact &customer) const
{
    return SaleRules::unpaidFor(app().localSales()->getUnsyncedSales(), customer.id);
}

void CheckoutViewModel::confirmFromKeyboard()
{
    if (canConfirm())
        confirm();
    else if (!confirmHint().isEmpty())
        notify(confirmHint(), NoticeCenter::Red);
}

void CheckoutViewModel::setAutoSaveReceipt(bool on)
{
    if (m_autoSaveReceipt == on)
        return;
    m_autoSaveReceipt = on;
    emit autoSaveReceiptChanged();
}

void CheckoutViewModel::setProcessing(bool processing)
{
    if (m_isProcessing == processing)
        return;
    m_isProcessing = processing;
    emit processingChanged();
    // canConfirm and confirmHint depend on the processing flag but are notified by balanceChanged,
    // so without this the button would keep its old state.
    emit balanceChanged();
}

void CheckoutViewModel::fillLines()
{
    // Existing lines are left alone, so a repeated call neither doubles them nor overwrites typed
    // amounts.
    if (!services() || m_lines.rowCount() > 0)
        return;
    if (m_multiplePayments) {
        m_lines.append(QStringLiteral("cash"), 0);
        m_lines.append(QStringLiteral("card"), 0);
    } else {
        // A single payment starts with the whole total, while the two lines of a split payment
        // start at zero.
        m_lines.append(m_initialMethod, app().cart()->total());
    }
}

void CheckoutViewModel::addLine(const QString &method)
{
    m_lines.append(method, 0);
}

void CheckoutViewModel::removeLine(int row)
{
    // The last line cannot be removed.
    if (m_lines.rowCount() > 1)
        m_lines.remove(row);
}

void CheckoutViewModel::fillRemaining(int row)
{
    if (!services() || row < 0 || row >= m_lines.rowCount())
        return;
    // With a total of 100 and lines of 30 and 20, filling the second gives others = 50 - 20 = 30
    // and a value of 70. If the other lines already exceed the total, the value is held at zero
    // instead of going negative.
    const Money others = m_lines.totalPaid() - Money::fromReal(m_lines.lines().at(row).amount);
    const Money value = Money::max(app().cart()->totalMoney() - others, Money());
    m_lines.setAmount(row, value.toReal(), true);
    emit balanceChanged();
}

void CheckoutViewModel::setAmountText(int row, const QString &text)
{
    const TypedAmount typed = readTypedAmount(text, money());
    if (typed.ok())
        m_lines.setAmount(row, typed.amount->toReal(), false);
    else
        m_lines.setAmountError(row, typed.error);
    emit balanceChanged();
}

void CheckoutViewModel::setReference(int row, const QString &text) { m_lines.setReference(row, text); }
void CheckoutViewModel::setNote(int row, const QString &text) { m_lines.setNote(row, text); }

void CheckoutViewModel::setAccount(int row, qint64 accountId)
{
    // A negative id stands for no account chosen, since the call takes a plain number.
    m_lines.setAccount(row, accountId >= 0 ? std::optional<qint64>(accountId) : std::nullopt);
}

void CheckoutViewModel::confirm()
{
    if (canConfirm())
        startDetached(_processSale(), QStringLiteral("Checkout: confirm"));
}

// Stores the sale and finishes the checkout. Refusals and a failed save leave the cart and the
// payment lines in place, so the cashier can correct them and confirm again.
QCoro::Task<void> CheckoutViewModel::_processSale()
{
    // Checked here as well, because this coroutine can be awaited directly without passing through
    // confirm().
    if (!services() || m_isProcessing)
        co_return;
    AppServices &services = app();
    CartProvider &cart = *services.cart();
    const Money total = cart.totalMoney();
    const Money paid = m_lines.totalPaid();
    const Contact customer = cart.selectedCustomer();

    // The open part of this sale is checked together with the customer's unsynced debt: with a
    // total of 100 and 60 paid, 40 is to go on credit.
    const SaleRules::Credit credit = SaleRules::checkCredit(customer, total - paid, ownUnpaid(customer));
    if (credit.refusal == SaleRules::Credit::WalkIn) {
        notify(QStringLiteral("Error: Partial or Credit payments are not allowed for Walk-in Customer. Please pay in full or select a registered customer."),
               NoticeCenter::Red);
        co_return;
    }
    if (credit.refusal == SaleRules::Credit::LimitExceeded) {
        services.notices()->show(QStringLiteral("Error: Customer credit limit exceeded! Limit: %1, Balance: %2")
                                     .arg(money().text(credit.limit.toReal()),
                                          money().text(credit.balance.toReal())),
                                 NoticeCenter::Red, 5000);
        co_return;
    }

    // Set after the refusals, which return without resetting it, and before the first wait, during
    // which another press could arrive.
    setProcessing(true);
    const QString paymentStatus = SaleRules::paymentStatus(total, paid);
    SaleDraft draft{
        .items = cart.items(),
        .finalTotal = total.toReal(),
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
        .status = QStringLiteral("final"),
        .paymentStatus = paymentStatus,
        // Cash net of the change handed back, no empty lines.
        .payments = SaleRules::settledPayments(m_lines.payments(), total),
        // The group the cashier chose for the cart; a customer's own group is the server's to know.
        .priceGroupId = cart.priceGroupId(),
        .fromQuotation = cart.sourceQuotation(),
    };

    // What the receipt tells beyond the record: the buyer's name, the cashier, and the cash
    // handed over (the stored cash line keeps only what stays in the drawer).
    ReceiptParty receiptParty;
    if (!customer.name.isEmpty())
        receiptParty.customerName = customer.name;
    if (const std::optional<User> &user = services.auth()->user())
        receiptParty.cashierName = user->displayName();
    Money tendered;
    bool anyCash = false;
    // Reads the lines as entered, not the settled payments of the draft: for a total of 80 paid
    // with a 100 note, the receipt gets 100 as cash tendered.
    for (const SalePayment &p : m_lines.payments()) {
        if (p.method.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0) {
            tendered += Money::fromReal(p.amount);
            anyCash = true;
        }
    }
    // Without a cash line the field stays unset, which differs from a cash line of zero.
    if (anyCash)
        receiptParty.cashTendered = tendered.toReal();
    draft.cashierName = receiptParty.cashierName;

    // The draft is moved away here and must not be read afterwards; the receipt uses receiptParty,
    // which is kept apart.
    auto created = co_await guarded(this, services.sales()->createSale(std::move(draft)));
    if (created.ownerGone())
        co_return;
    if (created.failed()) {
        notify(QStringLiteral("Error: ") + created.failure(), NoticeCenter::Red);
        // Turns the confirm button on again for another try.
        setProcessing(false);
        co_return;
    }
    // Called before the receipt is started, so the drawer does not wait for it.
    openDrawerForCash(services, created.value());
    if (m_autoSaveReceipt) {
        auto printed = co_await guarded(this, services.receipts()->printSale(created.value(), receiptParty));
        // The sale is already stored, so a failed receipt is only logged and the checkout goes on
        // to its end.
        if (printed.failed())
            blog(QStringLiteral("Receipt save failed but sale was saved: ") + printed.error());
        else if (!printed.ownerGone())
            services.notices()->show(QStringLiteral("Receipt saved: ") + printed.value(), NoticeCenter::Dark, 5000);
        // Needed after both outcomes, since everything below uses the view model.
        if (printed.ownerGone())
            co_return;
    }
    // The cart is emptied only once the sale is stored. The processing flag is still set, so the
    // changed totals cannot enable the confirm button in between.
    cart.clearCart();
    notify(QStringLiteral("✓ Sale completed successfully!"));
    setProcessing(false);
    back();
}
