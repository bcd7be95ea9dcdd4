#pragma once

#include "common/clock.h"
#include "common/money.h"
#include "customers/contact.h"
#include "products/catalogue.h"
#include "products/product.h"
#include "sales/sale.h"
#include "sales/saleitem.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class BusinessDetailsSource;
class CustomerSource;
class RecordStore;

// The terminal's one cart: lines (one per line key), customer, order discount, tax, shipping
// and the reference choices. Observable; the customer display mirrors it by listening.
class CartProvider : public QObject
{
    Q_OBJECT
public:
    using ErrorCallback = std::function<void(const QString &message)>;

    CartProvider(CustomerSource &customers, BusinessDetailsSource &business, RecordStore &store,
                 Clock clock = systemClock(), UuidGenerator newId = systemUuidGenerator(),
                 QObject *parent = nullptr);

    // Queries.
    QList<SaleItem> items() const { return m_items; } // a copy: later changes do not show through
    Contact selectedCustomer() const; // the walk-in customer when none is selected
    // Worked in the minor unit, each line rounded: the figures the screens, the stored sale
    // and the upload share. The discount never exceeds the subtotal.
    double subtotal() const;
    double discountTotal() const;
    double total() const;
    Money subtotalMoney() const;
    Money discountMoney() const;
    Money totalMoney() const;
    QString currency() const;
    bool isEmpty() const { return m_items.isEmpty(); }
    const SaleItem *itemForKey(qint64 lineKey) const;

    double discountAmount() const { return m_discountAmount; }
    std::optional<QString> discountType() const { return m_discountType; }
    double taxAmount() const { return m_taxAmount; }
    std::optional<qint64> taxRateId() const { return m_taxRateId; }
    double shippingCharges() const { return m_shippingCharges; }
    std::optional<QString> shippingDetails() const { return m_shippingDetails; }
    bool isKitchenOrder() const { return m_isKitchenOrder; }
    std::optional<qint64> priceGroupId() const { return m_priceGroupId; }
    std::optional<qint64> typesOfServiceId() const { return m_typesOfServiceId; }
    std::optional<qint64> serviceStaffId() const { return m_serviceStaffId; }
    std::optional<qint64> commissionAgentId() const { return m_commissionAgentId; }

    // Changes; each notifies before it returns.
    // Refusals ("Item is out of stock.", "Only 2.0 items available in stock.") go to onError
    // only and leave the cart unchanged.
    void addToCart(const Product &product, const ErrorCallback &onError = {});
    void decreaseQuantity(qint64 lineKey);
    void removeFromCart(qint64 lineKey);
    void updateItemPrice(qint64 lineKey, double price);
    void setDiscount(std::optional<QString> type, double amount);
    // A fixed tax amount (a custom tax, or none).
    void setTax(std::optional<qint64> taxRateId, double taxAmount);
    // A rate tax: its amount is worked again on every change of the cart, on the subtotal
    // after the discount.
    void setTaxRate(qint64 taxRateId, double ratePercent);
    std::optional<double> taxRate() const { return m_taxRate; }
    void setShipping(std::optional<QString> details, double charges);
    void setCommissionAgentId(std::optional<qint64> id);
    void setServiceStaff(std::optional<qint64> id);
    void setTypesOfService(std::optional<qint64> id);
    // Both re-price the lines from the given product list (the current catalogue).
    void setPriceGroup(std::optional<qint64> priceGroupId, const Catalogue &products);
    void selectCustomer(const Contact &customer, const Catalogue &products);
    void clearCart(); // keeps the commission agent

    // Parks the cart in suspended_sales_box and empties it once stored. A failed write is
    // passed on and the cart stays as it was. An empty cart parks nothing.
    QCoro::Task<void> suspendSale();
    // Replaces the cart with a parked sale, prices as stored. Removing it from the box is the
    // caller's step.
    void resumeSale(const Sale &sale);
    // The saved quotation the cart was loaded from to be sold; a completed sale marks it
    // converted. Cleared with the cart.
    void setSourceQuotation(std::optional<QString> localId) { m_sourceQuotation = std::move(localId); }
    const std::optional<QString> &sourceQuotation() const { return m_sourceQuotation; }

signals:
    void changed();

private:
    double _getPriceForProduct(const Product &product) const;
    static double _calculateLineTotal(qint64 quantity, const std::optional<QString> &discountType,
                                      double unitPrice, double discountAmount);
    void _recalculateItemPrices(const Catalogue &products);
    void _updateSelectedCustomer();
    void notify();
    void retax();
    void resetState();
    void reindexLines();
    int indexOfKey(qint64 lineKey) const;

    CustomerSource &m_customers;
    BusinessDetailsSource &m_business;
    RecordStore &m_store;
    Clock m_clock;
    UuidGenerator m_newId;

    QList<SaleItem> m_items;
    QHash<qint64, int> m_lineIndex; // line key -> position in m_items
    std::optional<Contact> m_selectedCustomer;
    double m_discountAmount = 0;
    std::optional<QString> m_discountType;
    double m_taxAmount = 0;
    std::optional<qint64> m_taxRateId;
    std::optional<double> m_taxRate; // percent, while the tax is a rate
    // Lines whose price the cashier set: they keep it when their quantity changes.
    QSet<qint64> m_overriddenKeys;
    double m_shippingCharges = 0;
    std::optional<QString> m_shippingDetails;
    bool m_isKitchenOrder = false;
    std::optional<qint64> m_priceGroupId;
    std::optional<QString> m_sourceQuotation;
    std::optional<qint64> m_typesOfServiceId;
    std::optional<qint64> m_serviceStaffId;
    std::optional<qint64> m_commissionAgentId;
};
