#include "numbers.h"

#include <QLocale>
#include <cmath>

double cleanNumber(const std::optional<QString> &text)
{
    if (!text)
        return 0;
    QString kept;
    kept.reserve(text->size());
    for (QChar c : *text) {
        if ((c >= u'0' && c <= u'9') || c == u'.')
            kept.append(c);
    }
    if (kept.isEmpty())
        return 0;
    bool ok = false;
    const double value = kept.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString formatReal(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (value == std::floor(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString formatFixed2(double value)
{
    QString text = QString::number(value, 'f', 2);
    if (text == QStringLiteral("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}
