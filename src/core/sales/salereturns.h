#pragma once

#include "common/money.h"
#include "sales/sale.h"
#include "sales/salereturn.h"

#include <QDateTime>
#include <QList>
#include <QString>

// What is left to return of a sale and what a return refunds, from the returns recorded on
// this terminal and what the server said of the sale. The return dialog, the service that
// sends the return and the sale's details ask these.
namespace ReturnRules {

// Whether the return is of this sale: the same server transaction, else the same localId.
bool isOf(const SaleReturn &saleReturn, const Sale &sale);

// The returns of one sale among the recorded ones, in their order.
QList<SaleReturn> returnsOf(const Sale &sale, const QList<SaleReturn> &returns);

// Per sale line, in order: what has gone back already. The larger of the server's count and
// the returns recorded here, which the server's count includes once it has them.
QList<qint64> returnedPerLine(const Sale &sale, const QList<SaleReturn> &returns);

// Per sale line, in order: what may still be returned (sold less returned, never below 0).
QList<qint64> leftPerLine(const Sale &sale, const QList<SaleReturn> &returns);

// Why these lines cannot go back, or empty when they can: "Only 1 of Bread is left to return."
// or "Bread has been returned in full."; a line of another sale or a quantity below 1 too.
QString refusal(const Sale &sale, const QList<SaleReturn> &returns, const QList<SaleItem> &lines);

// The refusal of more of a line than is left: "Only 1 of Bread is left to return." or
// "Bread has been returned in full.".
QString tooMany(const QString &productName, qint64 left);

// What the lines refund: each quantity times its unit price, rounded to the minor unit.
Money refundOf(const QList<SaleItem> &lines);

// The refunds paid out in cash after the moment (a shift's opening).
Money cashRefundsAfter(const QDateTime &after, const QList<SaleReturn> &returns);

} // namespace ReturnRules
