/*
 * Turns a ReceiptTemplate into an A4 PDF, either an invoice or a quotation. build() composes the
 * header, customer, item lines, totals and footer from small pdf blocks and returns them as pieces
 * in reading order. render() adds the page size, the repeatable table head and the page numbers,
 * and hands it all to DocumentWriter::renderFlow, which measures the pieces and decides the page
 * breaks. Ownership of the blocks moves upwards, from helper to column to piece. isQuotation
 * changes the titles and leaves out the payment rows.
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
// Background of the item head, whose text is white, so it has to stay dark enough to read against.
const QColor kTableHead(55, 71, 79);
// Shared by the discount row and the amount still due.
const QColor kDiscountRed(211, 47, 47);
const QColor kFooterRule(189, 189, 189);
const QColor kPoweredGrey(158, 158, 158);

// Points, on all four sides. The page number is painted inside the bottom margin, so a smaller
// value also squeezes that line.
constexpr double kMargin = 32;

// Styles in the receipt faces: bold and italic pick their own face (or the standard one).
struct Styles
{
    // A reference, not a copy: the ReceiptFonts object has to outlive every Styles made from it,
    // including the copies captured by the callbacks in render().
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

// Two columns centred on each other: the business on the left, the document's title, number and
// date on the right. Address, phone and tax number add no line when they are absent.
std::unique_ptr<Block> header(const ReceiptTemplate &r, const Styles &style)
{
    auto left = column();
    // A quotation's title is on the right, once.
    if (!r.isQuotation)
        left->add(text(QStringLiteral("RECEIPT"), style(18, true)));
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
    rightBlock->add(text(r.isQuotation ? QStringLiteral("QUOTATION") : QStringLiteral("TAX INVOICE"),
                         right(style(20, true).coloured(kTitleGrey))));
    rightBlock->add(gap(8));
    // Without a short id the number reads N/A. Only the id is upper-cased, not the label before
    // it.
    rightBlock->add(text((r.isQuotation ? QStringLiteral("Quotation #: ") : QStringLiteral("Invoice #: "))
                             + r.shortId().value_or(QStringLiteral("N/A")).toUpper(),
                         right(style(12, true))));
    rightBlock->add(text(QStringLiteral("Date: ") + r.formattedDate(), right(style(10))));

    auto head = row(RowBlock::Cross::Center);
    // The left side is flexible and the right side keeps its natural width, so a long business
    // name or address wraps instead of squeezing the document number.
    head->addFlex(std::move(left));
    head->addNatural(std::move(rightBlock));
    return head;
}

// The customer line falls back in steps: the name if there is one, else the contact id, else the
// walk-in text. Contact 42 without a name prints "Customer ID: 42".
std::unique_ptr<Block> billTo(const ReceiptTemplate &r, const Styles &style)
{
    const std::optional<qint64> contact = r.contactId();
    auto block = column();
    block->add(text(QStringLiteral("BILL TO:"), style(10, true).coloured(kBillToGrey)));
    if (r.customerName)
        block->add(text(*r.customerName, style(12, true)));
    else
        block->add(text(contact ? QStringLiteral("Customer ID: ") + QString::number(*contact) : QStringLiteral("Walk-in Customer"),
                        style(12, true)));
    return block;
}

// The head and each line are separate tables, and their columns line up only because they all
// start from this one definition.
std::unique_ptr<TableBlock> itemTable()
{
    // The flex values add up to 9. On the 531 points between the margins (595 less twice 32) the
    // columns get 236, 59, 118 and 118. A row is at least 30 points high.
    return std::make_unique<TableBlock>(
        QList<TableBlock::Column>{{4, Qt::AlignLeft}, {1, Qt::AlignHCenter}, {2, Qt::AlignRight}, {2, Qt::AlignRight}},
        QMarginsF(5, 5, 5, 5), 30);
}

// Builds a new block on each call, because every page that repeats the head needs its own to lay
// out and paint.
std::unique_ptr<Block> itemHead(const Styles &style)
{
    auto table = itemTable();
    table->setHead({QStringLiteral("DESCRIPTION"), QStringLiteral("QTY"), QStringLiteral("UNIT PRICE"),
                    QStringLiteral("TOTAL")},
                   style(10, true).coloured(Qt::white), kTableHead);
    return table;
}

// One line of the table on its own, so a long invoice can break between any two lines.
std::unique_ptr<Block> itemRow(const ReceiptTemplate &r, const SaleItem &item, const Styles &style)
{
    auto table = itemTable();
    // The line total is worked out here from price and quantity, so 3 at 2.50 gives 7.50; it is
    // not read from the item.
    table->addRow({item.productName, QString::number(item.quantity), r.money(item.unitPrice),
                   r.money(item.unitPrice * double(item.quantity))},
                  style(12));
    return table;
}

// Each line is centred by its own style. The cashier line is left out when no name is set.
std::unique_ptr<Block> footer(const ReceiptTemplate &r, const Styles &style)
{
    const auto centred = [](const TextStyle &s) { return s.aligned(Qt::AlignHCenter); };
    auto block = column();
    block->add(text(QStringLiteral("Payment Method: ") + r.paymentSummary(), centred(style(10, true))));
    if (r.cashierName)
        block->add(text(QStringLiteral("Served by: ") + *r.cashierName, centred(style(10))));
    block->add(gap(4));
    block->add(text(QStringLiteral("Thank you for your business!"), centred(style(12, false, true))));
    block->add(gap(8));
    block->add(text(QStringLiteral("Powered by Brimtel ERP"), centred(style(8).coloured(kPoweredGrey))));
    return block;
}

} // namespace

// One label and amount for the totals column. The label is flexible and the amount takes its
// natural width, so a long label wraps before the figure has to. Amounts are printed with the sign
// they come with.
std::unique_ptr<Block> A4InvoiceLayout::_buildTotalRow(const ReceiptFonts &fonts, const QString &label,
                                                       const MoneyFormat &money, double amount, QColor color)
{
    const Styles style{fonts};
    auto line = row(RowBlock::Cross::Center);
    line->addFlex(text(label, style(10)));
    line->addNatural(text(money(amount),
                          style(10, true).coloured(color).aligned(Qt::AlignRight)));
    return vinset(std::move(line), 2);
}

// The totals are assembled first but placed last. Whatever shares a column here stays together on
// paper, since a piece is not split between pages; that decides what is grouped and what is added
// separately.
std::vector<pdf::FlowPiece> A4InvoiceLayout::build(const ReceiptTemplate &r, const ReceiptFonts &fonts)
{
    const Styles style{fonts};
    const MoneyFormat &cur = r.money;

    auto totals = column();
    totals->add(_buildTotalRow(fonts, QStringLiteral("Subtotal"), cur, r.subtotal()));
    // Discount, tax and shipping get a row only when they are above zero. The discount is negated
    // so that it reads as a deduction.
    if (r.discountAmount() > 0)
        totals->add(_buildTotalRow(fonts, QStringLiteral("Discount"), cur, -r.discountValue(), kDiscountRed));
    if (r.taxAmount() > 0)
        totals->add(_buildTotalRow(fonts, QStringLiteral("Tax"), cur, r.taxAmount()));
    if (r.shippingCharges() > 0)
        totals->add(_buildTotalRow(fonts, QStringLiteral("Shipping"), cur, r.shippingCharges()));
    totals->add(solidRule(1));
    // Put together by hand because _buildTotalRow has fixed text sizes and this row is larger.
    auto grand = row(RowBlock::Cross::Center);
    grand->addFlex(text(QStringLiteral("TOTAL"), style(14, true)));
    grand->addNatural(text(cur(r.finalTotal()),
                           style(16, true).coloured(kDarkBlueGrey).aligned(Qt::AlignRight)));
    totals->add(vinset(std::move(grand), 4));
    // What was paid, how, and what is still owed.
    if (!r.isQuotation) {
        for (const ReceiptTemplate::PaymentLine &p : r.paymentLines())
            totals->add(_buildTotalRow(fonts, p.label, cur, p.amount));
        // Tendered and Change appear as a pair. Reading cashTendered without a check relies on
        // change() having a value only when cashTendered has one.
        if (const std::optional<double> change = r.change()) {
            totals->add(_buildTotalRow(fonts, QStringLiteral("Tendered"), cur, *r.cashTendered));
            totals->add(_buildTotalRow(fonts, QStringLiteral("Change"), cur, *change));
        }
        // A settled receipt gets neither of these rows.
        if (r.amountDue() > 0) {
            totals->add(_buildTotalRow(fonts, QStringLiteral("Paid"), cur, r.paidAmount()));
            totals->add(_buildTotalRow(fonts, QStringLiteral("Amount Due"), cur, r.amountDue(), kDiscountRed));
        }
    }

    // The spacer and the totals share the width 2 to 1, which puts the totals in the right-hand
    // third: 177 of 531 points.
    auto totalsRow = row();
    totalsRow->addSpacer(2);
    totalsRow->addFlex(std::move(totals), 1);

    std::vector<FlowPiece> pieces;
    // Takes over the block. tableRow asks renderFlow to repeat the item head when this piece opens
    // a new page.
    const auto add = [&pieces](std::unique_ptr<Block> block, bool tableRow = false) {
        pieces.push_back(FlowPiece{std::move(block), tableRow});
    };
    auto top = column();
    top->add(header(r, style));
    top->add(gap(30));
    top->add(solidRule(1, kHeaderRule));
    top->add(gap(10));
    top->add(billTo(r, style));
    top->add(gap(20));
    add(std::move(top));
    // The head stays with the first line; later lines carry it over to each new page.
    auto first = column();
    first->add(itemHead(style));
    if (!r.items.isEmpty())
        first->add(itemRow(r, r.items.first(), style));
    // tableRow stays false: this piece already contains the head, and setting it would print the
    // head twice if the piece opened a page. Without items the head stands alone.
    add(std::move(first));
    // Starts at 1 because item 0 went out with the head.
    for (qsizetype i = 1; i < r.items.size(); ++i)
        add(itemRow(r, r.items[i], style), true);
    auto closing = column();
    closing->add(gap(20));
    closing->add(std::move(totalsRow));
    if (const std::optional<QString> note = r.quotationNote()) {
        closing->add(gap(16));
        closing->add(text(QStringLiteral("Note: ") + *note, style(10)));
    }
    // The totals and the footer go on a page together.
    closing->add(gap(40));
    closing->add(solidRule(0.5, kFooterRule));
    closing->add(gap(10));
    closing->add(footer(r, style));
    add(std::move(closing));
    return pieces;
}

QByteArray A4InvoiceLayout::render(const ReceiptTemplate &receipt, const ReceiptFonts &fonts)
{
    const Styles style{fonts};
    PageFormat format;
    format.width = 595.28;
    format.height = 841.89;
    format.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    Flow flow;
    flow.pieces = build(receipt, fonts);
    // Both callbacks copy the Styles, which still refers to fonts. That holds because renderFlow
    // has finished with them before this function returns.
    flow.tableHead = [style] { return itemHead(style); };
    // Only a document of several pages is numbered, in the bottom margin.
    flow.pageFooter = [style](int page, int pages) {
        return text(QStringLiteral("Page %1 of %2").arg(page).arg(pages),
                    style(8).coloured(kPoweredGrey).aligned(Qt::AlignHCenter));
    };
    // A long invoice continues on further pages at the same size.
    return DocumentWriter::renderFlow(format, std::move(flow),
                                      (receipt.isQuotation ? QStringLiteral("Quotation ") : QStringLiteral("Receipt "))
                                          + receipt.shortId().value_or(QStringLiteral("N/A")).toUpper());
}
