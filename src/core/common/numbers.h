#pragma once

#include <QString>
#include <optional>

// Number cleaning: keep only the digits and full stops of the text and read the rest as a
// decimal number; 0 when nothing is left or it is not a number ("1.2.3", "N/A", absent).
double cleanNumber(const std::optional<QString> &text);

// Texts made of numbers are Format's (common/formatting.h).
