/*
 * Serves the cart panel of the selling screen: it turns the cart, customers, reference lists and
 * taxes into texts and lists, and turns the user's input into calls on the cart. The cart holds
 * the sale; this class keeps only the customer filter and the flag of a running customer request.
 * Each input is checked first, a refusal is shown as a red notice, and an accepted change comes
 * back through the cart's changed signal, which makes the view read the getters again. Before the
 * services are attached, the getters answer with empty or zero values and the actions do nothing.
 */
#include "cartpanelviewmodel.h"

#include "auth/authservice.h"
#include "common/detached.h"
#include "common/formatting.h"
#include "common/money.h"
#include "customers/customerservice.h"
#include "products/productservice.h"
#include "reference/referencedataservice.h"
#include "reference/taxservice.h"
#include "sales/cartprovider.h"
#include "shell/appservices.h"

#include "common/guarded.h"

#include <QPointer>

namespace {

// These two words are both what the cart stores as the discount type and what the view passes in.
const QString kFixed = QStringLiteral("fixed");
const QString kPercentage = QStringLiteral("percentage");

// Describes one drop-down: the service method that lists its entries and the cart method that
// tells the current choice. The member pointers let one loop serve all the drop-downs. The text in
// first is the entry at index 0, which stands for no choice.
struct ReferenceChoice
{
    const char *kind;
    const char *label;
    const char *first;
    const char *iconName;
    QList<RefItem> (ReferenceDataService::*list)() const;
    std::optional<qint64> (CartProvider::*current)() const;
};

// The kind is the key the view hands back to setReference. A new row here needs its own branch
// there too, because the last branch takes whatever kind is left as the commission agent.
const QList<ReferenceChoice> &referenceChoices()
{
    static const QList<ReferenceChoice> choices{
        {"priceGroup", "Price Group", "Default Selling Price", "wallet", &ReferenceDataService::priceGroups,
         &CartProvider::priceGroupId},
        {"serviceType", "Service Type", "Select a Service Type", "store", &ReferenceDataService::typesOfService,
         &CartProvider::typesOfServiceId},
        {"serviceStaff", "Service Staff", "Select a Service Staff", "person", &ReferenceDataService::serviceStaff,
         &CartProvider::serviceStaffId},
        {"agent", "Agent", "Select an Agent", "person-add", &ReferenceDataService::commissionAgents,
         &CartProvider::commissionAgentId},
    };
    return choices;
}

} // namespace

CartPanelViewModel::CartPanelViewModel(QObject *parent) : ScreenViewModel(parent) {}

void CartPanelViewModel::attach(AppServices &services)
{
    connect(services.cart(), &CartProvider::changed, this, &CartPanelViewModel::cartChanged);
    // The reference drop-downs show the cart's choices too.
    connect(services.cart(), &CartProvider::changed, this, &CartPanelViewModel::referenceChanged);
    connect(services.customers(), &CustomerService::changed, this, &CartPanelViewModel::customersChanged);
    connect(services.reference(), &ReferenceDataService::changed, this, &CartPanelViewModel::referenceChanged);
    // Anything read before this point got the fallback values, so all three groups are announced
    // once by hand.
    emit cartChanged();
    emit customersChanged();
    emit referenceChanged();
}

void CartPanelViewModel::refuse(const QString &message) const
{
    notify(message, NoticeCenter::Red);
}

// The lineKey of each entry is what the view passes back to increase, decrease, remove,
// setQuantity and the price methods to name the line.
QVariantList CartPanelViewModel::lines() const
{
    QVariantList out;
    if (!services())
        return out;
    const MoneyFormat format = money();
    for (const SaleItem &item : app().cart()->items()) {
        out.append(QVariantMap{
            {QStringLiteral("lineKey"), item.lineKey()},
            {QStringLiteral("productName"), item.productName},
            {QStringLiteral("priceText"), QStringLiteral("@ ") + format(item.unitPrice)},
            {QStringLiteral("quantity"), item.quantity},
            {QStringLiteral("lineTotalText"), format.number(item.lineTotal)},
        });
    }
    return out;
}

bool CartPanelViewModel::isEmpty() const
{
    return !services() || app().cart()->isEmpty();
}

QString CartPanelViewModel::currency() const
{
    // Before the cart is there, the default symbol stands in, so the view has a currency to show
    // from the start.
    return services() ? app().cart()->currency() : Format::defaultCurrencySymbol();
}

QString CartPanelViewModel::itemsText() const
{
    return QStringLiteral("Items: %1").arg(services() ? app().cart()->items().size() : 0);
}

QString CartPanelViewModel::totalText() const
{
    return QStringLiteral("Total: ") + totalPayableText();
}

QString CartPanelViewModel::totalPayableText() const
{
    return money()(services() ? app().cart()->total() : 0);
}

QString CartPanelViewModel::discountText() const
{
    return money()(services() ? app().cart()->discountTotal() : 0);
}

QString CartPanelViewModel::taxText() const
{
    return money()(services() ? app().cart()->taxAmount() : 0);
}

QString CartPanelViewModel::shippingText() const
{
    return money()(services() ? app().cart()->shippingCharges() : 0);
}

// Customers ---------------------------------------------------------------------------------

void CartPanelViewModel::setCustomerFilter(const QString &text)
{
    if (m_customerFilter == text)
        return;
    m_customerFilter = text;
    emit customersChanged();
}

// The filter matches any part of the name, ignoring case and outer spaces; a blank filter lists
// everyone. The walk-in customer is listed under its fixed name, as in selectedCustomerName.
QVariantList CartPanelViewModel::customers() const
{
    QVariantList out;
    if (!services())
        return out;
    const QString needle = m_customerFilter.trimmed();
    for (const Contact &c : app().customers()->customers()) {
        if (!needle.isEmpty() && !c.name.contains(needle, Qt::CaseInsensitive))
            continue;
        out.append(QVariantMap{{QStringLiteral("id"), c.id},
                               {QStringLiteral("name"), c.id == Contact::walkIn().id ? Contact::walkIn().name : c.name}});
    }
    return out;
}

// Counts all customers held, whatever the filter hides.
int CartPanelViewModel::customerCount() const
{
    return services() ? int(app().customers()->customers().size()) : 0;
}

qint64 CartPanelViewModel::selectedCustomerId() const
{
    return services() ? app().cart()->selectedCustomer().id : Contact::walkIn().id;
}

QString CartPanelViewModel::selectedCustomerName() const
{
    // The walk-in customer has one name on every screen, whatever the server calls it.
    if (!services() || app().cart()->selectedCustomer().id == Contact::walkIn().id)
        return Contact::walkIn().name;
    return app().cart()->selectedCustomer().name;
}

// The id is looked up in the full list, not the filtered one. An id that is no longer there leaves
// the cart's customer as it was.
void CartPanelViewModel::selectCustomer(qint64 id)
{
    if (!services())
        return;
    for (const Contact &c : app().customers()->customers()) {
        if (c.id == id) {
            app().cart()->selectCustomer(c, app().products()->products());
            return;
        }
    }
}

void CartPanelViewModel::addCustomer(const QString &name, const QString &phone, const QString &email,
                                     const QString &creditLimit)
{
    // While one request is running a further one is ignored, so a double press does not create the
    // customer twice.
    if (!services() || m_addingCustomer || name.trimmed().isEmpty())
        return;
    // The server refuses a customer without a mobile number: said here, not silently.
    if (phone.trimmed().isEmpty()) {
        refuse(QStringLiteral("Please enter the customer's phone number"));
        return;
    }
    // An empty credit limit is left out; one that is not an amount is refused.
    std::optional<double> credit;
    // A blank limit travels as no value, which is different from a limit of 0.
    if (!creditLimit.trimmed().isEmpty()) {
        credit = typedAmount(creditLimit);
        // typedAmount has already shown the reason.
        if (!credit)
            return;
    }
    startDetached(_addCustomer(name.trimmed(), phone.trimmed(), email.trimmed(), credit),
                  QStringLiteral("POS screen: quick add customer"));
}

// The arguments are taken by value because the coroutine goes on after addCustomer has returned
// and its own strings are gone.
QCoro::Task<void> CartPanelViewModel::_addCustomer(QString name, QString phone, QString email,
                                                   std::optional<double> credit)
{
    QPointer<CustomerService> customers = app().customers();
    // Set before the first suspension, so the check in addCustomer already holds when control
    // returns to the event loop.
    m_addingCustomer = true;
    emit addingCustomerChanged();
    auto step = co_await guarded(this, customers->createCustomer(name, phone, email, credit));
    const std::optional<Contact> created = step.value();
    // The panel may be destroyed during the wait. From here on members are used, so the coroutine
    // has to end first in that case.
    if (step.ownerGone())
        co_return;
    // Cleared before the result is looked at, so the user can try again after a failure as well as
    // after a success.
    m_addingCustomer = false;
    emit addingCustomerChanged();
    if (!created) {
        refuse(QStringLiteral("The customer could not be added. Check the connection and try again."));
        co_return;
    }
    // The customer is selected before customerAdded goes out, so a listener already finds the new
    // choice in the cart.
    app().cart()->selectCustomer(*created, app().products()->products());
    emit customerAdded();
}

// Reference choices -------------------------------------------------------------------------

QVariantList CartPanelViewModel::referenceLists() const
{
    QVariantList out;
    if (!services())
        return out;
    const ReferenceDataService &reference = *app().reference();
    const CartProvider &cart = *app().cart();
    for (const ReferenceChoice &choice : referenceChoices()) {
        const QList<RefItem> items = (reference.*choice.list)();
        // A list without entries gets no drop-down at all.
        if (items.isEmpty())
            continue;
        QStringList entries{QString::fromLatin1(choice.first)};
        int current = 0;
        const std::optional<qint64> chosen = (cart.*choice.current)();
        for (const RefItem &item : items) {
            // The size of entries before the append is the index this item will get. With the
            // default text at 0, the first item gets 1 and the third gets 3. The test for 0 keeps
            // the first match if an id appears twice; a chosen id that is not listed leaves the
            // default selected.
            if (chosen && item.id == *chosen && current == 0)
                current = int(entries.size());
            entries.append(item.name);
        }
        out.append(QVariantMap{
            {QStringLiteral("kind"), QString::fromLatin1(choice.kind)},
            {QStringLiteral("label"), QString::fromLatin1(choice.label)},
            {QStringLiteral("iconName"), QString::fromLatin1(choice.iconName)},
            {QStringLiteral("entries"), entries},
            {QStringLiteral("currentIndex"), current},
        });
    }
    return out;
}

// Takes the index as referenceLists numbered it and stores the matching id in the cart. An unknown
// kind changes nothing.
void CartPanelViewModel::setReference(const QString &kind, int index)
{
    if (!services())
        return;
    for (const ReferenceChoice &choice : referenceChoices()) {
        if (kind != QLatin1String(choice.kind))
            continue;
        const QList<RefItem> items = (app().reference()->*choice.list)();
        std::optional<qint64> id;
        // Index 0 is the default entry, so the items are shifted by one: index 2 reads
        // items.at(1). Index 0 and anything out of range leave the id empty, which clears the
        // choice.
        if (index >= 1 && index <= items.size())
            id = items.at(index - 1).id;
        CartProvider &cart = *app().cart();
        if (kind == QLatin1String("priceGroup")) {
            // A price group changes every price: the price override permission is asked.
            if (!app().auth()->hasPermission(QStringLiteral("edit_product_price_from_pos_screen"))) {
                refuse(QStringLiteral("Access Denied: Price group not allowed"));
                emit referenceChanged(); // the list shows the cart's group again
                return;
            }
            cart.setPriceGroup(id, app().products()->products());
        } else if (kind == QLatin1String("serviceType")) {
            cart.setTypesOfService(id);
        } else if (kind == QLatin1String("serviceStaff")) {
            cart.setServiceStaff(id);
        } else {
            cart.setCommissionAgentId(id);
        }
        return;
    }
}

// Lines -------------------------------------------------------------------------------------

void CartPanelViewModel::increase(qint64 lineKey)
{
    if (!services())
        return;
    const std::optional<Product> p = app().products()->products().findLineKey(lineKey);
    if (!p)
        return; // the product is no longer held: nothing happens
    // The callback holds a guarded pointer to the notices and not the panel itself, so it does not
    // depend on the panel still being there.
    QPointer<NoticeCenter> notices = app().notices();
    app().cart()->addToCart(*p, [notices](const QString &message) {
        if (notices)
            notices->show(message, NoticeCenter::Red);
    });
}

void CartPanelViewModel::decrease(qint64 lineKey)
{
    if (services())
        app().cart()->decreaseQuantity(lineKey);
}

void CartPanelViewModel::remove(qint64 lineKey)
{
    if (services())
        app().cart()->removeFromCart(lineKey);
}

// Brings a line to the typed quantity by repeating the cart's own decrease and add steps, so the
// cart's rules apply on the way. To go from 2 to 5 it keeps adding until the line holds 5. It
// returns false for text that is not a whole number, for a number below 1, for an unknown line and
// for a refused increase.
bool CartPanelViewModel::setQuantity(qint64 lineKey, const QString &text)
{
    if (!services())
        return false;
    bool ok = false;
    const qint64 wanted = text.trimmed().toLongLong(&ok);
    CartProvider *cart = app().cart();
    const SaleItem *line = cart->itemForKey(lineKey);
    if (!ok || wanted < 1 || !line)
        return false;
    if (wanted < line->quantity) {
        // The line is looked up afresh in every round, because a step can change the cart's items
        // and the earlier pointer may no longer be good.
        while (cart->itemForKey(lineKey) && cart->itemForKey(lineKey)->quantity > wanted)
            cart->decreaseQuantity(lineKey);
        return true;
    }
    const std::optional<Product> p = app().products()->products().findLineKey(lineKey);
    // Without the product nothing can be added, so the call succeeds only if the line already has
    // the wanted quantity.
    if (!p)
        return wanted == line->quantity;
    QString refusal;
    // Confirming the present quantity of a product without stock is no increase and passes.
    if (p->currentStock <= 0 && wanted > line->quantity)
        refusal = QStringLiteral("Item is out of stock.");
    // The first refusal ends the loop. If it comes when the line has reached 4 of 5, the line
    // stays at 4 and the caller gets false. The callback writes to a local variable, so it must
    // not be kept and called after addToCart returns.
    while (refusal.isEmpty() && cart->itemForKey(lineKey) && cart->itemForKey(lineKey)->quantity < wanted)
        cart->addToCart(*p, [&refusal](const QString &message) { refusal = message; });
    if (!refusal.isEmpty()) {
        refuse(refusal);
        return false;
    }
    return true;
}

void CartPanelViewModel::clearCart()
{
    if (services())
        app().cart()->clearCart();
}

// Only asks the permission and reports a refusal; the price itself is changed by applyPrice.
// Without services the answer is no.
bool CartPanelViewModel::mayOverridePrice()
{
    if (services() && app().auth()->hasPermission(QStringLiteral("edit_product_price_from_pos_screen")))
        return true;
    refuse(QStringLiteral("Access Denied: Price override not allowed"));
    return false;
}

QString CartPanelViewModel::unitPriceText(qint64 lineKey) const
{
    const SaleItem *item = services() ? app().cart()->itemForKey(lineKey) : nullptr;
    // A line that has left the cart gives an empty text.
    return item ? Format::fixed2(item->unitPrice) : QString();
}

bool CartPanelViewModel::applyPrice(qint64 lineKey, const QString &text)
{
    if (!services())
        return false;
    // Read with the current money format. Text that is not accepted leaves the line's price as it
    // was.
    const TypedAmount price = readTypedAmount(text, money(), false);
    if (!price.ok()) {
        refuse(price.error);
        return false;
    }
    app().cart()->updateItemPrice(lineKey, price.amount->toReal());
    return true;
}

// Discount ----------------------------------------------------------------------------------

bool CartPanelViewModel::mayDiscount()
{
    if (services() && app().auth()->hasPermission(QStringLiteral("discount.access")))
        return true;
    refuse(QStringLiteral("You do not have permission to apply discounts."));
    return false;
}

// Anything other than a percentage reads as fixed, so a cart without a discount starts on fixed
// too.
QString CartPanelViewModel::discountType() const
{
    const std::optional<QString> type = services() ? app().cart()->discountType() : std::nullopt;
    return type && *type == kPercentage ? kPercentage : kFixed;
}

QString CartPanelViewModel::discountValueText() const
{
    const double value = services() ? app().cart()->discountAmount() : 0;
    // No discount leaves the field empty instead of showing a zero to delete.
    return value > 0 ? Format::fixed2(value) : QString();
}

// Reads an amount and shows the reason itself when the text is refused. An empty result therefore
// means the user has been told, and callers simply stop.
std::optional<double> CartPanelViewModel::typedAmount(const QString &text, int decimals) const
{
    const TypedAmount typed = readTypedAmount(text, money(), true, decimals);
    if (!typed.ok()) {
        refuse(typed.error);
        return std::nullopt;
    }
    return typed.amount->toReal();
}

// A type other than the percentage word is stored as fixed, so the cart receives just one of the
// two words. Text that cannot be read leaves the present discount alone.
bool CartPanelViewModel::applyDiscount(const QString &type, const QString &text)
{
    if (!services())
        return false;
    // A rate is read like an amount, to four places (33.3333 %); the cart keeps the total at or
    // above zero.
    const bool percentage = type == kPercentage;
    const std::optional<double> value = typedAmount(text, percentage ? 4 : Money::defaultDecimals);
    if (!value)
        return false;
    app().cart()->setDiscount(percentage ? kPercentage : kFixed, *value);
    return true;
}

void CartPanelViewModel::clearDiscount()
{
    // The type is removed along with the amount, so discountType falls back to fixed.
    if (services())
        app().cart()->setDiscount(std::nullopt, 0);
}

// Tax ---------------------------------------------------------------------------------------

QVariantList CartPanelViewModel::taxOptions() const
{
    // The order here is the numbering that initialTaxOption and applyTax count on: 0 is no tax, 1
    // to n are the taxes in the service's order, and n + 1 is the custom amount. With three taxes,
    // Custom is option 4.
    QVariantList out{QVariantMap{{QStringLiteral("name"), QStringLiteral("No Tax")}, {QStringLiteral("rateText"), QString()}}};
    if (services()) {
        for (const Tax &tax : app().taxes()->taxes()) {
            // The rate is shown with one decimal, so 8 reads "8.0%". A rate of zero shows no text.
            out.append(QVariantMap{
                {QStringLiteral("name"), tax.name},
                {QStringLiteral("rateText"),
                 tax.amount > 0 ? QString::number(tax.amount, 'f', 1) + QLatin1Char('%') : QString()},
            });
        }
    }
    out.append(QVariantMap{{QStringLiteral("name"), QStringLiteral("Custom")}, {QStringLiteral("rateText"), QString()}});
    return out;
}

// Finds the option that matches the cart's present tax, in the numbering of taxOptions.
int CartPanelViewModel::initialTaxOption() const
{
    if (!services())
        return 0;
    const CartProvider &cart = *app().cart();
    const QList<Tax> taxes = app().taxes()->taxes();
    const int custom = int(taxes.size()) + 1;
    // Written as "not above zero", so a tax that is not a number also counts as no tax.
    if (!(cart.taxAmount() > 0))
        return 0;
    // An amount without a rate id is one typed by hand, as applyTax stores it.
    if (!cart.taxRateId())
        return custom;
    for (int i = 0; i < taxes.size(); ++i)
        if (taxes.at(i).id == *cart.taxRateId())
            return i + 1;
    // The rate in the cart is no longer among the taxes. It is offered as a custom amount, and
    // initialCustomTaxText fills in what it comes to now.
    return custom;
}

QString CartPanelViewModel::initialCustomTaxText() const
{
    const int option = initialTaxOption();
    // The field is filled only when Custom is the option to start on; with three taxes that is 4.
    if (!services() || option != int(app().taxes()->taxes().size()) + 1)
        return QString();
    return Format::fixed2(app().cart()->taxAmount());
}

// Takes an option in the numbering of taxOptions. The custom text is read only for the last
// option, and one that is refused leaves the present tax in place.
bool CartPanelViewModel::applyTax(int option, const QString &customText)
{
    if (!services())
        return false;
    CartProvider &cart = *app().cart();
    const QList<Tax> taxes = app().taxes()->taxes();
    // Option 1 is the first tax, at position 0. The taxes are read again here, so an option is
    // counted against the list as it stands now.
    if (option >= 1 && option <= taxes.size()) {
        // Worked again by the cart on every change, after the discount.
        const Tax &tax = taxes.at(option - 1);
        cart.setTaxRate(tax.id, tax.amount);
    } else if (option == int(taxes.size()) + 1) {
        const std::optional<double> amount = typedAmount(customText);
        if (!amount)
            return false;
        // The missing rate id marks the amount as typed by hand, which is how initialTaxOption
        // recognises it later.
        cart.setTax(std::nullopt, *amount);
    } else {
        // Option 0 ends here, and so does a number outside the list: both take the tax off.
        cart.setTax(std::nullopt, 0);
    }
    return true;
}

void CartPanelViewModel::clearTax()
{
    if (services())
        app().cart()->setTax(std::nullopt, 0);
}

// Shipping ----------------------------------------------------------------------------------

QString CartPanelViewModel::shippingChargesText() const
{
    const double charges = services() ? app().cart()->shippingCharges() : 0;
    // Free shipping leaves the field empty, like a discount of zero.
    return charges > 0 ? Format::fixed2(charges) : QString();
}

QString CartPanelViewModel::shippingDetailsText() const
{
    return services() ? app().cart()->shippingDetails().value_or(QString()) : QString();
}

// The charge is read first, so if it is refused the details are not stored either and the cart
// keeps its earlier shipping.
bool CartPanelViewModel::applyShipping(const QString &charges, const QString &details)
{
    if (!services())
        return false;
    const std::optional<double> amount = typedAmount(charges);
    if (!amount)
        return false;
    app().cart()->setShipping(details, *amount);
    return true;
}

void CartPanelViewModel::clearShipping()
{
    // The details go together with the charge, so no delivery note stays on a sale without
    // shipping.
    if (services())
        app().cart()->setShipping(std::nullopt, 0);
}
