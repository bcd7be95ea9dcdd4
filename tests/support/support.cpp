// Shared test helpers live in headers; this file gives the support library a translation unit.
#include "support/coro.h"
#include "support/fakebusinesssource.h"
#include "support/fakecartdisplay.h"
#include "support/fakecustomersource.h"
#include "support/fakesecretstore.h"
#include "support/logcapture.h"
#include "support/storefixture.h"
