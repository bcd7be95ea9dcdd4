/*
 * Reads numbers from text in two ways: one strips foreign characters and falls back to 0, the
 * other takes the trimmed text whole or reports none.
 */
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
        // A minus sign is dropped like the comma: "-1,250.50" reads as 1250.5.
        if ((c >= u'0' && c <= u'9') || c == u'.')
            kept.append(c);
    }
    if (kept.isEmpty())
        return 0;
    bool ok = false;
    const double value = kept.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

std::optional<double> readDecimal(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}
