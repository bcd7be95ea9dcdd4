/*
 * Writes money amounts as text, with the minus sign either left to the number formatter or moved
 * in front of the symbol.
 */
#include "receipts/receiptamounts.h"

#include "common/numbers.h"

#include <cmath>

namespace ReceiptAmounts {

QString plain(const QString &symbol, double amount)
{
    return symbol + u' ' + formatFixed2(amount);
}

QString signedTotal(const QString &symbol, double amount)
{
    const QString digits = formatFixed2(std::fabs(amount));
    // The rounded digits decide as well as the amount: -0.001 gives "₦ 0.00".
    const bool negative = amount < 0 && digits != QStringLiteral("0.00");
    return (negative ? QStringLiteral("-") : QString()) + symbol + u' ' + digits;
}

} // namespace ReceiptAmounts
