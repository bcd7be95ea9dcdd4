/*
 * Draws a solid or dashed horizontal line through the middle of a band whose height does not
 * depend on the line's thickness.
 */
#include "receipts/pdf/ruleblock.h"

#include <QPainter>
#include <QPen>

namespace pdf {

RuleBlock::RuleBlock(double thickness, QColor color, std::optional<Dash> dash, double band)
    : m_thickness(thickness), m_color(color), m_dash(dash), m_band(band)
{
}

void RuleBlock::paint(QPainter &painter, const QRectF &box) const
{
    // Also keeps the dash lengths below from being divided by zero.
    if (m_thickness <= 0 || box.width() <= 0)
        return;
    QPen pen(m_color, m_thickness, Qt::SolidLine, Qt::FlatCap);
    // A dash of 6 with a gap of 4 at thickness 2 becomes the pattern 3, 2.
    if (m_dash) {
        // Qt measures dash patterns in pen widths.
        pen.setDashPattern({m_dash->length / m_thickness, m_dash->gap / m_thickness});
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    const double y = box.top() + m_band / 2;
    painter.drawLine(QPointF(box.left(), y), QPointF(box.left() + box.width(), y));
}

std::unique_ptr<RuleBlock> solidRule(double thickness, QColor color)
{
    return std::make_unique<RuleBlock>(thickness, color);
}

std::unique_ptr<RuleBlock> dashedRule(double thickness, RuleBlock::Dash dash, QColor color)
{
    return std::make_unique<RuleBlock>(thickness, color, dash);
}

} // namespace pdf
