#pragma once

#include <QStringList>

class QApplication;

// Whether the program was started as a customer display window (args without the program).
bool isDisplayMode(const QStringList &args);

// Runs the program as the customer display window: no record store, no settings, no services
// of the terminal. Returns the process's exit code.
int runDisplayMode(QApplication &app, const QStringList &args);
