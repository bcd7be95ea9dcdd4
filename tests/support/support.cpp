// Shared test helpers live in headers; this file gives the support library a translation unit.
#include "support/coro.h"
#include "support/logcapture.h"
