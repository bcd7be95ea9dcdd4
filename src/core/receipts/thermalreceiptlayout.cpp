/*
 * Lays out a sale or a quotation for the receipt roll and renders it to bytes. build() stacks the
 * letterhead, the number, date and customer, the item table, the totals, then the payments or the
 * quotation's note, and last the footer; render() wraps that tree in a roll-sized page. The
 * figures come from ReceiptTemplate, except the item amounts, which are multiplied out here.
 * isQuotation switches the heading, the number's label, the part below the grand total and the
 * document title.
 */
#include "receipts/thermalreceiptlayout.h"

#include "common/formatting.h"
#include "receipts/pdf/columnblock.h"
#include "receipts/pdf/documentwriter.h"
#include "receipts/pdf/gapblock.h"
#include "receipts/pdf/insetblock.h"
#include "receipts/pdf/ruleblock.h"
#include "receipts/pdf/rowblock.h"
#include "receipts/pdf/textblock.h"

using namespace pdf;

namespace {

// Called like a function to make a text style. It holds the fonts by reference, so it must not
// outlive them; the functions here create it on the stack and pass it down.
struct Styles
{
    const ReceiptFonts &fonts;
    TextStyle operator()(double size, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft) const
    {
        TextStyle s;
        s.family = fonts.family(bold, false);
        s.size = size;
        s.bold = bold;
        s.alignment = alignment;
        return s;
    }
};

constexpr Qt::Alignment kCentre = Qt::AlignHCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight;

std::unique_ptr<Block> dashed()
{
    return dashedRule(0.5, {3, 3});
}

// The receipt's columns: ten equal parts split 5 : 2 : 3.
std::unique_ptr<Block> tenths(std::unique_ptr<Block> first, std::unique_ptr<Block> second,
                              std::unique_ptr<Block> third)
{
    // Worked through for the roll: 72 mm less two 5 mm margins leaves 62 mm, which splits into 31,
    // 12.4 and 18.6 mm.
    auto line = row();
    line->addFlex(std::move(first), 5);
    line->addFlex(std::move(second), 2);
    line->addFlex(std::move(third), 3);
    return line;
}

// A missing address or phone drops its whole line, so no blank space is left in the heading.
std::unique_ptr<Block> letterhead(const ReceiptTemplate &r, const Styles &style)
{
    auto block = column();
    block->add(text(r.businessName.toUpper(), style(16, true, kCentre)));
    if (r.businessAddress)
        block->add(text(*r.businessAddress, style(8, false, kCentre)));
    if (r.businessPhone)
        block->add(text(QStringLiteral("TEL: ") + *r.businessPhone, style(8, false, kCentre)));
    block->add(gap(10));
    block->add(text(r.isQuotation ? QStringLiteral("QUOTATION") : QStringLiteral("TAX INVOICE"),
                    style(12, true, kCentre).withUnderline()));
    block->add(gap(5));
    return block;
}

// An item takes two lines: the name over the full width, then quantity and amount under their
// headings, with an empty first cell holding the place of the name column. The amount is unit
// price times quantity, so 3 at 2.50 shows 7.50.
std::unique_ptr<Block> itemBlock(const ReceiptTemplate &r, const SaleItem &item, const Styles &style)
{
    auto block = column();
    block->add(text(item.productName, style(8)));
    block->add(tenths(gap(0), text(QString::number(item.quantity), style(8, false, kRight)),
                      text(r.money(item.unitPrice * double(item.quantity)),
                           style(8, false, kRight))));
    // The small inset above and below keeps neighbouring items apart.
    return vinset(std::move(block), 2);
}

std::unique_ptr<Block> footer(const ReceiptTemplate &r, const Styles &style)
{
    auto block = column();
    block->add(text(QStringLiteral("PAYMENT: ") + r.paymentSummary(), style(8, true, kCentre)));
    if (r.cashierName)
        block->add(text(QStringLiteral("CASHIER: ") + *r.cashierName, style(8, false, kCentre)));
    block->add(gap(10));
    // No bold italic face ships: the standard sans stands in for it.
    TextStyle boldItalic = style(9, true, kCentre).withItalic();
    // style() looks up an upright family, and withItalic() comes after that lookup, so the family
    // has to be set again for bold italic.
    boldItalic.family = style.fonts.family(true, true);
    block->add(text(QStringLiteral("THANK YOU FOR YOUR PATRONAGE!"), boldItalic));
    block->add(gap(4));
    block->add(text(QStringLiteral("Powered by Brimtel ERP"), style(7, false, kCentre)));
    return block;
}

} // namespace

// One line of the totals: the amount takes the width it needs and the label gets the rest. It
// receives the fonts and not a Styles, because Styles exists only inside this source file and the
// header could not name it.
std::unique_ptr<Block> ThermalReceiptLayout::_buildThermalTotalRow(const ReceiptFonts &fonts, const QString &label,
                                                                   const MoneyFormat &money, double amount)
{
    const Styles style{fonts};
    auto line = row(RowBlock::Cross::Center);
    line->addFlex(text(label, style(8)));
    line->addNatural(text(money(amount), style(8, true, kRight)));
    return vinset(std::move(line), 1);
}

std::unique_ptr<Block> ThermalReceiptLayout::build(const ReceiptTemplate &r, const ReceiptFonts &fonts)
{
    const Styles style{fonts};
    const MoneyFormat &cur = r.money;
    const std::optional<QString> customer = r.customerText();

    auto page = column();
    page->add(letterhead(r, style));
    // toUpper() applies after the fallback, so an id is printed in capitals and a receipt without
    // one shows "N/A". render() builds the title from the same expression, so the two match.
    page->add(text((r.isQuotation ? QStringLiteral("QUOTE #: ") : QStringLiteral("INV #: "))
                       + r.shortId().value_or(QStringLiteral("N/A")).toUpper(),
                   style(9, true)));
    page->add(text(QStringLiteral("DATE: ") + r.formattedDate(), style(8)));
    page->add(text(QStringLiteral("CUST: ") + customer.value_or(QStringLiteral("Walking Customer")), style(8)));
    page->add(gap(8));
    page->add(dashed());
    page->add(tenths(text(QStringLiteral("ITEM"), style(8, true)), text(QStringLiteral("QTY"), style(8, true, kRight)),
                     text(QStringLiteral("TOTAL"), style(8, true, kRight))));
    page->add(dashed());
    for (const SaleItem &item : r.items)
        page->add(itemBlock(r, item, style));
    page->add(dashed());

    page->add(_buildThermalTotalRow(fonts, QStringLiteral("Subtotal"), cur, r.subtotal()));
    // Discount, tax and shipping get a row only when above zero, while the subtotal is always
    // shown. The discount row tests discountAmount() but prints discountValue(), negated so that
    // it reads as a deduction: 500 is passed as -500.
    if (r.discountAmount() > 0)
        page->add(_buildThermalTotalRow(fonts, QStringLiteral("Discount"), cur, -r.discountValue()));
    if (r.taxAmount() > 0)
        page->add(_buildThermalTotalRow(fonts, QStringLiteral("Tax"), cur, r.taxAmount()));
    if (r.shippingCharges() > 0)
        page->add(_buildThermalTotalRow(fonts, QStringLiteral("Shipping"), cur, r.shippingCharges()));
    page->add(gap(5));

    // The grand total repeats the label and amount arrangement of the rows above in larger type,
    // so it is built here and not by _buildThermalTotalRow(), whose sizes are fixed.
    auto grand = row(RowBlock::Cross::Center);
    grand->addFlex(text(QStringLiteral("TOTAL"), style(12, true)));
    grand->addNatural(text(cur(r.finalTotal()), style(14, true, kRight)));
    page->add(std::move(grand));
    page->add(solidRule(1));
    // What was paid, how, and what is still owed.
    if (!r.isQuotation) {
        for (const ReceiptTemplate::PaymentLine &p : r.paymentLines())
            page->add(_buildThermalTotalRow(fonts, p.label, cur, p.amount));
        // Tendered and Change appear together or not at all. Reading *r.cashTendered relies on
        // change() having a value only when cash was tendered.
        if (const std::optional<double> change = r.change()) {
            page->add(_buildThermalTotalRow(fonts, QStringLiteral("Tendered"), cur, *r.cashTendered));
            page->add(_buildThermalTotalRow(fonts, QStringLiteral("Change"), cur, *change));
        }
        // Only a sale with something still owed gets these two rows; a settled one ends with its
        // payment lines.
        if (r.amountDue() > 0) {
            page->add(_buildThermalTotalRow(fonts, QStringLiteral("Paid"), cur, r.paidAmount()));
            page->add(_buildThermalTotalRow(fonts, QStringLiteral("AMOUNT DUE"), cur, r.amountDue()));
        }
        page->add(dashed());
    } else if (const std::optional<QString> note = r.quotationNote()) {
        page->add(text(QStringLiteral("NOTE: ") + *note, style(8)));
        page->add(dashed());
    }
    page->add(footer(r, style));
    return page;
}

QByteArray ThermalReceiptLayout::render(const ReceiptTemplate &receipt, const ReceiptFonts &fonts)
{
    // The tree is passed to the writer by reference, so it has to live until render() returns.
    const std::unique_ptr<Block> root = build(receipt, fonts);
    PageFormat format;
    // In points the page is about 204.1 wide with margins of about 14.2, which leaves about 175.7
    // for text.
    format.width = kPageWidth;
    format.height = std::nullopt; // as long as the receipt
    format.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    return DocumentWriter::render(format, *root,
                                  (receipt.isQuotation ? QStringLiteral("Quotation ") : QStringLiteral("Receipt "))
                                      + receipt.shortId().value_or(QStringLiteral("N/A")).toUpper());
}
