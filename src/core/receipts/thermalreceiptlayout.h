#pragma once

#include "receipts/receiptfonts.h"
#include "receipts/receipttemplate.h"

#include <QByteArray>
#include <memory>

namespace pdf {
class Block;
}

// The 72 mm roll receipt: one page exactly as long as its content.
class ThermalReceiptLayout
{
public:
    static constexpr double kPageWidth = 72.0 * 72.0 / 25.4; // 72 mm in points
    static constexpr double kMargin = 5.0 * 72.0 / 25.4;     // 5 mm

    static QByteArray render(const ReceiptTemplate &receipt, const ReceiptFonts &fonts = ReceiptFonts::shipped());
    static std::unique_ptr<pdf::Block> build(const ReceiptTemplate &receipt, const ReceiptFonts &fonts);

private:
    static std::unique_ptr<pdf::Block> _buildThermalTotalRow(const ReceiptFonts &fonts, const QString &label,
                                                             const MoneyFormat &money, double amount);
};
