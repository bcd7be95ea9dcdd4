/*
 * Builds the data a receipt prints from a sale or a quotation and derives its amounts, date and
 * short id. Each factory fills the letterhead and sets exactly one of the two records; the
 * accessors then look at the sale first and the quotation second. The derived values are computed
 * from these on each call and not stored.
 */
#include "receipts/receipttemplate.h"

namespace {

// Letterhead lines print only when they hold something.
std::optional<QString> present(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    // The value is returned untrimmed; trimming only serves the test for blank text.
    return value;
}

void fillLetterhead(ReceiptTemplate &t, const std::optional<BusinessDetails> &business)
{
    if (!business)
        return;
    // Name and currency symbol replace the defaults as they are, even when empty, unlike the
    // optional lines.
    t.businessName = business->name;
    t.businessAddress = present(business->addressLine1);
    t.businessPhone = present(business->mobile);
    t.taxNumber = present(business->taxNumber1);
    t.currencySymbol = business->currencySymbol;
}

} // namespace

ReceiptTemplate ReceiptTemplate::forSale(const Sale &sale, const std::optional<BusinessDetails> &business)
{
    ReceiptTemplate t;
    fillLetterhead(t, business);
    t.sale = sale;
    t.items = sale.products;
    // Only the first payment's method is shown, even when the sale was paid in several parts.
    t.paymentMethod = sale.payments.isEmpty() ? QStringLiteral("CASH") : sale.payments.first().method;
    t.isQuotation = false;
    return t;
}

ReceiptTemplate ReceiptTemplate::forQuotation(const Quotation &quotation, const std::optional<BusinessDetails> &business)
{
    ReceiptTemplate t;
    fillLetterhead(t, business);
    t.quotation = quotation;
    t.items = quotation.items;
    t.paymentMethod = QStringLiteral("QUOTATION");
    t.isQuotation = true;
    return t;
}

double ReceiptTemplate::finalTotal() const
{
    return sale ? sale->finalTotal : quotation ? quotation->finalTotal : 0;
}

double ReceiptTemplate::taxAmount() const
{
    return sale ? sale->taxAmount : quotation ? quotation->taxAmount : 0;
}

double ReceiptTemplate::discountAmount() const
{
    return sale ? sale->discountAmount : quotation ? quotation->discountAmount : 0;
}

double ReceiptTemplate::shippingCharges() const
{
    return sale ? sale->shippingCharges : quotation ? quotation->shippingCharges : 0;
}

QString ReceiptTemplate::localId() const
{
    return sale ? sale->localId : quotation ? quotation->localId : QString();
}

std::optional<qint64> ReceiptTemplate::contactId() const
{
    return sale ? sale->contactId : quotation ? quotation->contactId : std::nullopt;
}

std::optional<QDateTime> ReceiptTemplate::transactionDate() const
{
    if (sale)
        return sale->transactionDate;
    if (quotation)
        return quotation->transactionDate;
    return std::nullopt;
}

double ReceiptTemplate::discountValue() const
{
    const std::optional<QString> &type = sale ? sale->discountType : quotation ? quotation->discountType : std::nullopt;
    const double amount = discountAmount();
    // A missing type also differs from "percentage" and so counts as a money amount.
    if (type != QStringLiteral("percentage"))
        return amount;
    double gross = 0;
    for (const SaleItem &item : items)
        gross += item.unitPrice * double(item.quantity);
    // Lines of 2 x 500 and 1 x 200 give 1200 gross, so a stored 10 means 120 as a percentage and
    // 10 otherwise.
    return gross * amount / 100;
}

double ReceiptTemplate::subtotal() const
{
    // This undoes the order adjustments: a total of 1211 with tax 81, discount 120 and shipping 50
    // gives 1211 - 81 + 120 - 50 = 1200.
    return finalTotal() - taxAmount() + discountValue() - shippingCharges();
}

QString ReceiptTemplate::formattedDate() const
{
    const std::optional<QDateTime> date = transactionDate();
    if (!date || !date->isValid())
        return QString();
    return date->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QString> ReceiptTemplate::shortId() const
{
    const QString id = localId();
    if (id.isEmpty())
        return std::nullopt;
    // An id shorter than eight characters is returned whole.
    return id.left(8);
}
