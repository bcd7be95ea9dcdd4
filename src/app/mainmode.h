#pragma once

class QApplication;

// Runs the program as the cashier's terminal: builds the services (awaiting what the first
// screen needs), then shows the main window. A store or settings failure ends start-up with
// the error on the console and a non-zero exit code. Returns the process's exit code.
int runMainMode(QApplication &app);
