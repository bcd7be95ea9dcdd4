/*
 * Draws a PNG from a hash of its folder and name and keeps the bytes in a cache without a size
 * limit, so a repeated request returns the stored picture.
 */
#include "imagefactory.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

namespace sim {

QByteArray ImageFactory::png(const QString &folder, const QString &name)
{
    const QString key = folder + QLatin1Char('/') + name;
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.cend())
        return *cached;

    // The hash only supplies 16 repeatable bytes: byte 0 sets the hue, 1 to 4 the radii and 5 to
    // 12 the centres.
    const QByteArray seed = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    auto byte = [&](int i) { return static_cast<unsigned char>(seed.at(i)); };
    const bool slide = folder.startsWith(QLatin1String("carousel"));
    const QSize size = slide ? QSize(960, 540) : QSize(240, 240);

    QImage image(size, QImage::Format_RGB32);
    const int hue = byte(0) * 359 / 255;
    image.fill(QColor::fromHsv(hue, 90, 235));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 40) % 360, 160, 200));
    painter.drawRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 3));
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(QColor::fromHsv((hue + 90 * (i + 1)) % 360, 170, 210 - 20 * i, 200));
        // For a height of 240 the radius runs from 30 to 89.
        const int r = size.height() / 8 + byte(1 + i) * size.height() / 1024;
        const QPoint c(byte(5 + i) * size.width() / 255, byte(9 + i) * size.height() / 255);
        painter.drawEllipse(c, r, r);
    }
    // Painting must end before the image is saved.
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    m_cache.insert(key, bytes);
    return bytes;
}

} // namespace sim
