#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QSvgRenderer;

// One of the module's line icons (icons/<name>.svg), drawn in any colour. The SVG files stroke
// with "currentColor"; the item swaps that for its colour before rendering, so one file serves
// every tint and the software renderer needs no shader effect.
class IconItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Icon)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY validChanged)

public:
    explicit IconItem(QQuickItem *parent = nullptr);
    ~IconItem() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    bool isValid() const;

    void paint(QPainter *painter) override;

    // The resource path of a named icon.
    static QString iconPath(const QString &name);
    // The icon's SVG text with every "currentColor" replaced by the colour (alpha is applied
    // when painting, since SVG Tiny colours carry none).
    static QByteArray tintedSvg(const QByteArray &svg, const QColor &color);

signals:
    void nameChanged();
    void colorChanged();
    void sizeChanged();
    void validChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void reload();

    QString m_name;
    QColor m_color = QColor(0x2C, 0x33, 0x33);
    qreal m_size = 24;
    std::unique_ptr<QSvgRenderer> m_renderer;
};
