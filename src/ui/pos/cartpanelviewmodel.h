#pragma once

#include "common/money.h"
#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <QVariantList>

// The selling screen's cart panel and its dialogs. It keeps nothing of its own: every text is
// read from the cart when asked, and every change is one cart operation.
class CartPanelViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // [{lineKey, productName, priceText, quantity, lineTotalText}] in cart order.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY cartChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY cartChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY cartChanged)
    Q_PROPERTY(QString itemsText READ itemsText NOTIFY cartChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)
    Q_PROPERTY(QString totalPayableText READ totalPayableText NOTIFY cartChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY cartChanged)
    Q_PROPERTY(QString taxText READ taxText NOTIFY cartChanged)
    Q_PROPERTY(QString shippingText READ shippingText NOTIFY cartChanged)

    // The customer drop-down: the entries that contain the typed filter, in the service's order.
    Q_PROPERTY(QString customerFilter READ customerFilter WRITE setCustomerFilter NOTIFY customersChanged)
    Q_PROPERTY(QVariantList customers READ customers NOTIFY customersChanged)
    Q_PROPERTY(int customerCount READ customerCount NOTIFY customersChanged)
    Q_PROPERTY(qint64 selectedCustomerId READ selectedCustomerId NOTIFY cartChanged)
    Q_PROPERTY(QString selectedCustomerName READ selectedCustomerName NOTIFY cartChanged)
    Q_PROPERTY(bool addingCustomer READ addingCustomer NOTIFY addingCustomerChanged)

    // The reference drop-downs present: [{kind, label, iconName, entries: [first, names...],
    // currentIndex}], entry 0 standing for no choice.
    Q_PROPERTY(QVariantList referenceLists READ referenceLists NOTIFY referenceChanged)

public:
    explicit CartPanelViewModel(QObject *parent = nullptr);

    QVariantList lines() const;
    bool isEmpty() const;
    QString currency() const;
    QString itemsText() const;
    QString totalText() const;
    QString totalPayableText() const;
    QString discountText() const;
    QString taxText() const;
    QString shippingText() const;

    QString customerFilter() const { return m_customerFilter; }
    void setCustomerFilter(const QString &text);
    QVariantList customers() const;
    int customerCount() const;
    qint64 selectedCustomerId() const;
    QString selectedCustomerName() const;
    bool addingCustomer() const { return m_addingCustomer; }
    QVariantList referenceLists() const;

    // Lines.
    Q_INVOKABLE void increase(qint64 lineKey);
    Q_INVOKABLE void decrease(qint64 lineKey);
    Q_INVOKABLE void remove(qint64 lineKey);
    // A quantity typed on the line: reached one step at a time through the cart's own rules,
    // so the stock limit stops it with the cart's message. Below 1 or not a whole number: no
    // change. True when the line holds the quantity asked for.
    Q_INVOKABLE bool setQuantity(qint64 lineKey, const QString &text);
    Q_INVOKABLE void clearCart();
    Q_INVOKABLE void selectCustomer(qint64 id);
    Q_INVOKABLE void setReference(const QString &kind, int index);

    // Whether the price link may open its dialog; otherwise shows the refusal.
    Q_INVOKABLE bool mayOverridePrice();
    // "Apply": false (the dialog stays open) when the text is not a number.
    Q_INVOKABLE bool applyPrice(qint64 lineKey, const QString &text);
    Q_INVOKABLE QString unitPriceText(qint64 lineKey) const;

    Q_INVOKABLE bool mayDiscount();
    Q_INVOKABLE QString discountType() const;      // "fixed" or "percentage"
    Q_INVOKABLE QString discountValueText() const; // prefill, empty at 0
    // The apply calls read the typed amount with the one amount reader: false, with the
    // reason shown, when it is refused (the dialog then stays open).
    Q_INVOKABLE bool applyDiscount(const QString &type, const QString &text);
    Q_INVOKABLE void clearDiscount();

    // [{name, rateText}] for "No Tax", each tax, "Custom".
    Q_INVOKABLE QVariantList taxOptions() const;
    Q_INVOKABLE int initialTaxOption() const;
    Q_INVOKABLE QString initialCustomTaxText() const;
    Q_INVOKABLE bool applyTax(int option, const QString &customText);
    Q_INVOKABLE void clearTax();

    Q_INVOKABLE QString shippingChargesText() const;
    Q_INVOKABLE QString shippingDetailsText() const;
    Q_INVOKABLE bool applyShipping(const QString &charges, const QString &details);
    Q_INVOKABLE void clearShipping();

    // "Add & Select": customerAdded() once the new customer is selected; nothing for a blank
    // name; the dialog stays open when creation yields nothing or the credit limit is refused.
    Q_INVOKABLE void addCustomer(const QString &name, const QString &phone, const QString &email,
                                 const QString &creditLimit);

signals:
    void cartChanged();
    void customersChanged();
    void referenceChanged();
    void addingCustomerChanged();
    void customerAdded();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Cart | AppServices::Products | AppServices::Customers | AppServices::Taxes
            | AppServices::Reference | AppServices::Auth;
    }
    void attach(AppServices &services) override;

private:
    // The typed amount, or none with its refusal shown. An empty text is 0.
    std::optional<double> typedAmount(const QString &text, int decimals = Money::defaultDecimals) const;

    QCoro::Task<void> _addCustomer(QString name, QString phone, QString email, std::optional<double> credit);
    void refuse(const QString &message) const;

    QString m_customerFilter;
    bool m_addingCustomer = false;
};
