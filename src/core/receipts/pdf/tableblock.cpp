/*
 * Lays out and paints a table of text cells. Rows are built from the columns' alignments, layout()
 * turns the relative column widths into positions and measures each cell, and paint() reads those
 * stored values. layout() must come before paint(), which indexes the column vectors that it
 * fills.
 */
#include "receipts/pdf/tableblock.h"

#include <QPainter>
#include <algorithm>

namespace pdf {

TableBlock::TableBlock(QList<Column> columns, QMarginsF cellInsets, double minRowHeight)
    : m_columns(std::move(columns)), m_insets(cellInsets), m_minRowHeight(minRowHeight)
{
}

// Makes exactly one cell per column: missing texts become empty cells and surplus ones are
// ignored. Only the horizontal alignment is passed on, as paint() does the vertical centring.
TableBlock::Row TableBlock::makeRow(const QStringList &cells, const TextStyle &style) const
{
    Row row;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const Qt::Alignment horizontal = m_columns[i].alignment & Qt::AlignHorizontal_Mask;
        row.cells.push_back(std::make_unique<TextBlock>(i < cells.size() ? cells[i] : QString(),
                                                        style.aligned(horizontal)));
    }
    row.cellHeights.resize(row.cells.size());
    return row;
}

TableBlock &TableBlock::setHead(const QStringList &cells, const TextStyle &style, std::optional<QColor> background)
{
    m_head = makeRow(cells, style);
    m_head->background = background;
    return *this;
}

TableBlock &TableBlock::addRow(const QStringList &cells, const TextStyle &style)
{
    m_rows.push_back(makeRow(cells, style));
    return *this;
}

// In a row, a table needs a flexible slot: as a natural child it would get almost no width.
double TableBlock::naturalWidth(QPaintDevice *device)
{
    // A table always spans the width it is given.
    return 0;
}

double TableBlock::layout(QPaintDevice *device, double width)
{
    double flexSum = 0;
    for (const Column &c : m_columns)
        flexSum += std::max(c.flex, 0.0);
    m_columnX.assign(m_columns.size(), 0);
    m_columnWidth.assign(m_columns.size(), 0);
    double x = 0;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        m_columnX[i] = x;
        // A width of 400 with flexes 2, 1, 1 gives widths 200, 100, 100 at x 0, 200, 300. Negative
        // flexes count as 0, and if no column has a positive flex all widths are 0.
        m_columnWidth[i] = flexSum > 0 ? width * std::max(m_columns[i].flex, 0.0) / flexSum : 0;
        x += m_columnWidth[i];
    }

    auto layoutRow = [&](Row &row) {
        double tallest = 0;
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const double inner = std::max(0.0, m_columnWidth[i] - m_insets.left() - m_insets.right());
            row.cellHeights[i] = row.cells[i]->layout(device, inner);
            tallest = std::max(tallest, row.cellHeights[i]);
        }
        // With 4 above and below, a tallest cell of 12 needs 20; a minimum of 24 raises the row to
        // 24.
        row.height = std::max(m_minRowHeight, tallest + m_insets.top() + m_insets.bottom());
        return row.height;
    };

    double height = 0;
    if (m_head)
        height += layoutRow(*m_head);
    for (Row &row : m_rows)
        height += layoutRow(row);
    return height;
}

void TableBlock::paint(QPainter &painter, const QRectF &box) const
{
    double y = box.top();
    auto paintRow = [&](const Row &row) {
        if (row.background)
            painter.fillRect(QRectF(box.left(), y, box.width(), row.height), *row.background);
        // In that 24-high row the band is 16, so a cell 12 high starts 2 below the top inset.
        const double band = row.height - m_insets.top() - m_insets.bottom();
        for (size_t i = 0; i < row.cells.size(); ++i) {
            const double cellTop = y + m_insets.top() + (band - row.cellHeights[i]) / 2;
            const double inner = std::max(0.0, m_columnWidth[i] - m_insets.left() - m_insets.right());
            row.cells[i]->paint(painter,
                                QRectF(box.left() + m_columnX[i] + m_insets.left(), cellTop, inner, row.cellHeights[i]));
        }
        y += row.height;
    };
    if (m_head)
        paintRow(*m_head);
    for (const Row &row : m_rows)
        paintRow(row);
}

} // namespace pdf
