#pragma once

#include <QString>
#include <optional>

// Number cleaning: keep only the digits and full stops of the text and read the rest as a
// decimal number; 0 when nothing is left or it is not a number ("1.2.3", "N/A", absent).
double cleanNumber(const std::optional<QString> &text);

// Texts made of numbers are Format's (common/formatting.h).

// A decimal number typed by the user ("12", "7.5", " 3 "), or none when the text is not one.
// Infinities and NaN count as not a number: they would poison every total they enter.
std::optional<double> readDecimal(const QString &text);
