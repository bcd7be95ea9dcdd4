#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace pdf {

// How a run of text looks. Sizes are points; the family is a face known to QFontDatabase.
struct TextStyle
{
    QString family;
    double size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;

    QFont font() const;

    // Small modifiers so layouts read as a list of looks.
    TextStyle sized(double points) const;
    TextStyle withBold(bool on = true) const;
    TextStyle withItalic(bool on = true) const;
    TextStyle withUnderline(bool on = true) const;
    TextStyle coloured(const QColor &c) const;
    TextStyle aligned(Qt::Alignment a) const;
    TextStyle inFamily(const QString &f) const;
};

} // namespace pdf
