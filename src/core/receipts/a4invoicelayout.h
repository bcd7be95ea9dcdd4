#pragma once

#include "receipts/receiptfonts.h"
#include "receipts/receipttemplate.h"

#include "receipts/pdf/documentwriter.h"

#include <QByteArray>
#include <QColor>
#include <memory>
#include <vector>

namespace pdf {
class Block;
}

// The A4 invoice: one page, continued on further pages when its lines do not fit.
class A4InvoiceLayout
{
public:
    static QByteArray render(const ReceiptTemplate &receipt, const ReceiptFonts &fonts = ReceiptFonts::shipped());
    // The content as pieces in reading order, for the pages of render(): the top, the table's
    // head with its first line, each further line, the totals, the footer.
    static std::vector<pdf::FlowPiece> build(const ReceiptTemplate &receipt, const ReceiptFonts &fonts);

private:
    static std::unique_ptr<pdf::Block> _buildTotalRow(const ReceiptFonts &fonts, const QString &label,
                                                      const MoneyFormat &money, double amount,
                                                      QColor color = Qt::black);
};
