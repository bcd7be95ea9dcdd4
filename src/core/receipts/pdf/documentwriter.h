#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pdf {

class Block;

// One page, sized in points. Without a height the page is as long as its content.
struct PageFormat
{
    double width = 595.28;
    std::optional<double> height = 841.89;
    QMarginsF margins;
    // A fixed page whose content is too tall shows it all, scaled down evenly, rather than cut.
    bool shrinkToFit = false;
};

// One piece of a document that flows over pages: pieces are never split, and a page ends
// before a piece that does not fit in what is left of it.
struct FlowPiece
{
    std::unique_ptr<Block> block;
    // A line of a table: on a new page the table's head is repeated above it.
    bool tableRow = false;
};

struct Flow
{
    std::vector<FlowPiece> pieces;
    std::function<std::unique_ptr<Block>()> tableHead;
    // Painted in the bottom margin of every page when there are several.
    std::function<std::unique_ptr<Block>(int page, int pages)> pageFooter;
};

// Lays a block tree out on one page and returns the PDF. Content taller than a fixed page is
// never continued on a second page: it is shrunk to fit, or cut at the page's edge.
// renderFlow lays pieces out over as many fixed pages as they need, at their own size.
class DocumentWriter
{
public:
    static QByteArray render(const PageFormat &format, Block &root, const QString &title = {});
    static QByteArray renderFlow(const PageFormat &format, Flow flow, const QString &title = {});
};

} // namespace pdf
