#pragma once

#include "business/businessdetails.h"
#include "sales/quotation.h"
#include "sales/sale.h"
#include "sales/saleitem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Everything a receipt layout prints: the letterhead, the sale or the quotation, its lines,
// the payment method and the currency. Built in one go and never changed afterwards.
struct ReceiptTemplate
{
    QString businessName = QStringLiteral("BRIMTEL");
    std::optional<QString> businessAddress;
    std::optional<QString> businessPhone;
    std::optional<QString> taxNumber;
    std::optional<Sale> sale;
    std::optional<Quotation> quotation;
    QList<SaleItem> items;
    QString paymentMethod = QStringLiteral("CASH");
    QString currencySymbol = Format::defaultCurrencySymbol();
    bool isQuotation = false;

    // Without business details the defaults "BRIMTEL" and "₦" stand and no letterhead lines print.
    static ReceiptTemplate forSale(const Sale &sale, const std::optional<BusinessDetails> &business);
    static ReceiptTemplate forQuotation(const Quotation &quotation, const std::optional<BusinessDetails> &business);

    // Read from the sale, else the quotation, else 0 or nothing.
    double finalTotal() const;
    double taxAmount() const;
    double discountAmount() const;
    double shippingCharges() const;
    QString localId() const;
    std::optional<qint64> contactId() const;
    std::optional<QDateTime> transactionDate() const;

    // The order discount in money: a "percentage" discount is taken of the lines' gross sum,
    // the way the cart took it; any other discount is an amount.
    double discountValue() const;
    // The amount before order adjustments, worked back from the stored total.
    double subtotal() const;
    // "yyyy-MM-dd HH:mm:ss", whole seconds, no zone; empty without a date.
    QString formattedDate() const;
    // The first eight characters of the local id, case as stored; none without an id.
    std::optional<QString> shortId() const;
};
