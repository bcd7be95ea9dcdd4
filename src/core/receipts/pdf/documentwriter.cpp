/*
 * Turns a block tree into the bytes of a one-page PDF. The tree is laid out against the writer
 * before painting starts, because the content's height may decide the page height or a scale
 * factor. Painting then relies on what the blocks kept from their last layout.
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
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one device unit is one point
        writer.setCreator(QStringLiteral("Brimtel POS"));
        if (!title.isEmpty())
            writer.setTitle(title);

        // The media box holds whole points: lay out on the width the page really gets.
        const QPageSize probe = pointsPage(format.width, format.height.value_or(format.width));
        // Only the probe's width is read, so the page width can stand in for an unknown height.
        const double pageWidth = probe.sizePoints().width();
        const double contentWidth = pageWidth - format.margins.left() - format.margins.right();
        double contentHeight = root.layout(&writer, contentWidth);
        const double pageHeight = format.height
                                      ? *format.height
                                      : std::ceil(contentHeight + format.margins.top() + format.margins.bottom());
        const double room = pageHeight - format.margins.top() - format.margins.bottom();
        double scale = 1;
        // With 800 points of room and 1000 of content at width 500, the scale is 0.8 and the new
        // layout width 625, which is 500 again once scaled.
        if (format.height && format.shrinkToFit && contentHeight > room && room > 0) {
            // Laid out again on a wider box so the text keeps its proportions once scaled down.
            scale = room / contentHeight;
            contentHeight = root.layout(&writer, contentWidth / scale);
        }

        // Set before the painter begins, since that starts the page. Its margins are zero because
        // the translation below applies them.
        writer.setPageLayout(QPageLayout(pointsPage(format.width, pageHeight), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(QStringLiteral("Could not start the PDF document."));
        painter.setRenderHint(QPainter::Antialiasing);
        // Translating before scaling keeps the margins at full size when the content is shrunk.
        painter.translate(format.margins.left(), format.margins.top());
        painter.scale(scale, scale);
        root.paint(painter, QRectF(0, 0, contentWidth / scale, contentHeight));
        painter.end();
    }
    return bytes;
}

} // namespace pdf
