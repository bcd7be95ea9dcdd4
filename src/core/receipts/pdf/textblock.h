#pragma once

#include "receipts/pdf/block.h"
#include "receipts/pdf/textstyle.h"

#include <QString>
#include <QTextLayout>
#include <memory>

namespace pdf {

// A paragraph in one style, wrapped at word boundaries (or anywhere when a word alone is too
// wide) and aligned line by line within its box.
class TextBlock : public Block
{
public:
    TextBlock(QString text, TextStyle style);

    const QString &text() const { return m_text; }
    const TextStyle &style() const { return m_style; }
    void setAlignment(Qt::Alignment alignment) { m_style.alignment = alignment; }

    double naturalWidth(QPaintDevice *device) override;
    double layout(QPaintDevice *device, double width) override;
    void paint(QPainter &painter, const QRectF &box) const override;

private:
    QString m_text;
    TextStyle m_style;
    std::unique_ptr<QTextLayout> m_layout;
};

std::unique_ptr<TextBlock> text(QString text, TextStyle style);

} // namespace pdf
