/*
 * Paints a named SVG icon in a chosen colour. A new name or RGB value goes through reload, which
 * reads the resource, writes the colour into its text and builds a renderer for paint to use.
 * Loading waits until QML has set the initial properties, so their order does not matter.
 */
#include "controls/iconitem.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QtQml/qqmlinfo.h>

IconItem::IconItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

// Defined here because the header only declares QSvgRenderer, and unique_ptr needs the full type
// to delete it.
IconItem::~IconItem() = default;

QString IconItem::iconPath(const QString &name)
{
    return QStringLiteral(":/Brimtel/icons/%1.svg").arg(name);
}

QByteArray IconItem::tintedSvg(const QByteArray &svg, const QColor &color)
{
    QByteArray out = svg;
    // The default colour is written as "#2c3333". The replacement works on the local copy, leaving
    // the caller's bytes alone.
    return out.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
}

void IconItem::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    reload();
    emit nameChanged();
}

void IconItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    // rgb() ignores alpha, so opaque and half-transparent red compare equal. This must run before
    // m_color is overwritten.
    const bool rgbChanged = color.rgb() != m_color.rgb();
    m_color = color;
    // Only the RGB part lives in the SVG text; a change of alpha is a repaint.
    if (rgbChanged)
        reload();
    else
        update();
    emit colorChanged();
}

void IconItem::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
}

bool IconItem::isValid() const
{
    return m_renderer && m_renderer->isValid();
}

void IconItem::componentComplete()
{
    // The base call comes first because it marks the item complete, which reload checks.
    QQuickPaintedItem::componentComplete();
    reload();
}

void IconItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void IconItem::reload()
{
    if (!isComponentComplete())
        return;
    const bool wasValid = isValid();
    // Dropping the old renderer first leaves the item blank when the name is empty or has no file.
    m_renderer.reset();
    if (!m_name.isEmpty()) {
        QFile file(iconPath(m_name));
        if (file.open(QIODevice::ReadOnly)) {
            m_renderer = std::make_unique<QSvgRenderer>(tintedSvg(file.readAll(), m_color));
            m_renderer->setAspectRatioMode(Qt::KeepAspectRatio);
        } else {
            qmlWarning(this) << "no icon named \"" << m_name << "\"";
        }
    }
    if (wasValid != isValid())
        emit validChanged();
    update();
}

void IconItem::paint(QPainter *painter)
{
    if (!isValid())
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // Multiplying keeps opacity already set on the painter: 0.5 with an alpha of 0.5 draws at
    // 0.25.
    painter->setOpacity(painter->opacity() * m_color.alphaF());
    m_renderer->render(painter, QRectF(0, 0, width(), height()));
}
