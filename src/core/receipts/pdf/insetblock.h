/*
 * A block that owns one child and surrounds it with fixed margins, plus helpers to wrap a block in
 * place.
 */
#pragma once

#include "receipts/pdf/block.h"

#include <QMarginsF>
#include <memory>

namespace pdf {

// Space around one block.
class InsetBlock : public Block
{
public:
    // The child must not be null, since measuring, layout and painting all call it.
    InsetBlock(std::unique_ptr<Block> child, QMarginsF insets) : m_child(std::move(child)), m_insets(insets) {}

    double naturalWidth(QPaintDevice *device) override;
    double layout(QPaintDevice *device, double width) override;
    void paint(QPainter &painter, const QRectF &box) const override;

private:
    std::unique_ptr<Block> m_child;
    QMarginsF m_insets;
    // Kept by layout() for the box that paint() gives the child.
    double m_childHeight = 0;
};

inline std::unique_ptr<InsetBlock> inset(std::unique_ptr<Block> child, QMarginsF insets)
{
    return std::make_unique<InsetBlock>(std::move(child), insets);
}

// The same space above and below.
inline std::unique_ptr<InsetBlock> vinset(std::unique_ptr<Block> child, double vertical)
{
    // QMarginsF takes left, top, right, bottom.
    return inset(std::move(child), QMarginsF(0, vertical, 0, vertical));
}

} // namespace pdf
