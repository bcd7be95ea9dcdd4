#pragma once

#include "router.h"
#include "simcontext.h"

namespace sim {

// Sell-sync, sell lookup (by invoice number and by id) and sell returns.
class SalesRoutes
{
public:
    static void install(Router &router, SimContext &context);
};

} // namespace sim
