/*
 * Lays out a receipt or quotation as a tree of blocks and renders it to the bytes of an A4
 * document. render() has build() stack the header, customer, items, totals and footer in one
 * column, then hands that tree to DocumentWriter with the page format. Ownership runs upwards:
 * each helper returns a block that is moved into its parent, so a block has to be filled before it
 * is added. Nothing is kept between calls.
 */
#include "receipts/a4invoicelayout.h"

#include "common/formatting.h"
#include "receipts/pdf/columnblock.h"
#include "receipts/pdf/documentwriter.h"
#include "receipts/pdf/gapblock.h"
#include "receipts/pdf/insetblock.h"
#include "receipts/pdf/ruleblock.h"
#include "receipts/pdf/rowblock.h"
#include "receipts/pdf/tableblock.h"
#include "receipts/pdf/textblock.h"

using namespace pdf;

namespace {

const QColor kDarkBlueGrey(38, 50, 56);
const QColor kTitleGrey(97, 97, 97);
const QColor kHeaderRule(224, 224, 224);
const QColor kBillToGrey(117, 117, 117);
const QColor kTableHead(55, 71, 79);
const QColor kDiscountRed(211, 47, 47);
const QColor kFooterRule(189, 189, 189);
const QColor kPoweredGrey(158, 158, 158);

// The same on all four sides, in points like the page size: 595.28 less twice 32 leaves 531.28 of
// width for the content.
constexpr double kMargin = 32;

// Styles in the receipt faces: bold and italic pick their own face (or the standard one).
struct Styles
{
    // A reference, so a Styles must not outlive the fonts it was made from.
    const ReceiptFonts &fonts;
    TextStyle operator()(double size, bool bold = false, bool italic = false) const
    {
        TextStyle s;
        s.family = fonts.family(bold, italic);
        s.size = size;
        s.bold = bold;
        s.italic = italic;
        return s;
    }
};

// Puts the business on the left and the document's number and date on the right. Address, phone
// and tax number each take a line only when present, so the height of the left column varies from
// one receipt to the next.
std::unique_ptr<Block> header(const ReceiptTemplate &r, const Styles &style)
{
    auto left = column();
    left->add(text(r.isQuotation ? QStringLiteral("QUOTATION") : QStringLiteral("RECEIPT"), style(18, true)));
    left->add(text(r.businessName.toUpper(), style(24, true).coloured(kDarkBlueGrey)));
    if (r.businessAddress) {
        left->add(gap(4));
        left->add(text(*r.businessAddress, style(10)));
    }
    if (r.businessPhone)
        left->add(text(QStringLiteral("Tel: ") + *r.businessPhone, style(10)));
    if (r.taxNumber)
        left->add(text(QStringLiteral("Tax ID: ") + *r.taxNumber, style(10)));

    const auto right = [&](const TextStyle &s) { return s.aligned(Qt::AlignRight); };
    auto rightBlock = column();
    rightBlock->add(text(QStringLiteral("TAX INVOICE"), right(style(20, true).coloured(kTitleGrey))));
    rightBlock->add(gap(8));
    // The fallback is put in before the upper-casing, so a short id of "ab12" prints as AB12 and a
    // missing one as N/A.
    rightBlock->add(text(QStringLiteral("Invoice #: ") + r.shortId().value_or(QStringLiteral("N/A")).toUpper(),
                         right(style(12, true))));
    rightBlock->add(text(QStringLiteral("Date: ") + r.formattedDate(), right(style(10))));

    auto head = row(RowBlock::Cross::Center);
    // The right block keeps its natural width and the left column is the flexible part, so the
    // business details make do with the width that remains.
    head->addFlex(std::move(left));
    head->addNatural(std::move(rightBlock));
    return head;
}

// Only a missing contact id gives the walk-in text; an id of 0 would be printed as a number.
std::unique_ptr<Block> billTo(const ReceiptTemplate &r, const Styles &style)
{
    const std::optional<qint64> contact = r.contactId();
    auto block = column();
    block->add(text(QStringLiteral("BILL TO:"), style(10, true).coloured(kBillToGrey)));
    block->add(text(QStringLiteral("Customer ID: ")
                        + (contact ? QString::number(*contact) : QStringLiteral("Walk-in Customer")),
                    style(12, true)));
    return block;
}

// The head and each row must supply four texts in the order of the columns declared here. A
// receipt with no items still gets the head.
std::unique_ptr<Block> itemTable(const ReceiptTemplate &r, const Styles &style)
{
    auto table = std::make_unique<TableBlock>(
        QList<TableBlock::Column>{{4, Qt::AlignLeft}, {1, Qt::AlignHCenter}, {2, Qt::AlignRight}, {2, Qt::AlignRight}},
        QMarginsF(5, 5, 5, 5), 30);
    table->setHead({QStringLiteral("DESCRIPTION"), QStringLiteral("QTY"), QStringLiteral("UNIT PRICE"),
                    QStringLiteral("TOTAL")},
                   style(10, true).coloured(Qt::white), kTableHead);
    const TextStyle cell = style(12);
    // The line total is worked out here from unit price and quantity, 3 at 250 giving 750, and is
    // not read from the receipt.
    for (const SaleItem &item : r.items) {
        table->addRow({item.productName, QString::number(item.quantity),
                       Format::money(r.currencySymbol, item.unitPrice),
                       Format::money(r.currencySymbol, item.unitPrice * double(item.quantity))},
                      cell);
    }
    return table;
}

// Centring belongs to each line's style, so a new line needs `centred` as well to match the
// others.
std::unique_ptr<Block> footer(const ReceiptTemplate &r, const Styles &style)
{
    const auto centred = [](const TextStyle &s) { return s.aligned(Qt::AlignHCenter); };
    auto block = column();
    block->add(text(QStringLiteral("Payment Method: ") + r.paymentMethod.toUpper(), centred(style(10, true))));
    block->add(gap(4));
    block->add(text(QStringLiteral("Thank you for your business!"), centred(style(12, false, true))));
    block->add(gap(8));
    block->add(text(QStringLiteral("Powered by Brimtel ERP"), centred(style(8).coloured(kPoweredGrey))));
    return block;
}

} // namespace

// Makes one line of the totals, with the label as the flexible part and the amount at its natural
// width. The sign of `amount` is kept, so a deduction has to be passed as a negative number.
// Styles is local to this file, which is why the fonts are passed and a Styles is made again here.
std::unique_ptr<Block> A4InvoiceLayout::_buildTotalRow(const ReceiptFonts &fonts, const QString &label,
                                                       const QString &currency, double amount, QColor color)
{
    const Styles style{fonts};
    auto line = row(RowBlock::Cross::Center);
    line->addFlex(text(label, style(10)));
    line->addNatural(text(Format::moneySigned(currency, amount),
                          style(10, true).coloured(color).aligned(Qt::AlignRight)));
    return vinset(std::move(line), 2);
}

std::unique_ptr<Block> A4InvoiceLayout::build(const ReceiptTemplate &r, const ReceiptFonts &fonts)
{
    const Styles style{fonts};
    const QString &cur = r.currencySymbol;

    auto totals = column();
    totals->add(_buildTotalRow(fonts, QStringLiteral("Subtotal"), cur, r.subtotal()));
    // Discount, tax and shipping get a row only above zero, so a plain receipt shows just the
    // subtotal and the total. The discount is tested by discountAmount() but printed from
    // discountValue(), negated: a value of 50 is passed on as -50.
    if (r.discountAmount() > 0)
        totals->add(_buildTotalRow(fonts, QStringLiteral("Discount"), cur, -r.discountValue(), kDiscountRed));
    if (r.taxAmount() > 0)
        totals->add(_buildTotalRow(fonts, QStringLiteral("Tax"), cur, r.taxAmount()));
    if (r.shippingCharges() > 0)
        totals->add(_buildTotalRow(fonts, QStringLiteral("Shipping"), cur, r.shippingCharges()));
    totals->add(solidRule(1));
    auto grand = row(RowBlock::Cross::Center);
    grand->addFlex(text(QStringLiteral("TOTAL"), style(14, true)));
    // Comes from finalTotal() and is not added up from the rows above, so a new kind of charge
    // needs both its own row here and a place in that total.
    grand->addNatural(text(Format::money(cur, r.finalTotal()),
                           style(16, true).coloured(kDarkBlueGrey).aligned(Qt::AlignRight)));
    totals->add(vinset(std::move(grand), 4));

    auto totalsRow = row();
    // Two shares of empty space beside one share of totals keep the figures in the right-hand
    // third, about 177 of the 531.28 points.
    totalsRow->addSpacer(2);
    totalsRow->addFlex(std::move(totals), 1);

    // The order of these calls is the order down the page. The gaps are separate blocks, so a
    // section that is moved or removed should take its gap along.
    auto page = column();
    page->add(header(r, style));
    page->add(gap(30));
    page->add(solidRule(1, kHeaderRule));
    page->add(gap(10));
    page->add(billTo(r, style));
    page->add(gap(20));
    page->add(itemTable(r, style));
    page->add(gap(20));
    page->add(std::move(totalsRow));
    page->add(gap(40));
    page->add(solidRule(0.5, kFooterRule));
    page->add(gap(10));
    page->add(footer(r, style));
    return page;
}

QByteArray A4InvoiceLayout::render(const ReceiptTemplate &receipt, const ReceiptFonts &fonts)
{
    // The tree stays owned here and is only lent to the writer, so it has to live until the bytes
    // are returned.
    const std::unique_ptr<Block> root = build(receipt, fonts);
    PageFormat format;
    // A4 in points, at 72 to the inch: 210 mm / 25.4 × 72 gives 595.28, and 297 mm gives 841.89.
    format.width = 595.28;
    format.height = 841.89;
    format.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    // One page always: a long invoice is scaled down rather than losing its totals.
    format.shrinkToFit = true;
    return DocumentWriter::render(format, *root,
                                  (receipt.isQuotation ? QStringLiteral("Quotation ") : QStringLiteral("Receipt "))
                                      + receipt.shortId().value_or(QStringLiteral("N/A")).toUpper());
}
