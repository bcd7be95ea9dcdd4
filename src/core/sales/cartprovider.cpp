/*
 * Holds the cart being built and works its totals from the lines each time they are asked for. A
 * change to lines or charges ends in notify, which first works a rate tax again and then emits
 * changed, so listeners read settled figures. Lines live in m_items and m_lineIndex finds them by
 * key; the two must move together, so removals and wholesale replacement are followed by
 * reindexLines. Prices come from the product under the cart's price group, else the customer's,
 * unless the cashier has set the line's price.
 */
#include "sales/cartprovider.h"

#include "business/businessdetailssource.h"
#include "common/formatting.h"
#include "customers/customersource.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <unordered_map>
#include <vector>

namespace {
// An order discount of another type, or of none, is taken as a fixed amount, while a line discount
// of another type counts as no discount.
const QString kPercentage = QStringLiteral("percentage");
const QString kFixed = QStringLiteral("fixed");

// The line with a new quantity and price; everything else of the line is kept.
SaleItem repriced(const SaleItem &line, qint64 quantity, double unitPrice, double lineTotal)
{
    // The callers pass a line that lives in m_items, so the result is built as a separate copy
    // before it is stored over that line.
    SaleItem out = line;
    out.quantity = quantity;
    out.unitPrice = unitPrice;
    out.lineTotal = lineTotal;
    return out;
}
}

CartProvider::CartProvider(CustomerSource &customers, BusinessDetailsSource &business, RecordStore &store,
                           Clock clock, UuidGenerator newId, QObject *parent)
    : QObject(parent),
      m_customers(customers),
      m_business(business),
      m_store(store),
      m_clock(std::move(clock)),
      m_newId(std::move(newId))
{
    // Chooses a customer at once, before the source has signalled anything.
    _updateSelectedCustomer();
    // A customer added offline now exists on the server: a cart that chose it keeps it.
    connect(&m_customers, &CustomerSource::contactReplaced, this, [this](qint64 temporaryId, const Contact &contact) {
        // If the temporary id were kept, the next changed signal would look for it, miss it once
        // the list no longer holds it, and fall back to another customer.
        if (m_selectedCustomer && m_selectedCustomer->id == temporaryId)
            m_selectedCustomer = contact;
    });
    // Only the customer is refreshed. The lines keep their prices, since no catalogue is at hand
    // to work them again.
    connect(&m_customers, &CustomerSource::changed, this, [this] {
        _updateSelectedCustomer();
        notify();
    });
    // The currency may have changed.
    connect(&m_business, &BusinessDetailsSource::changed, this, &CartProvider::notify);
}

Contact CartProvider::selectedCustomer() const
{
    return m_selectedCustomer.value_or(Contact::walkIn());
}

const SaleItem *CartProvider::itemForKey(qint64 lineKey) const
{
    const int i = indexOfKey(lineKey);
    // The pointer goes into m_items, so it holds only until the next change of the cart.
    return i < 0 ? nullptr : &m_items.at(i);
}

Money CartProvider::subtotalMoney() const
{
    // Rounding comes before adding: with two decimals, two lines at 1.004 make 2.00, where
    // rounding their sum of 2.008 would make 2.01. The stored lineTotal takes no part.
    Money sum;
    for (const SaleItem &line : m_items)
        sum += Money::fromReal(line.unitPrice * double(line.quantity));
    return sum;
}

Money CartProvider::discountMoney() const
{
    const Money sub = subtotalMoney();
    // On a subtotal of 50, 10 percent gives 5. A fixed 60 is brought down to 50 by the limits
    // below, and a negative amount is brought up to 0.
    const Money discount = m_discountType == kPercentage ? sub.percent(m_discountAmount) : Money::fromReal(m_discountAmount);
    // A discount takes the goods down to nothing at most: the sale never pays the customer.
    return Money::min(Money::max(discount, Money()), Money::max(sub, Money()));
}

Money CartProvider::totalMoney() const
{
    // Tax and shipping come after the capped discount, so goods discounted to nothing with
    // shipping of 5 and no tax still total 5.
    return subtotalMoney() - discountMoney() + Money::fromReal(m_taxAmount) + Money::fromReal(m_shippingCharges);
}

double CartProvider::subtotal() const
{
    return subtotalMoney().toReal();
}

double CartProvider::discountTotal() const
{
    return discountMoney().toReal();
}

double CartProvider::total() const
{
    return totalMoney().toReal();
}

QString CartProvider::currency() const
{
    return currencySymbolOf(m_business.details());
}

void CartProvider::addToCart(const Product &product, const ErrorCallback &onError)
{
    const qint64 key = product.lineKey();
    // Untracked stock has no limit.
    const double stock = product.stockTracked ? product.currentStock : 0;
    const int i = indexOfKey(key);
    if (i < 0) {
        // A new line starts at one whole unit, so a stock of 0.5 refuses it while a stock of 1 is
        // enough.
        if (stock > 0 && stock < 1) {
            if (onError)
                onError(QStringLiteral("Item is out of stock."));
            return;
        }
        const double price = _getPriceForProduct(product);
        SaleItem line;
        line.productId = product.id;
        line.productName = product.name;
        line.quantity = 1;
        line.variationId = product.variationId;
        line.unitPrice = price;
        line.lineTotal = price;
        line.unitShortName = product.unitShortName;
        // Indexed before the append, while the list's size is still the position the new line will
        // take.
        m_lineIndex.insert(key, int(m_items.size()));
        m_items.append(line);
    } else {
        const SaleItem &line = m_items.at(i);
        // A stock of 0 or less is not checked: the selling screen refuses such products itself.
        if (stock > 0 && double(line.quantity + 1) > stock) {
            // With 2.5 in stock a second unit passes, but a third ends here because 3 is more than
            // 2.5.
            if (onError)
                onError(QStringLiteral("Only ") + Format::real(stock) + QStringLiteral(" items available in stock."));
            return;
        }
        // A price the cashier set stays with its line.
        const double price = m_overriddenKeys.contains(key) ? line.unitPrice : _getPriceForProduct(product);
        const qint64 quantity = line.quantity + 1;
        // The whole line moves to the price just found, not only the unit being added.
        m_items[i] = repriced(line, quantity, price, double(quantity) * price);
    }
    notify();
}

void CartProvider::decreaseQuantity(qint64 lineKey)
{
    const int i = indexOfKey(lineKey);
    if (i < 0)
        return;
    const SaleItem &line = m_items.at(i);
    if (line.quantity < 2) {
        m_items.removeAt(i);
        // A mark left behind would shield a later line with the same key from repricing.
        m_overriddenKeys.remove(lineKey);
        // Removal shifts the following lines down by one, so their indexed positions are wrong
        // until this has run.
        reindexLines();
    } else {
        const qint64 quantity = line.quantity - 1;
        m_items[i] = repriced(line, quantity, line.unitPrice, double(quantity) * line.unitPrice);
    }
    notify();
}

void CartProvider::removeFromCart(qint64 lineKey)
{
    const int i = indexOfKey(lineKey);
    if (i >= 0) {
        m_items.removeAt(i);
        m_overriddenKeys.remove(lineKey);
        reindexLines();
    }
    // An unknown key still notifies here, whereas decreaseQuantity returns without a signal.
    notify();
}

void CartProvider::updateItemPrice(qint64 lineKey, double price)
{
    const int i = indexOfKey(lineKey);
    if (i < 0)
        return;
    const SaleItem &line = m_items.at(i);
    // The mark is set even if the price equals the catalogue's, and lasts until the line is
    // removed or the cart is reset.
    m_overriddenKeys.insert(lineKey);
    m_items[i] = repriced(line, line.quantity, price,
                          _calculateLineTotal(line.quantity, line.discountType, price, line.discountAmount));
    notify();
}

void CartProvider::setDiscount(std::optional<QString> type, double amount)
{
    m_discountType = std::move(type);
    m_discountAmount = amount;
    notify();
}

void CartProvider::setTax(std::optional<qint64> taxRateId, double taxAmount)
{
    m_taxRateId = taxRateId;
    m_taxAmount = taxAmount;
    // With a rate left in place, notify would at once overwrite the fixed amount with one worked
    // from that rate.
    m_taxRate.reset();
    notify();
}

void CartProvider::setTaxRate(qint64 taxRateId, double ratePercent)
{
    m_taxRateId = taxRateId;
    m_taxRate = ratePercent;
    // The amount for the new rate is filled in by retax, within this call and before listeners
    // hear of it.
    notify();
}

void CartProvider::retax()
{
    // A subtotal of 100 less a discount of 20, taxed at 15 percent, gives 12. Without a rate the
    // fixed amount stays as it was set.
    if (m_taxRate)
        m_taxAmount = (subtotalMoney() - discountMoney()).percent(*m_taxRate).toReal();
}

void CartProvider::setShipping(std::optional<QString> details, double charges)
{
    m_shippingDetails = std::move(details);
    m_shippingCharges = charges;
    notify();
}

void CartProvider::setCommissionAgentId(std::optional<qint64> id)
{
    m_commissionAgentId = id;
    notify();
}

void CartProvider::setServiceStaff(std::optional<qint64> id)
{
    m_serviceStaffId = id;
    notify();
}

void CartProvider::setTypesOfService(std::optional<qint64> id)
{
    m_typesOfServiceId = id;
    notify();
}

void CartProvider::setPriceGroup(std::optional<qint64> priceGroupId, const Catalogue &products)
{
    m_priceGroupId = priceGroupId;
    // This also sends the notification, and does so even when no line gets a new price.
    _recalculateItemPrices(products);
}

void CartProvider::selectCustomer(const Contact &customer, const Catalogue &products)
{
    // Set before the lines are repriced, because the customer's price group decides when the cart
    // has none of its own.
    m_selectedCustomer = customer;
    _recalculateItemPrices(products);
}

void CartProvider::clearCart()
{
    resetState();
    notify();
}

void CartProvider::resetState()
{
    // Sends no signal itself; the caller notifies once the cart has its final shape. A new field
    // of the cart needs a line here, or its value carries over into the next sale.
    m_items.clear();
    m_lineIndex.clear();
    m_selectedCustomer = Contact::walkIn();
    m_discountAmount = 0;
    m_discountType.reset();
    m_taxAmount = 0;
    m_taxRateId.reset();
    m_taxRate.reset();
    m_overriddenKeys.clear();
    m_shippingCharges = 0;
    m_shippingDetails.reset();
    m_isKitchenOrder = false;
    m_priceGroupId.reset();
    m_sourceQuotation.reset();
    m_typesOfServiceId.reset();
    m_serviceStaffId.reset();
}

// The body never suspends. An exception from the write is held by the task and reaches the caller
// when it is awaited.
QCoro::Task<void> CartProvider::suspendSale()
{
    if (m_items.isEmpty())
        co_return;
    const Contact customer = selectedCustomer();
    Sale sale;
    sale.localId = m_newId();
    sale.products = m_items;
    sale.finalTotal = total();
    sale.transactionDate = m_clock();
    sale.taxRateId = m_taxRateId;
    sale.taxAmount = m_taxAmount;
    sale.discountType = m_discountType;
    sale.discountAmount = m_discountAmount;
    sale.shippingCharges = m_shippingCharges;
    sale.shippingDetails = m_shippingDetails;
    sale.isKitchenOrder = m_isKitchenOrder;
    sale.contactId = customer.id;
    // Writes down the group the prices were worked under, which resumeSale then has to tell apart
    // from a choice made for the cart.
    sale.sellingPriceGroupId = m_priceGroupId ? m_priceGroupId : customer.sellingPriceGroupId;
    sale.typesOfServiceId = m_typesOfServiceId;
    sale.resWaiterId = m_serviceStaffId;
    // Throws on a failed write, before the cart is touched.
    m_store.box(BoxNames::suspendedSales).addRecord(std::move(sale));
    clearCart();
}

void CartProvider::resumeSale(const Sale &sale)
{
    // Emptied and refilled under one notification, so the display never shows the empty cart.
    resetState();
    m_items = sale.products;
    // resetState emptied the index, so lookups by key would miss these lines until it is built
    // again.
    reindexLines();
    m_discountAmount = sale.discountAmount;
    m_discountType = sale.discountType;
    m_taxAmount = sale.taxAmount;
    m_taxRateId = sale.taxRateId;
    m_shippingCharges = sale.shippingCharges;
    m_shippingDetails = sale.shippingDetails;
    // Stands when the sale names no contact or the contact is not in the current list.
    m_selectedCustomer = Contact::walkIn();
    for (const Contact &c : m_customers.customers()) {
        if (sale.contactId && c.id == *sale.contactId) {
            m_selectedCustomer = c;
            break;
        }
    }
    // A parked cart records its customer's own group as its price group; taken as the cart's
    // choice it would outlive that customer, and choosing another one would not reprice.
    if (sale.sellingPriceGroupId != m_selectedCustomer->sellingPriceGroupId)
        m_priceGroupId = sale.sellingPriceGroupId;
    m_isKitchenOrder = sale.isKitchenOrder;
    m_typesOfServiceId = sale.typesOfServiceId;
    m_serviceStaffId = sale.resWaiterId;
    notify();
}

double CartProvider::_getPriceForProduct(const Product &product) const
{
    return product.getPrice(m_priceGroupId ? m_priceGroupId : selectedCustomer().sellingPriceGroupId);
}

double CartProvider::_calculateLineTotal(qint64 quantity, const std::optional<QString> &discountType, double unitPrice,
                                         double discountAmount)
{
    const double gross = unitPrice * double(quantity);
    // Two units at 10 make 20 gross; a 10 percent discount leaves 18. A fixed discount is taken
    // once from the whole line, not per unit.
    if (discountType == kPercentage)
        return gross - discountAmount * gross / 100;
    if (discountType == kFixed)
        return gross - discountAmount;
    return gross;
}

void CartProvider::_recalculateItemPrices(const Catalogue &products)
{
    // Each line looks its product up by line key (the stored catalogue keeps an index of them):
    // the catalogue is never walked for a cart of a few lines.
    for (int i = 0; i < m_items.size(); ++i) {
        const SaleItem &line = m_items.at(i);
        const std::optional<Product> product = products.findLineKey(line.lineKey());
        if (!product || m_overriddenKeys.contains(line.lineKey()))
            continue; // not in the list, or priced by the cashier: the line keeps its price
        const double price = _getPriceForProduct(*product);
        m_items[i] = repriced(line, line.quantity, price, double(line.quantity) * price);
    }
    notify();
}

void CartProvider::_updateSelectedCustomer()
{
    // Tries the current choice by id, then a walk-in entry, then the first in the list, so a
    // customer is selected on each path. It does not notify; callers do so where it is needed.
    try {
        const QList<Contact> list = m_customers.customers();
        if (list.isEmpty()) {
            m_selectedCustomer = Contact::walkIn();
            return;
        }
        // Nobody is selected yet when the constructor calls this, and id 1 is then looked for.
        const qint64 wanted = m_selectedCustomer ? m_selectedCustomer->id : 1;
        for (const Contact &c : list) {
            if (c.id == wanted) {
                // The entry replaces the held copy even though the id is the same, so changed
                // details take effect.
                m_selectedCustomer = c;
                return;
            }
        }
        // Both tests share one pass, so the entry that comes first in the list wins, whether it
        // matches by name or by id.
        for (const Contact &c : list) {
            if (c.name.toLower().contains(QStringLiteral("walk-in")) || c.id == 1) {
                m_selectedCustomer = c;
                return;
            }
        }
        m_selectedCustomer = list.first();
    } catch (...) {
        // A customer list that cannot be read leaves a usable cart instead of an exception in the
        // constructor or a slot.
        m_selectedCustomer = Contact::walkIn();
    }
}

void CartProvider::notify()
{
    retax();
    emit changed();
}

void CartProvider::reindexLines()
{
    // Should two lines share a key, the later position wins, because insert replaces the earlier
    // one.
    m_lineIndex.clear();
    m_lineIndex.reserve(m_items.size());
    for (int i = 0; i < m_items.size(); ++i)
        m_lineIndex.insert(m_items.at(i).lineKey(), i);
}

int CartProvider::indexOfKey(qint64 lineKey) const
{
    // Position 0 is a real line, so a missing key is told by -1.
    return m_lineIndex.value(lineKey, -1);
}

