#pragma once

#include "receipts/receiptfonts.h"
#include "receipts/receipttemplate.h"
#include "sales/salereturn.h"

#include <QByteArray>
#include <memory>

namespace pdf {
class Block;
}

// The customer's proof of a refund: the letterhead, the credit note number, the lines that
// went back, the amount and how it was paid out. One page, on the roll or on A4.
class ReturnReceiptLayout
{
public:
    // `letterhead` gives the business lines and the currency (ReceiptTemplate::forSale's).
    static QByteArray render(const SaleReturn &saleReturn, const ReceiptTemplate &letterhead, bool thermal,
                             const ReceiptFonts &fonts = ReceiptFonts::shipped());
    static std::unique_ptr<pdf::Block> build(const SaleReturn &saleReturn, const ReceiptTemplate &letterhead,
                                             const ReceiptFonts &fonts);
    // "Return_<credit note number>", or the return's short id before the server gave one.
    static QString jobName(const SaleReturn &saleReturn);
};
