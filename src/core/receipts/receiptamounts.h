#pragma once

#include <QString>

// How the receipts write money: the symbol, a blank, two decimals, "." and no grouping.
namespace ReceiptAmounts {

// Item rows and grand totals: "₦ 750.00".
QString plain(const QString &symbol, double amount);
// Totals rows carry the sign in front of the symbol: "-₦ 50.00". An amount that shows as
// 0.00 is never signed.
QString signedTotal(const QString &symbol, double amount);

} // namespace ReceiptAmounts
