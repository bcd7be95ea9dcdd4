/*
 * Counts what has gone back of a sale and judges a new return against the rest. isOf picks the
 * returns of the sale, lineOf finds the sale line each returned line belongs to, and the per-line
 * lists built from them share the indexes of sale.products. Nothing is kept between calls, so the
 * answer is only as current as the returns passed in.
 */
#include "sales/salereturns.h"

#include <algorithm>

namespace ReturnRules {

namespace {

// The sale line a returned line names: the same server line, else the first of the same
// product and variation. -1 when none.
int lineOf(const Sale &sale, const SaleItem &back)
{
    // Server line ids are tried over the whole sale first. With two lines of one product, ids 70
    // and 71, a return of 71 must reach the second line and not stop at the first.
    for (int i = 0; i < sale.products.size(); ++i) {
        const SaleItem &line = sale.products.at(i);
        if (back.transactionSellLineId && line.transactionSellLineId)
            if (*back.transactionSellLineId == *line.transactionSellLineId)
                return i;
    }
    for (int i = 0; i < sale.products.size(); ++i) {
        const SaleItem &line = sale.products.at(i);
        // Both ids are known here and the first pass found them different, so this is another line
        // even if the product is the same.
        if (back.transactionSellLineId && line.transactionSellLineId)
            continue;
        if (line.productId == back.productId && line.variationId == back.variationId)
            return i;
    }
    return -1;
}

} // namespace

bool isOf(const SaleReturn &r, const Sale &sale)
{
    // When both server ids are known they decide alone, even if the local ids say otherwise.
    if (r.saleServerId && sale.serverId)
        return *r.saleServerId == *sale.serverId;
    // The empty check keeps a return without a local id from matching a sale that has none either,
    // as saleFromJson can produce.
    return !r.saleLocalId.isEmpty() && r.saleLocalId == sale.localId;
}

QList<SaleReturn> returnsOf(const Sale &sale, const QList<SaleReturn> &returns)
{
    QList<SaleReturn> out;
    for (const SaleReturn &r : returns)
        if (isOf(r, sale))
            out.append(r);
    return out;
}

QList<qint64> returnedPerLine(const Sale &sale, const QList<SaleReturn> &returns)
{
    QList<qint64> recorded(sale.products.size(), 0);
    for (const SaleReturn &r : returns) {
        if (!isOf(r, sale))
            continue;
        for (const SaleItem &back : r.lines)
            if (const int i = lineOf(sale, back); i >= 0)
                recorded[i] += back.quantity;
    }
    // Takes the larger count, not the sum, so that a return known to both sides counts once: 2
    // recorded here and 3 on the server give 3, not 5.
    for (int i = 0; i < sale.products.size(); ++i)
        recorded[i] = std::max(recorded[i], sale.products.at(i).quantityReturned);
    return recorded;
}

QList<qint64> leftPerLine(const Sale &sale, const QList<SaleReturn> &returns)
{
    QList<qint64> left = returnedPerLine(sale, returns);
    // The list holds the returned quantities on entry and is overwritten in place with what is
    // left.
    for (int i = 0; i < sale.products.size(); ++i)
        left[i] = std::max<qint64>(0, sale.products.at(i).quantity - left[i]);
    return left;
}

QString refusal(const Sale &sale, const QList<SaleReturn> &returns, const QList<SaleItem> &lines)
{
    QList<qint64> left = leftPerLine(sale, returns);
    for (const SaleItem &back : lines) {
        const int i = lineOf(sale, back);
        if (i < 0)
            return QStringLiteral("%1 is not a line of this sale.").arg(back.productName);
        if (back.quantity < 1)
            return QStringLiteral("Choose at least 1 of %1 to return.").arg(back.productName);
        if (back.quantity > left[i])
            return tooMany(sale.products.at(i).productName, left[i]);
        // With 3 left and two lines of 2, the first passes and leaves 1, and the second is
        // refused.
        left[i] -= back.quantity; // a line named twice in one return draws on one quantity
    }
    return {};
}

QString tooMany(const QString &productName, qint64 left)
{
    // The product name is filled in last, so a "%1" inside it is not taken for a placeholder.
    return left <= 0 ? QStringLiteral("%1 has been returned in full.").arg(productName)
                     : QStringLiteral("Only %1 of %2 is left to return.").arg(left).arg(productName);
}

Money refundOf(const QList<SaleItem> &lines)
{
    Money sum;
    for (const SaleItem &back : lines)
        sum += Money::fromReal(back.unitPrice).times(double(back.quantity));
    return sum;
}

Money cashRefundsAfter(const QDateTime &after, const QList<SaleReturn> &returns)
{
    Money sum;
    // A refund made at exactly the given moment is not counted.
    for (const SaleReturn &r : returns)
        if (r.transactionDate > after && r.isCash())
            sum += Money::fromReal(r.refundAmount);
    return sum;
}

} // namespace ReturnRules
