/*
 * Passes measuring, layout and painting on to one child, taking the insets off the width it
 * receives and adding them to the size it reports.
 */
#include "receipts/pdf/insetblock.h"

#include <algorithm>

namespace pdf {

double InsetBlock::naturalWidth(QPaintDevice *device)
{
    return m_child->naturalWidth(device) + m_insets.left() + m_insets.right();
}

double InsetBlock::layout(QPaintDevice *device, double width)
{
    // Insets wider than the box leave the child zero width, not a negative one.
    const double inner = std::max(0.0, width - m_insets.left() - m_insets.right());
    m_childHeight = m_child->layout(device, inner);
    return m_childHeight + m_insets.top() + m_insets.bottom();
}

void InsetBlock::paint(QPainter &painter, const QRectF &box) const
{
    const QRectF inner(box.left() + m_insets.left(), box.top() + m_insets.top(),
                       std::max(0.0, box.width() - m_insets.left() - m_insets.right()), m_childHeight);
    m_child->paint(painter, inner);
}

} // namespace pdf
