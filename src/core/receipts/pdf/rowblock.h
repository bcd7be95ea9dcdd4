#pragma once

#include "receipts/pdf/block.h"

#include <memory>
#include <vector>

namespace pdf {

// Blocks side by side. A natural child takes the width its content needs; flexible children
// share what is left in proportion to their flex. Children are placed against each other
// vertically as the row's cross alignment says.
class RowBlock : public Block
{
public:
    enum class Cross { Top, Center, Bottom };

    explicit RowBlock(Cross cross = Cross::Top) : m_cross(cross) {}

    RowBlock &addFlex(std::unique_ptr<Block> child, double flex = 1);
    RowBlock &addNatural(std::unique_ptr<Block> child);
    RowBlock &addSpacer(double flex = 1);

    double naturalWidth(QPaintDevice *device) override;
    double layout(QPaintDevice *device, double width) override;
    void paint(QPainter &painter, const QRectF &box) const override;

private:
    struct Child
    {
        std::unique_ptr<Block> block;
        double flex = 0; // 0: natural width
        double x = 0;
        double width = 0;
        double height = 0;
    };
    Cross m_cross;
    std::vector<Child> m_children;
};

inline std::unique_ptr<RowBlock> row(RowBlock::Cross cross = RowBlock::Cross::Top)
{
    return std::make_unique<RowBlock>(cross);
}

} // namespace pdf
