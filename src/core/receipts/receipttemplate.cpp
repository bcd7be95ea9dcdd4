/*
 * Gathers what a receipt prints into one value and derives the figures that the records do not
 * store. forSale() and forQuotation() fill the letterhead first, then the party, then the record;
 * the accessors afterwards read the sale if there is one, else the quotation. The order discount
 * and subtotal are worked back from stored totals, while paid, due and change come from the
 * payment lines. The layouts can thus ask for any figure without knowing which kind of record they
 * print.
 */
#include "receipts/receipttemplate.h"

#include "common/money.h"

namespace {

// Letterhead lines print only when they hold something.
std::optional<QString> present(const std::optional<QString> &value)
{
    // Blank text counts as absent, but a value that holds something is returned untrimmed.
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return value;
}

// Without details nothing is touched, so the struct's defaults stand. The symbol goes into both
// `currencySymbol` and `money`, which must agree or amounts would show different currencies.
void fillLetterhead(ReceiptTemplate &t, const std::optional<BusinessDetails> &business)
{
    if (!business)
        return;
    t.businessName = business->name;
    t.businessAddress = present(business->addressLine1);
    t.businessPhone = present(business->mobile);
    t.taxNumber = present(business->taxNumber1);
    t.currencySymbol = business->currencySymbol;
    t.money = MoneyFormat(business->currencySymbol, business->thousandSeparator, business->decimalSeparator);
}

void fillParty(ReceiptTemplate &t, const ReceiptParty &party)
{
    t.customerName = present(party.customerName);
    t.cashierName = present(party.cashierName);
    t.cashTendered = party.cashTendered;
}

} // namespace

ReceiptTemplate ReceiptTemplate::forSale(const Sale &sale, const std::optional<BusinessDetails> &business,
                                         const ReceiptParty &party)
{
    ReceiptTemplate t;
    fillLetterhead(t, business);
    fillParty(t, party);
    // A reprint names who sold it then, not who prints it now.
    if (!t.cashierName)
        t.cashierName = present(sale.cashierName);
    t.sale = sale;
    t.items = sale.products;
    // Holds the first payment's method as stored; paymentSummary() looks at the full list when
    // several were used.
    t.paymentMethod = sale.payments.isEmpty() ? QStringLiteral("CASH") : sale.payments.first().method;
    t.isQuotation = false;
    return t;
}

ReceiptTemplate ReceiptTemplate::forQuotation(const Quotation &quotation, const std::optional<BusinessDetails> &business,
                                              const ReceiptParty &party)
{
    ReceiptTemplate t;
    fillLetterhead(t, business);
    fillParty(t, party);
    // A quotation takes no money, so a tender passed by the caller is dropped.
    t.cashTendered.reset();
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

// The stored discount is a rate or an amount depending on its type. For a percentage, two items at
// 500.00 with a stored 10 give 1000 * 10 / 100 = 100.00. A record without a type is treated as an
// amount.
double ReceiptTemplate::discountValue() const
{
    const std::optional<QString> &type = sale ? sale->discountType : quotation ? quotation->discountType : std::nullopt;
    const double amount = discountAmount();
    if (type != QStringLiteral("percentage"))
        return amount;
    double gross = 0;
    for (const SaleItem &item : items)
        gross += item.unitPrice * double(item.quantity);
    return gross * amount / 100;
}

// Undoes the adjustments in the total: with a final total of 965, tax 45, discount 100 and
// shipping 20 it gives 965 - 45 + 100 - 20 = 1000. It must use discountValue(), as the raw
// discount may be a percentage.
double ReceiptTemplate::subtotal() const
{
    return finalTotal() - taxAmount() + discountValue() - shippingCharges();
}

QString ReceiptTemplate::formattedDate() const
{
    const std::optional<QDateTime> date = transactionDate();
    if (!date || !date->isValid())
        return QString();
    // Printed in the time zone the stored date carries; no conversion is done here.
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

// Blank arguments leave the field alone, so a terminal can replace just the phone and keep the
// server's name and address.
void ReceiptTemplate::useTerminalLetterhead(const QString &name, const QString &address, const QString &phone)
{
    if (!name.trimmed().isEmpty())
        businessName = name.trimmed();
    if (!address.trimmed().isEmpty())
        businessAddress = address.trimmed();
    if (!phone.trimmed().isEmpty())
        businessPhone = phone.trimmed();
}

QString ReceiptTemplate::methodLabel(const QString &method)
{
    const QString m = method.trimmed().toLower();
    if (m == QLatin1String("cash"))
        return QStringLiteral("Cash");
    if (m == QLatin1String("card"))
        return QStringLiteral("Card");
    if (m == QLatin1String("bank_transfer"))
        return QStringLiteral("Bank Transfer");
    if (m == QLatin1String("cheque"))
        return QStringLiteral("Cheque");
    if (m == QLatin1String("other"))
        return QStringLiteral("Other");
    // An unlisted method is still made readable: "mobile_money" becomes "Mobile money". Only the
    // first letter is raised, and the rest keeps its stored case.
    QString label = method.trimmed();
    label.replace(u'_', u' ');
    return label.isEmpty() ? label : label.left(1).toUpper() + label.mid(1);
}

QList<ReceiptTemplate::PaymentLine> ReceiptTemplate::paymentLines() const
{
    QList<PaymentLine> lines;
    if (!sale)
        return lines;
    for (const SalePayment &p : sale->payments)
        lines.append({methodLabel(p.method), p.amount});
    return lines;
}

double ReceiptTemplate::paidAmount() const
{
    Money paid;
    if (sale) {
        for (const SalePayment &p : sale->payments)
            paid += Money::fromReal(p.amount);
    }
    return paid.toReal();
}

double ReceiptTemplate::amountDue() const
{
    // The stored status decides: a sale recorded as paid owes nothing whatever its lines say.
    if (!sale || sale->paymentStatus == QLatin1String("paid"))
        return 0;
    // A sale of 1000 with 600 paid owes 400. Overpayment gives 0, not a negative debt.
    const Money due = Money::fromReal(finalTotal()) - Money::fromReal(paidAmount());
    return due.isPositive() ? due.toReal() : 0;
}

// Only cash lines count against the tender. For a sale of 1000 paid 600 by card and 400 in cash, a
// tender of 500 gives 100 back. A tender below the cash lines gives 0, which still differs from no
// value, meaning that no tender is known.
std::optional<double> ReceiptTemplate::change() const
{
    if (!sale || !cashTendered)
        return std::nullopt;
    Money cash;
    for (const SalePayment &p : sale->payments) {
        if (p.method.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0)
            cash += Money::fromReal(p.amount);
    }
    const Money back = Money::fromReal(*cashTendered) - cash;
    return back.isNegative() ? 0.0 : back.toReal();
}

std::optional<QString> ReceiptTemplate::customerText() const
{
    if (customerName)
        return customerName;
    // The contact number stands in when no name was supplied, so the buyer can still be traced.
    if (const std::optional<qint64> id = contactId())
        return QString::number(*id);
    return std::nullopt;
}

std::optional<QString> ReceiptTemplate::quotationNote() const
{
    if (!quotation)
        return std::nullopt;
    return present(quotation->quotationNote);
}

QString ReceiptTemplate::paymentSummary() const
{
    if (isQuotation || !sale)
        return paymentMethod.toUpper();
    // A sale without payment lines is credit only while something is owed; one marked paid, or
    // with a zero total, shows as cash.
    if (sale->payments.isEmpty())
        return amountDue() > 0 ? QStringLiteral("CREDIT") : QStringLiteral("CASH");
    if (sale->payments.size() > 1)
        return QStringLiteral("MULTIPLE");
    return methodLabel(sale->payments.first().method).toUpper();
}
