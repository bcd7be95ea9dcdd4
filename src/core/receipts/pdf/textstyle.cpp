#include "receipts/pdf/textstyle.h"

namespace pdf {

QFont TextStyle::font() const
{
    QFont f(family);
    f.setPointSizeF(size);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Fractional advances: hinting at 72 dpi would round every glyph to whole points.
    f.setHintingPreference(QFont::PreferNoHinting);
    // Ligature glyphs would make "fi" in a product name come out wrong when the text is copied.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

TextStyle TextStyle::sized(double points) const
{
    TextStyle s = *this;
    s.size = points;
    return s;
}

TextStyle TextStyle::withBold(bool on) const
{
    TextStyle s = *this;
    s.bold = on;
    return s;
}

TextStyle TextStyle::withItalic(bool on) const
{
    TextStyle s = *this;
    s.italic = on;
    return s;
}

TextStyle TextStyle::withUnderline(bool on) const
{
    TextStyle s = *this;
    s.underline = on;
    return s;
}

TextStyle TextStyle::coloured(const QColor &c) const
{
    TextStyle s = *this;
    s.color = c;
    return s;
}

TextStyle TextStyle::aligned(Qt::Alignment a) const
{
    TextStyle s = *this;
    s.alignment = a;
    return s;
}

TextStyle TextStyle::inFamily(const QString &f) const
{
    TextStyle s = *this;
    s.family = f;
    return s;
}

} // namespace pdf
