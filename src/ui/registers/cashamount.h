#pragma once

#include <QString>
#include <optional>

// How the register screens read an amount of cash typed by the cashier: every "," goes (the
// cashier may group thousands as they are shown), the rest must be a finite number of zero or
// more. Anything else is refused, so a typo never opens or closes a shift with a wrong figure.
std::optional<double> readCashAmount(const QString &text);
