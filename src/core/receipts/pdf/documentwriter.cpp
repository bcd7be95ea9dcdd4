/*
 * Turns blocks into PDF bytes through a QPdfWriter on a memory buffer. Both entry points measure
 * the blocks on the writer itself, then set the page layout, and only then begin painting.
 * render() puts one block tree on one page, whose height may follow the content; renderFlow()
 * assigns every piece to a page before it paints the first. One unit is one point throughout, so
 * block sizes and margins need no conversion.
 */
#include "receipts/pdf/documentwriter.h"

#include "common/apperror.h"
#include "receipts/pdf/block.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace pdf {

namespace {

// ExactMatch keeps the size that was asked for; a fuzzy match could replace it with a standard
// size close to it.
QPageSize pointsPage(double width, double height)
{
    return QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

} // namespace

QByteArray DocumentWriter::render(const PageFormat &format, Block &root, const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the bytes are returned, so the document is
        // complete by then.
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one device unit is one point
        writer.setCreator(QStringLiteral("Brimtel POS"));
        if (!title.isEmpty())
            writer.setTitle(title);

        // The media box holds whole points: lay out on the width the page really gets.
        const QPageSize probe = pointsPage(format.width, format.height.value_or(format.width));
        const double pageWidth = probe.sizePoints().width();
        const double contentWidth = pageWidth - format.margins.left() - format.margins.right();
        double contentHeight = root.layout(&writer, contentWidth);
        // An open-ended page is rounded up to whole points so the last line is not cut: 200.4 of
        // content with margins of 10 and 10 gives 221.
        const double pageHeight = format.height
                                      ? *format.height
                                      : std::ceil(contentHeight + format.margins.top() + format.margins.bottom());
        const double room = pageHeight - format.margins.top() - format.margins.bottom();
        double scale = 1;
        if (format.height && format.shrinkToFit && contentHeight > room && room > 0) {
            // Laid out again on a wider box so the text keeps its proportions once scaled down.
            scale = room / contentHeight;
            contentHeight = root.layout(&writer, contentWidth / scale);
        }

        // Has to come before begin(), which opens the first page with the layout set at that
        // moment.
        writer.setPageLayout(QPageLayout(pointsPage(format.width, pageHeight), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(QStringLiteral("Could not start the PDF document."));
        painter.setRenderHint(QPainter::Antialiasing);
        // Moved before scaling, so the margins keep their full size when the content shrinks.
        painter.translate(format.margins.left(), format.margins.top());
        painter.scale(scale, scale);
        root.paint(painter, QRectF(0, 0, contentWidth / scale, contentHeight));
        painter.end();
    }
    return bytes;
}

// Pieces are laid out once, in order, and painted later from the stored positions. shrinkToFit
// plays no part here, and a format without a height gets A4's.
QByteArray DocumentWriter::renderFlow(const PageFormat &format, Flow flow, const QString &title)
{
    const double pageHeight = format.height.value_or(841.89);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Brimtel POS"));
        if (!title.isEmpty())
            writer.setTitle(title);
        const QPageSize size = pointsPage(format.width, pageHeight);
        const double contentWidth = size.sizePoints().width() - format.margins.left() - format.margins.right();
        const double room = pageHeight - format.margins.top() - format.margins.bottom();

        // Where each piece goes: its page and its top; repeated heads are pieces of their own.
        struct Placed
        {
            // Not owned: the block belongs to flow.pieces or to heads, and both have to live until
            // painting ends. Growing heads moves its pointers, not the blocks.
            Block *block;
            double y;
            double height;
        };
        std::vector<std::vector<Placed>> pages(1);
        std::vector<std::unique_ptr<Block>> heads;
        double y = 0;
        for (FlowPiece &piece : flow.pieces) {
            const double h = piece.block->layout(&writer, contentWidth);
            // With room for 777.89, a piece of 30 at y 760 would end at 790 and so opens a new
            // page. The y > 0 test lets a piece taller than a whole page stay on an empty one,
            // instead of leaving a blank page before it.
            if (y > 0 && y + h > room) {
                pages.emplace_back();
                y = 0;
                if (piece.tableRow && flow.tableHead) {
                    heads.push_back(flow.tableHead());
                    const double headHeight = heads.back()->layout(&writer, contentWidth);
                    pages.back().push_back({heads.back().get(), 0, headHeight});
                    // The row goes directly below the repeated head: a head of 30 puts it at y 30.
                    y = headHeight;
                }
            }
            pages.back().push_back({piece.block.get(), y, h});
            y += h;
        }

        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(QStringLiteral("Could not start the PDF document."));
        painter.setRenderHint(QPainter::Antialiasing);
        // The total is known only now, which is why placing and painting are separate passes.
        const int count = int(pages.size());
        for (int p = 0; p < count; ++p) {
            // begin() already opened the first page, so only later ones are requested.
            if (p > 0 && !writer.newPage())
                throw AppError(QStringLiteral("Could not start page %1 of the PDF document.").arg(p + 1));
            // Saved and restored for each page so the margin offset does not add up from one page
            // to the next.
            painter.save();
            painter.translate(format.margins.left(), format.margins.top());
            for (const Placed &placed : pages[size_t(p)])
                placed.block->paint(painter, QRectF(0, placed.y, contentWidth, placed.height));
            if (count > 1 && flow.pageFooter) {
                const std::unique_ptr<Block> footer = flow.pageFooter(p + 1, count);
                const double h = footer->layout(&writer, contentWidth);
                // Centred in the bottom margin, below the content area: with a margin of 32 and a
                // line of 10 it starts 11 points under the room.
                footer->paint(painter, QRectF(0, room + (format.margins.bottom() - h) / 2, contentWidth, h));
            }
            painter.restore();
        }
        painter.end();
    }
    return bytes;
}

} // namespace pdf
