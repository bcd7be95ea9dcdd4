/*
 * Checks screen requests against the known route names and passes them on as signals; it opens
 * nothing itself. setRoutes() fills the list and the lookup set together, and navigate() and
 * replace() log and drop an unknown name. back() names no route and is passed on unchecked.
 */
#include "navigator.h"

#include "common/log.h"

Navigator::Navigator(QObject *parent) : QObject(parent) {}

void Navigator::setRoutes(const QStringList &routes)
{
    if (m_routes == routes)
        return;
    m_routes = routes;
    // Updated before the signal, so a listener asking hasRoute() gets the new answer.
    m_known = QSet<QString>(routes.begin(), routes.end());
    emit routesChanged();
}

void Navigator::navigate(const QString &route, const QVariantMap &properties)
{
    // Before the window has said what it knows (a view-model under test) every request passes.
    if (!m_routes.isEmpty() && !m_known.contains(route)) {
        blog(QStringLiteral("Navigator: no route \"%1\"").arg(route));
        return;
    }
    emit navigationRequested(route, properties);
}

void Navigator::replace(const QString &route, const QVariantMap &properties)
{
    if (!m_routes.isEmpty() && !m_known.contains(route)) {
        blog(QStringLiteral("Navigator: no route \"%1\"").arg(route));
        return;
    }
    emit replaceRequested(route, properties);
}

void Navigator::back()
{
    emit backRequested();
}
