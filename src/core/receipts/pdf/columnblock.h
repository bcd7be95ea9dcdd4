/*
 * A vertical container that owns its children and is itself a block, so columns can be nested;
 * layout() stores the heights that paint() reads.
 */
#pragma once

#include "receipts/pdf/block.h"

#include <memory>
#include <vector>

namespace pdf {

// Blocks stacked top to bottom, each across the column's full width.
class ColumnBlock : public Block
{
public:
    ColumnBlock &add(std::unique_ptr<Block> child);
    bool isEmpty() const { return m_children.empty(); }

    double naturalWidth(QPaintDevice *device) override;
    double layout(QPaintDevice *device, double width) override;
    void paint(QPainter &painter, const QRectF &box) const override;

private:
    struct Child
    {
        std::unique_ptr<Block> block;
        // Set by the last layout(); zero until then.
        double height = 0;
    };
    std::vector<Child> m_children;
};

inline std::unique_ptr<ColumnBlock> column()
{
    return std::make_unique<ColumnBlock>();
}

} // namespace pdf
