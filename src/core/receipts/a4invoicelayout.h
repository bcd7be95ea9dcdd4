#pragma once

#include "receipts/receiptfonts.h"
#include "receipts/receipttemplate.h"

#include <QByteArray>
#include <QColor>
#include <memory>

namespace pdf {
class Block;
}

// The one-page A4 invoice.
class A4InvoiceLayout
{
public:
    static QByteArray render(const ReceiptTemplate &receipt, const ReceiptFonts &fonts = ReceiptFonts::shipped());
    // The page content as a block tree, for the page of render().
    static std::unique_ptr<pdf::Block> build(const ReceiptTemplate &receipt, const ReceiptFonts &fonts);

private:
    static std::unique_ptr<pdf::Block> _buildTotalRow(const ReceiptFonts &fonts, const QString &label,
                                                      const QString &currency, double amount,
                                                      QColor color = Qt::black);
};
