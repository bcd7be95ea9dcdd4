#pragma once

#include <QRectF>

class QPainter;
class QPaintDevice;

namespace pdf {

// One node of a page: measured for a width first, then painted into the box it was given.
// Text is measured on the device it will be painted on, so what fits is what prints.
class Block
{
public:
    virtual ~Block() = default;

    // The width the block would take without wrapping anything.
    virtual double naturalWidth(QPaintDevice *device) = 0;
    // Lays the block out for `width` and returns its height.
    virtual double layout(QPaintDevice *device, double width) = 0;
    // Paints at box.topLeft(); box.width() is the width of the last layout().
    virtual void paint(QPainter &painter, const QRectF &box) const = 0;
};

} // namespace pdf
