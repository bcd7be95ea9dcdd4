#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QString>
#include <optional>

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

// Lays a block tree out on one page and returns the PDF. Content taller than a fixed page is
// never continued on a second page: it is shrunk to fit, or cut at the page's edge.
class DocumentWriter
{
public:
    static QByteArray render(const PageFormat &format, Block &root, const QString &title = {});
};

} // namespace pdf
