#pragma once

#include "receipts/pdf/block.h"

#include <memory>

namespace pdf {

// Empty vertical space; also an empty cell or spacer in a row.
class GapBlock : public Block
{
public:
    explicit GapBlock(double height) : m_height(height) {}

    double naturalWidth(QPaintDevice *) override { return 0; }
    double layout(QPaintDevice *, double) override { return m_height; }
    void paint(QPainter &, const QRectF &) const override {}

private:
    double m_height;
};

inline std::unique_ptr<GapBlock> gap(double height)
{
    return std::make_unique<GapBlock>(height);
}

} // namespace pdf
