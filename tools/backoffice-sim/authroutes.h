#pragma once

#include "router.h"
#include "simcontext.h"

namespace sim {

// "/oauth/token" (password and refresh grants) and the logged-in user.
class AuthRoutes
{
public:
    static void install(Router &router, SimContext &context);

    // The user of the request's bearer token, none when it has no valid one.
    static std::optional<qint64> bearerUser(const SimRequest &request, const SimContext &context);
    // Whether the user holds the server-side permission (administrators hold all).
    static bool userMay(const SimContext &context, qint64 userId, const QString &permission);
};

} // namespace sim
