#pragma once

#include <optional>

// Answers --help and --version (and their short forms) before the window system is touched,
// so both work without a display. Returns the exit code when one was asked for, none when the
// program should start as usual. Every other argument is left as it is: the window system's
// own options, and the customer display's "multi_window" arguments, which are never read as
// options.
std::optional<int> answerInfoOptions(int argc, char *argv[]);
