#pragma once

#include "router.h"
#include "simcontext.h"

namespace sim {

// The business, its locations, the reference lists (price groups, types of service, service
// staff, commission agents), payment accounts, expense categories and the pictures.
class ReferenceRoutes
{
public:
    static void install(Router &router, SimContext &context);
};

} // namespace sim
