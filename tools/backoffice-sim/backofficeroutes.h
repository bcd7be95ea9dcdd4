#pragma once

#include "router.h"
#include "simcontext.h"

namespace sim {

// Closed register shifts and expenses sent by terminals.
class BackOfficeRoutes
{
public:
    static void install(Router &router, SimContext &context);
};

} // namespace sim
