#pragma once

#include "registers/cashregister.h"
#include "registers/expectedcash.h"

class AppServices;

// The expected cash of an open shift from the terminal's sales and expenses: what the Register
// Details dialog and the close screen both show and store.
ExpectedCash shiftExpectedCash(AppServices &services, const CashRegister &open);
