/*
 * Places blocks side by side. layout() measures the natural children first, divides the remaining
 * width among the flexible ones, and stores each child's position and size for paint(), so it has
 * to run first.
 */
#include "receipts/pdf/rowblock.h"

#include "receipts/pdf/gapblock.h"

#include <algorithm>

namespace pdf {

RowBlock &RowBlock::addFlex(std::unique_ptr<Block> child, double flex)
{
    // A null child still takes its share of the width as an empty gap. The tiny minimum keeps a
    // flex of 0 from marking the child as natural.
    m_children.push_back({child ? std::move(child) : gap(0), std::max(flex, 1e-9)});
    return *this;
}

RowBlock &RowBlock::addNatural(std::unique_ptr<Block> child)
{
    if (child)
        m_children.push_back({std::move(child), 0});
    return *this;
}

RowBlock &RowBlock::addSpacer(double flex)
{
    return addFlex(gap(0), flex);
}

double RowBlock::naturalWidth(QPaintDevice *device)
{
    double sum = 0;
    for (Child &c : m_children)
        sum += c.block->naturalWidth(device);
    return sum;
}

double RowBlock::layout(QPaintDevice *device, double width)
{
    double naturalSum = 0;
    double flexSum = 0;
    for (Child &c : m_children) {
        if (c.flex > 0) {
            flexSum += c.flex;
        } else {
            // Rounded up a hair so a measured line is never wrapped by its own width.
            c.width = c.block->naturalWidth(device) + 0.01;
            naturalSum += c.width;
        }
    }
    // Natural children that together overflow are squeezed in proportion and wrap.
    const double squeeze = naturalSum > width && naturalSum > 0 ? width / naturalSum : 1.0;
    // In a width of 300, natural children of 60 and 90 leave 150, which flexes 1 and 2 split into
    // 50 and 100. In a width of 100, naturals of 50 and 150 are halved to 25 and 75, and nothing
    // is left.
    const double rest = std::max(0.0, width - naturalSum * squeeze);

    double x = 0;
    double height = 0;
    for (Child &c : m_children) {
        if (c.flex > 0)
            c.width = flexSum > 0 ? rest * c.flex / flexSum : 0;
        else
            c.width *= squeeze;
        c.x = x;
        x += c.width;
        c.height = c.block->layout(device, c.width);
        height = std::max(height, c.height);
    }
    return height;
}

void RowBlock::paint(QPainter &painter, const QRectF &box) const
{
    // Alignment uses the tallest child; the height of the given box is not consulted.
    double rowHeight = 0;
    for (const Child &c : m_children)
        rowHeight = std::max(rowHeight, c.height);
    for (const Child &c : m_children) {
        double y = box.top();
        if (m_cross == Cross::Center)
            y += (rowHeight - c.height) / 2;
        else if (m_cross == Cross::Bottom)
            y += rowHeight - c.height;
        c.block->paint(painter, QRectF(box.left() + c.x, y, c.width, c.height));
    }
}

} // namespace pdf
