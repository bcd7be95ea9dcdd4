#pragma once

#include "router.h"
#include "simcontext.h"

namespace sim {

// Products (list, one, create), taxes and customers (list, one, create).
class CatalogueRoutes
{
public:
    static void install(Router &router, SimContext &context);
};

} // namespace sim
