/*
 * Stacks blocks vertically: layout() gives each child the full width and records its height, and
 * paint() steps down the page by those heights. layout() must therefore run before paint().
 */
#include "receipts/pdf/columnblock.h"

#include <algorithm>

namespace pdf {

ColumnBlock &ColumnBlock::add(std::unique_ptr<Block> child)
{
    // A null child is dropped, so an optional part can be passed without a test.
    if (child)
        m_children.push_back({std::move(child), 0});
    return *this;
}

double ColumnBlock::naturalWidth(QPaintDevice *device)
{
    double widest = 0;
    for (Child &c : m_children)
        widest = std::max(widest, c.block->naturalWidth(device));
    return widest;
}

double ColumnBlock::layout(QPaintDevice *device, double width)
{
    double total = 0;
    for (Child &c : m_children) {
        c.height = c.block->layout(device, width);
        total += c.height;
    }
    return total;
}

void ColumnBlock::paint(QPainter &painter, const QRectF &box) const
{
    double y = box.top();
    for (const Child &c : m_children) {
        c.block->paint(painter, QRectF(box.left(), y, box.width(), c.height));
        y += c.height;
    }
}

} // namespace pdf
