#pragma once

#include "simrequest.h"
#include "simresponse.h"

#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sim {

// Method and path table. Patterns are literal paths with "{name}" segments, which match one path
// segment and are handed to the handler in order.
class Router
{
public:
    using Handler = std::function<SimResponse(const SimRequest &, const QStringList &args)>;

    struct Route
    {
        QString method;
        QString pattern;
        QRegularExpression regex;
        Handler handler;
        QString permission; // server-side permission the user needs, empty for none
    };

    struct Match
    {
        const Route *route = nullptr;
        QStringList args;
    };

    void add(const QString &method, const QString &pattern, Handler handler,
             const QString &permission = {});

    // The route for the method and path; none when no route has the path. `pathKnown` tells a
    // known path with another method (405) from an unknown one (404).
    std::optional<Match> match(const QString &method, const QString &path, bool *pathKnown) const;

private:
    std::vector<Route> m_routes;
};

} // namespace sim
