/*
 * Settles what a sale's payments amount to: its payment status, what is owed or given back, and
 * whether the customer may owe the rest. The structs hold doubles, so amounts are turned into
 * Money before they are compared or added up. Only roundFigures changes the sale it is given; the
 * others return new values.
 */
#include "sales/salerules.h"

#include "sales/sale.h"

namespace SaleRules {

bool isWalkIn(const Contact &customer)
{
    return customer.id == Contact::walkIn().id;
}

QString paymentStatus(Money total, Money paid)
{
    // Tested first, so a sale with total 0 and nothing paid is "paid", not "due".
    if (paid >= total)
        return QStringLiteral("paid");
    if (paid.isPositive())
        return QStringLiteral("partial");
    return QStringLiteral("due");
}

Balance balanceOf(Money total, Money paid)
{
    // At most one of the two figures is above zero: total 10 and paid 12 give 0 and 2, paid 7
    // gives 3 and 0.
    const Money difference = paid - total;
    return Balance{Money::max(-difference, Money()), Money::max(difference, Money())};
}

bool canConfirm(Money total, Money paid, const Contact &customer)
{
    return paid >= total || !isWalkIn(customer);
}

Credit checkCredit(const Contact &customer, Money unpaid, Money ownUnpaid)
{
    Credit out;
    out.limit = Money::fromReal(customer.creditLimit.value_or(0));
    out.balance = Money::fromReal(customer.totalDue.value_or(0)) + ownUnpaid;
    // A fully paid sale is not refused, but limit and balance are already filled in for the
    // caller.
    if (!unpaid.isPositive())
        return out;
    if (isWalkIn(customer))
        out.refusal = Credit::WalkIn;
    else if (out.limit.isPositive() && out.limit < out.balance + unpaid)
        out.refusal = Credit::LimitExceeded;
    return out;
}

Money sumOf(const QList<SalePayment> &payments)
{
    Money sum;
    for (const SalePayment &p : payments)
        sum += Money::fromReal(p.amount);
    return sum;
}

Money unpaidOf(const Sale &sale)
{
    // An overpaid sale counts as 0, so it does not lower what other sales add in unpaidFor.
    return Money::max(Money::fromReal(sale.finalTotal) - sumOf(sale.payments), Money());
}

Money unpaidFor(const QList<Sale> &sales, qint64 contactId)
{
    Money sum;
    // A sale without a contact matches no id, and sales of any other status are passed over.
    for (const Sale &sale : sales)
        if (sale.contactId == contactId && sale.status == QLatin1String("final"))
            sum += unpaidOf(sale);
    return sum;
}

QList<SalePayment> settledPayments(const QList<SalePayment> &payments, Money total)
{
    QList<SalePayment> out;
    out.reserve(payments.size());
    for (SalePayment p : payments) {
        p.amount = Money::round(p.amount);
        out.append(std::move(p));
    }
    // Worked out from the rounded amounts. Total 50 with card 30 and cash 40 gives change 20,
    // which leaves cash at 20.
    Money change = Money::max(sumOf(out) - total, Money());
    // Goes from the last payment back. Change of 12 over two cash payments of 10 empties the last
    // and leaves 8 in the first. Other methods are skipped, so an excess paid by card stays.
    for (qsizetype i = out.size() - 1; i >= 0 && change.isPositive(); --i) {
        if (out.at(i).method != QLatin1String("cash"))
            continue;
        const Money cash = Money::fromReal(out.at(i).amount);
        const Money taken = Money::min(cash, change);
        out[i].amount = (cash - taken).toReal();
        change -= taken;
    }
    // Drops payments used up as change, and those that were zero from the start.
    out.removeIf([](const SalePayment &p) { return Money::fromReal(p.amount).isZero(); });
    return out;
}

void roundFigures(Sale &sale)
{
    // A percentage discount is a rate and not an amount of money, so rounding it would change the
    // discount. A discount without a type is rounded.
    const auto isRate = [](const std::optional<QString> &type) { return type == QLatin1String("percentage"); };
    for (SaleItem &line : sale.products) {
        line.unitPrice = Money::round(line.unitPrice);
        line.lineTotal = Money::round(line.lineTotal);
        line.taxAmount = Money::round(line.taxAmount);
        if (!isRate(line.discountType))
            line.discountAmount = Money::round(line.discountAmount);
    }
    if (!isRate(sale.discountType))
        sale.discountAmount = Money::round(sale.discountAmount);
    sale.taxAmount = Money::round(sale.taxAmount);
    sale.shippingCharges = Money::round(sale.shippingCharges);
    sale.finalTotal = Money::round(sale.finalTotal);
    for (SalePayment &p : sale.payments)
        p.amount = Money::round(p.amount);
}

} // namespace SaleRules
