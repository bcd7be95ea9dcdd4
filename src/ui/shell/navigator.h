#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Where view-models ask for another screen or a shared dialog by its route name; the window's
// root holds the one route table (Main.qml) and carries the requests out. A view-model thus
// navigates without knowing the QML, and a test sees the request without a window.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by AppServices.")
    // The route names the window knows, set by the window's root from its table.
    Q_PROPERTY(QStringList routes READ routes WRITE setRoutes NOTIFY routesChanged)

public:
    explicit Navigator(QObject *parent = nullptr);

    QStringList routes() const { return m_routes; }
    void setRoutes(const QStringList &routes);
    bool hasRoute(const QString &route) const { return m_known.contains(route); }

    // Opens the route's screen over the current one (or its dialog, or whatever the table says
    // the route does), with these properties besides the services.
    Q_INVOKABLE void navigate(const QString &route, const QVariantMap &properties = {});
    // The route's screen takes the current screen's place (going back skips the one replaced).
    Q_INVOKABLE void replace(const QString &route, const QVariantMap &properties = {});
    // Closes the current screen, back to the one under it.
    Q_INVOKABLE void back();

signals:
    void routesChanged();
    void navigationRequested(const QString &route, const QVariantMap &properties);
    void replaceRequested(const QString &route, const QVariantMap &properties);
    void backRequested();

private:
    QStringList m_routes;
    QSet<QString> m_known;
};
