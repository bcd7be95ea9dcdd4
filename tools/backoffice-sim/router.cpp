/*
 * Compiles path patterns into anchored regular expressions and tries them in the order they were
 * added. The first route that fits both path and method wins, so overlapping patterns depend on
 * that order.
 */
#include "router.h"

namespace sim {

void Router::add(const QString &method, const QString &pattern, Handler handler,
                 const QString &permission)
{
    // Escaping comes first so that dots and the like stay literal. "/img/{name}" then matches
    // "/img/a.png" but not "/img/x/a.png".
    QString rx = QRegularExpression::escape(pattern);
    // escape() turned "{id}" into "\{id\}"; each becomes one captured segment.
    static const QRegularExpression placeholder(QStringLiteral(R"(\\\{[a-z_]+\\\})"));
    rx.replace(placeholder, QStringLiteral("([^/]+)"));
    m_routes.push_back({method, pattern,
                        QRegularExpression(QLatin1Char('^') + rx + QLatin1Char('$')),
                        std::move(handler), permission});
}

std::optional<Router::Match> Router::match(const QString &method, const QString &path,
                                           bool *pathKnown) const
{
    bool known = false;
    for (const Route &route : m_routes) {
        const QRegularExpressionMatch m = route.regex.match(path);
        if (!m.hasMatch())
            continue;
        known = true;
        // Keep looking: a later route may have the same path with the right method.
        if (route.method != method)
            continue;
        // Points into m_routes, so a later add() can invalidate it.
        Match result{&route, {}};
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            result.args << m.captured(i);
        if (pathKnown)
            *pathKnown = true;
        return result;
    }
    if (pathKnown)
        *pathKnown = known;
    return std::nullopt;
}

} // namespace sim
