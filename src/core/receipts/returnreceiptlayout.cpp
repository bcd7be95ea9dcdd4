/*
 * Turns a sale return into a tree of layout blocks and has DocumentWriter render it to bytes.
 * build() stacks the blocks in one column, top to bottom. render() calls it and then picks a page
 * format, so the roll and the larger page show the same content and differ only in width, height
 * and margins. The credit note number comes from a single helper, which keeps the printed number,
 * the job name and the document title the same. No state is kept between calls.
 */
#include "receipts/returnreceiptlayout.h"

#include "common/formatting.h"
#include "receipts/pdf/columnblock.h"
#include "receipts/pdf/documentwriter.h"
#include "receipts/pdf/gapblock.h"
#include "receipts/pdf/ruleblock.h"
#include "receipts/pdf/rowblock.h"
#include "receipts/pdf/textblock.h"
#include "receipts/thermalreceiptlayout.h"

using namespace pdf;

namespace {

// The bold flag goes both into the family lookup and into the style itself, so the face and the
// weight agree. The family is asked for upright, never italic.
TextStyle styleOf(const ReceiptFonts &fonts, double size, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft)
{
    TextStyle s;
    s.family = fonts.family(bold, false);
    s.size = size;
    s.bold = bold;
    s.alignment = alignment;
    return s;
}

// Item, quantity and amount in the thermal receipt's 5 : 2 : 3 split.
std::unique_ptr<Block> columns(std::unique_ptr<Block> a, std::unique_ptr<Block> b, std::unique_ptr<Block> c)
{
    // The weights are shares of the width the row is given, so the columns keep their proportions
    // on the roll and on the wider page alike.
    auto line = row();
    line->addFlex(std::move(a), 5);
    line->addFlex(std::move(b), 2);
    line->addFlex(std::move(c), 3);
    return line;
}

// Without an invoice number the first eight characters of the local id stand in, in capitals: an
// id starting "3f2a9c1b-77" gives "3F2A9C1B". A shorter id is used whole.
QString creditNote(const SaleReturn &r)
{
    return r.invoiceNo.value_or(r.localId.left(8).toUpper());
}

// "bank_transfer" prints as "BANK TRANSFER".
QString methodText(const QString &method)
{
    return QString(method).replace(u'_', u' ').toUpper();
}

} // namespace

QString ReturnReceiptLayout::jobName(const SaleReturn &r)
{
    return QStringLiteral("Return_") + creditNote(r);
}

std::unique_ptr<Block> ReturnReceiptLayout::build(const SaleReturn &r, const ReceiptTemplate &head, const ReceiptFonts &fonts)
{
    // Binds the fonts once, so the calls below give only size, weight and alignment.
    const auto style = [&fonts](double size, bool bold = false, Qt::Alignment a = Qt::AlignLeft) {
        return styleOf(fonts, size, bold, a);
    };
    const QString &cur = head.currencySymbol;
    auto page = column();
    page->add(text(head.businessName.toUpper(), style(16, true, Qt::AlignHCenter)));
    if (head.businessAddress)
        page->add(text(*head.businessAddress, style(8, false, Qt::AlignHCenter)));
    if (head.businessPhone)
        page->add(text(QStringLiteral("TEL: ") + *head.businessPhone, style(8, false, Qt::AlignHCenter)));
    page->add(gap(10));
    page->add(text(QStringLiteral("RETURN RECEIPT"), style(12, true, Qt::AlignHCenter).withUnderline()));
    page->add(gap(5));
    page->add(text(QStringLiteral("CREDIT NOTE #: ") + creditNote(r), style(9, true)));
    // The original sale is named by its invoice number if it has one, else by its shortened local
    // id. With neither, the line is left out.
    if (r.saleInvoiceNo || !r.saleLocalId.isEmpty())
        page->add(text(QStringLiteral("SALE: ") + r.saleInvoiceNo.value_or(r.saleLocalId.left(8).toUpper()), style(8)));
    page->add(text(QStringLiteral("DATE: ") + r.transactionDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), style(8)));
    page->add(gap(8));
    page->add(dashedRule(0.5, {3, 3}));
    // The headings go through the same columns() as the item lines, which is what lines them up.
    page->add(columns(text(QStringLiteral("ITEM"), style(8, true)), text(QStringLiteral("QTY"), style(8, true, Qt::AlignRight)),
                      text(QStringLiteral("TOTAL"), style(8, true, Qt::AlignRight))));
    page->add(dashedRule(0.5, {3, 3}));
    for (const SaleItem &line : r.lines) {
        page->add(text(line.productName, style(8)));
        // The empty first cell keeps quantity and amount under their headings, since the product
        // name already has a full-width line above. The amount is the stored line total, not
        // worked out again here.
        page->add(columns(gap(0), text(QString::number(line.quantity), style(8, false, Qt::AlignRight)),
                          text(Format::money(cur, line.lineTotal), style(8, false, Qt::AlignRight))));
    }
    page->add(dashedRule(0.5, {3, 3}));
    page->add(gap(5));
    // The label takes the width the amount leaves over. Centring evens out the 12 and 14 point
    // texts.
    auto refund = row(RowBlock::Cross::Center);
    refund->addFlex(text(QStringLiteral("REFUND"), style(12, true)));
    // Prints the refund stored with the return; it is not summed from the lines above.
    refund->addNatural(text(Format::money(cur, r.refundAmount), style(14, true, Qt::AlignRight)));
    page->add(std::move(refund));
    page->add(solidRule(1));
    page->add(text(QStringLiteral("REFUND METHOD: ") + methodText(r.refundMethod), style(8, true, Qt::AlignHCenter)));
    return page;
}

QByteArray ReturnReceiptLayout::render(const SaleReturn &r, const ReceiptTemplate &head, bool thermal, const ReceiptFonts &fonts)
{
    const std::unique_ptr<Block> root = build(r, head, fonts);
    PageFormat format;
    // On the roll the width and margins come from ThermalReceiptLayout, so both kinds of slip fit
    // the same paper, and the unset height lets the page grow with its content.
    if (thermal) {
        format.width = ThermalReceiptLayout::kPageWidth;
        format.height = std::nullopt;
        const double m = ThermalReceiptLayout::kMargin;
        format.margins = QMarginsF(m, m, m, m);
    } else {
        format.margins = QMarginsF(32, 32, 32, 32);
        // The sheet has a fixed height, so a long return is scaled down to stay on one page.
        format.shrinkToFit = true;
    }
    return DocumentWriter::render(format, *root, QStringLiteral("Return ") + creditNote(r));
}
