/*
 * Parses typed cash after dropping the commas, so "1,400.50" gives 1400.5 and empty text gives
 * nothing.
 */
#include "cashamount.h"

#include <cmath>

std::optional<double> readCashAmount(const QString &text)
{
    QString plain = text;
    plain.remove(u',');
    bool ok = false;
    const double value = plain.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}
