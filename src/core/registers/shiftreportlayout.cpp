/*
 * Lays a finished shift report out as a PDF for the thermal roll or an A4 page. render() picks the
 * type sizes and page format, Builder stacks headings, label and value rows and rules into one
 * column from top to bottom, and DocumentWriter turns that column into bytes. The figures are
 * printed as they stand in the report, apart from the sign of amounts that are taken off. Both
 * papers share the same rows, so a change in build() shows on both.
 */
#include "registers/shiftreportlayout.h"

#include "common/formatting.h"
#include "receipts/pdf/columnblock.h"
#include "receipts/pdf/documentwriter.h"
#include "receipts/pdf/gapblock.h"
#include "receipts/pdf/insetblock.h"
#include "receipts/pdf/ruleblock.h"
#include "receipts/pdf/rowblock.h"
#include "receipts/pdf/textblock.h"
#include "receipts/thermalreceiptlayout.h"

using namespace pdf;

namespace {

// The two papers differ in width and type size only.
struct Paper
{
    // Held by reference, so the fonts must outlive the Paper.
    const ReceiptFonts &fonts;
    double body;  // points
    double title;

    TextStyle style(double size, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft) const
    {
        TextStyle s;
        s.family = fonts.family(bold, false);
        s.size = size;
        s.bold = bold;
        s.alignment = alignment;
        return s;
    }
};

QString methodName(const QString &method)
{
    if (method == QStringLiteral("credit"))
        return QStringLiteral("Credit (unpaid)");
    // Stored keys become labels: "bank_transfer" prints as "Bank transfer".
    QString name = method;
    name.replace(u'_', u' ');
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

// "-₦ 1,250.00": a report's figures are read across, so they are grouped in thousands.
QString signedGrouped(const QString &symbol, Money amount)
{
    // The sign is taken off before formatting and put in front of the symbol, so the formatter
    // sees no negative amount.
    const QString text = Format::moneyGroupedSpaced(symbol, (amount.isNegative() ? -amount : amount).toReal());
    return amount.isNegative() ? u'-' + text : text;
}

QString when(const QDateTime &t)
{
    // An invalid time prints as an empty value.
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// Builds the page for one report. It keeps references, so report and paper must outlive it, and
// build() hands the page over, so it can be called once only.
class Builder
{
public:
    Builder(const ShiftReport &r, const Paper &p) : m_r(r), m_p(p), m_page(column()) {}

    void line(const QString &label, const QString &value, bool bold = false)
    {
        auto row = pdf::row(RowBlock::Cross::Center);
        // The label takes the width the value leaves, which pushes the value to the right edge.
        // The value is bold in every row; the flag changes the label only.
        row->addFlex(text(label, m_p.style(m_p.body, bold)));
        row->addNatural(text(value, m_p.style(m_p.body, true, Qt::AlignRight)));
        m_page->add(vinset(std::move(row), 1));
    }
    void amount(const QString &label, Money value, bool bold = false)
    {
        line(label, signedGrouped(m_r.currencySymbol, value), bold);
    }
    void count(const QString &label, int n) { line(label, QString::number(n)); }
    void heading(const QString &label)
    {
        m_page->add(gap(4));
        m_page->add(text(label, m_p.style(m_p.body + 1, true)));
        m_page->add(dashedRule(0.5, {3, 3}));
    }
    void centred(const QString &t, double size, bool bold = false)
    {
        m_page->add(text(t, m_p.style(size, bold, Qt::AlignHCenter)));
    }

    std::unique_ptr<Block> build()
    {
        centred(m_r.businessName.toUpper(), m_p.title, true);
        if (!m_r.locationName.isEmpty())
            centred(m_r.locationName, m_p.body);
        m_page->add(gap(6));
        centred(m_r.title(), m_p.title - 2, true);
        m_page->add(gap(4));
        line(QStringLiteral("Terminal"), m_r.terminal);
        line(QStringLiteral("Cashier"), m_r.cashier);
        line(QStringLiteral("Opened"), when(m_r.openedAt));
        // A shift without a closing time prints "open" here.
        line(QStringLiteral("Closed"), m_r.closedAt ? when(*m_r.closedAt) : QStringLiteral("open"));
        line(QStringLiteral("Printed"), when(m_r.printedAt));
        line(QStringLiteral("First receipt"), m_r.firstReceipt.isEmpty() ? QStringLiteral("-") : m_r.firstReceipt);
        line(QStringLiteral("Last receipt"), m_r.lastReceipt.isEmpty() ? QStringLiteral("-") : m_r.lastReceipt);

        heading(QStringLiteral("SALES"));
        count(QStringLiteral("Number of sales"), m_r.salesCount);
        amount(QStringLiteral("Gross sales"), m_r.grossSales);
        // Amounts that are taken off are passed negated, so the block reads as a sum: 100 gross -
        // 10 discounts + 5 taxes + 3 shipping - 20 returns = 78 net.
        amount(QStringLiteral("Discounts"), -m_r.discounts);
        for (const ShiftReport::TaxLine &t : m_r.taxes)
            amount(t.name, t.amount);
        // The sum of the tax lines above, not a further tax.
        amount(QStringLiteral("Taxes total"), m_r.taxTotal);
        if (!m_r.shipping.isZero())
            amount(QStringLiteral("Shipping"), m_r.shipping);
        amount(QStringLiteral("Returns"), -m_r.returnAmount);
        amount(QStringLiteral("Net sales"), m_r.netSales, true);

        heading(QStringLiteral("PAYMENTS (EXPECTED)"));
        if (m_r.methods.isEmpty())
            line(QStringLiteral("No payments"), QString());
        for (const ShiftReport::MethodLine &l : m_r.methods)
            amount(methodName(l.method), l.expected);

        // This block adds up too: 50 float + 98 sales - 20 refunds - 8 expenses = 120 expected.
        heading(QStringLiteral("CASH"));
        amount(QStringLiteral("Opening float"), m_r.openingFloat);
        amount(QStringLiteral("Cash sales"), m_r.cashSales);
        amount(QStringLiteral("Cash refunds"), -m_r.cashRefunds);
        amount(QStringLiteral("Cash expenses"), -m_r.cashExpenses);
        amount(QStringLiteral("Expected cash"), m_r.expectedCash, true);
        // Without a count there is nothing to compare, so both rows are left out.
        if (m_r.countedCash) {
            amount(QStringLiteral("Counted cash"), *m_r.countedCash);
            amount(QStringLiteral("Difference"), m_r.difference.value_or(Money()), true);
        }

        heading(QStringLiteral("VOIDS AND RETURNS"));
        line(QStringLiteral("Voids"), QString::number(m_r.voidCount) + QStringLiteral("  ")
                                           + signedGrouped(m_r.currencySymbol, m_r.voidAmount));
        line(QStringLiteral("Returns"), QString::number(m_r.returnCount) + QStringLiteral("  ")
                                             + signedGrouped(m_r.currencySymbol, m_r.returnAmount));
        m_page->add(gap(4));
        count(QStringLiteral("Pending uploads"), m_r.pendingUploads);
        m_page->add(solidRule(1));
        centred(m_r.closing ? QStringLiteral("END OF SHIFT") : QStringLiteral("SHIFT STILL OPEN"), m_p.body, true);
        // m_page is a member and points to a derived type, so it needs the explicit move to become
        // the returned pointer.
        return std::move(m_page);
    }

private:
    const ShiftReport &m_r;
    const Paper &m_p;
    std::unique_ptr<ColumnBlock> m_page;
};

} // namespace

QString ShiftReportLayout::jobName(const ShiftReport &report)
{
    // A missing Z number gives "ZReport_0".
    if (report.closing)
        return QStringLiteral("ZReport_") + QString::number(report.zNumber.value_or(0));
    return QStringLiteral("XReport");
}

QByteArray ShiftReportLayout::render(const ShiftReport &report, bool thermal, const ReceiptFonts &fonts)
{
    const Paper paper{fonts, thermal ? 8.0 : 11.0, thermal ? 14.0 : 20.0};
    std::unique_ptr<Block> root = Builder(report, paper).build();
    PageFormat format;
    if (thermal) {
        format.width = ThermalReceiptLayout::kPageWidth;
        // The roll has no set page length, so the height is left open; the A4 page keeps
        // PageFormat's own size and asks to be shrunk to fit instead.
        format.height = std::nullopt;
        const double m = ThermalReceiptLayout::kMargin;
        format.margins = QMarginsF(m, m, m, m);
    } else {
        format.margins = QMarginsF(56, 40, 56, 40);
        format.shrinkToFit = true;
    }
    return DocumentWriter::render(format, *root, report.title());
}
