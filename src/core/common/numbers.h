#pragma once

#include <QString>
#include <optional>

// Number cleaning: keep only the digits and full stops of the text and read the rest as a
// decimal number; 0 when nothing is left or it is not a number ("1.2.3", "N/A", absent).
double cleanNumber(const std::optional<QString> &text);

// A real in its default text form: shortest round-trip digits with at least one digit after
// the point (12.0, 1200.5, 0.95).
QString formatReal(double value);

// Exactly two decimals, "." as decimal point, no grouping; never "-0.00".
QString formatFixed2(double value);
