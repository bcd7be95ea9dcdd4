/*
 * Gives view-models their services and forwards their navigation and notices. setServices() checks
 * the set, stores it, runs attach() and only then announces it. While no set is stored, navigation
 * and notices quietly do nothing, because each forwarder tests the pointer first.
 */
#include "screenviewmodel.h"

#include "common/log.h"
#include "navigator.h"

ScreenViewModel::ScreenViewModel(QObject *parent) : QObject(parent) {}

void ScreenViewModel::setServices(AppServices *services)
{
    // The first non-null set is kept; taking a second would run attach() again and double its
    // connections.
    if (m_services || !services)
        return;
    const QStringList missing = services->missing(needs() | AppServices::Notices);
    if (!missing.isEmpty()) {
        qFatal("%s needs %s, which the services it was given lack", metaObject()->className(),
               qPrintable(missing.join(QStringLiteral(", "))));
    }
    // Stored before attach(), which may already use app(), as SettingsViewModel does through
    // readLocations().
    m_services = services;
    attach(*services);
    emit servicesChanged();
}

void ScreenViewModel::navigate(const QString &route, const QVariantMap &properties)
{
    if (m_services)
        m_services->navigator()->navigate(route, properties);
}

void ScreenViewModel::replaceWith(const QString &route, const QVariantMap &properties)
{
    if (m_services)
        m_services->navigator()->replace(route, properties);
}

void ScreenViewModel::back()
{
    if (m_services)
        m_services->navigator()->back();
}

void ScreenViewModel::logShown(const QString &screenName)
{
    blog(QStringLiteral("Screen: ") + screenName);
}

void ScreenViewModel::notify(const QString &text, NoticeCenter::Kind kind) const
{
    if (m_services)
        m_services->notices()->show(text, kind);
}
