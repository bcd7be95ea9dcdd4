#pragma once

#include "receipts/pdf/block.h"

#include <QColor>
#include <memory>
#include <optional>

namespace pdf {

// A horizontal line across the available width, in the middle of a band of its own height.
// Ends are cut flat, so a line or a dash is exactly as long as asked.
class RuleBlock : public Block
{
public:
    struct Dash
    {
        double length = 3;
        double gap = 3;
    };

    RuleBlock(double thickness, QColor color = Qt::black, std::optional<Dash> dash = std::nullopt,
              double band = 16);

    double naturalWidth(QPaintDevice *) override { return 0; }
    double layout(QPaintDevice *, double) override { return m_band; }
    void paint(QPainter &painter, const QRectF &box) const override;

private:
    double m_thickness;
    QColor m_color;
    std::optional<Dash> m_dash;
    double m_band;
};

std::unique_ptr<RuleBlock> solidRule(double thickness, QColor color = Qt::black);
std::unique_ptr<RuleBlock> dashedRule(double thickness, RuleBlock::Dash dash, QColor color = Qt::black);

} // namespace pdf
