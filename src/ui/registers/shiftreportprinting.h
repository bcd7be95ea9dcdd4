#pragma once

#include "registers/shiftreport.h"

class AppServices;

// Prints a shift report and keeps its PDF, telling the cashier where it went; the call returns
// at once. A failure is shown and logged, never thrown: the shift is closed whatever the printer
// does.
void printShiftReport(AppServices &services, ShiftReport report);

// Closes the open shift: with its Z report, which is then printed and saved, where the
// terminal has the report service; plainly otherwise. Throws as the register service does.
void closeShiftWithReport(AppServices &services, const QString &note, double counted, double expected);
