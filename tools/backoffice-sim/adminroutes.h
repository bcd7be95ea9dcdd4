#pragma once

#include "router.h"
#include "simcontext.h"

namespace sim {

// The test-facing admin API under "/__admin/" (checked by SimServer: loopback peers with the
// admin key only). See README.md for every call.
class AdminRoutes
{
public:
    static void install(Router &router, SimContext &context);
};

} // namespace sim
