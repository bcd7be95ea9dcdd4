#pragma once

#include "receipts/pdf/block.h"
#include "receipts/pdf/textblock.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace pdf {

// Rows of text cells under relative column widths. Each column has its alignment, which
// places the text in its cell and aligns its wrapped lines. Every cell has the same insets;
// a row is as tall as its tallest cell, at least the minimum height, and its cells are centred
// vertically. The head row may have a background. No borders or grid lines.
class TableBlock : public Block
{
public:
    struct Column
    {
        double flex = 1;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    TableBlock(QList<Column> columns, QMarginsF cellInsets = {}, double minRowHeight = 0);

    TableBlock &setHead(const QStringList &cells, const TextStyle &style, std::optional<QColor> background = {});
    TableBlock &addRow(const QStringList &cells, const TextStyle &style);

    double naturalWidth(QPaintDevice *device) override;
    double layout(QPaintDevice *device, double width) override;
    void paint(QPainter &painter, const QRectF &box) const override;

private:
    struct Row
    {
        std::vector<std::unique_ptr<TextBlock>> cells;
        std::vector<double> cellHeights;
        std::optional<QColor> background;
        double height = 0;
    };
    Row makeRow(const QStringList &cells, const TextStyle &style) const;

    QList<Column> m_columns;
    QMarginsF m_insets;
    double m_minRowHeight;
    std::optional<Row> m_head;
    std::vector<Row> m_rows;
    std::vector<double> m_columnX;
    std::vector<double> m_columnWidth;
};

} // namespace pdf
