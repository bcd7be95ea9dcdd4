#include "screenviewmodel.h"

#include "appservices.h"
#include "common/log.h"

ScreenViewModel::ScreenViewModel(QObject *parent) : QObject(parent) {}

void ScreenViewModel::setServices(AppServices *services)
{
    if (m_services || !services)
        return;
    m_services = services;
    attach(*services);
    emit servicesChanged();
}

void ScreenViewModel::logShown(const QString &screenName)
{
    blog(QStringLiteral("Screen: ") + screenName);
}

void ScreenViewModel::notify(const QString &text, NoticeCenter::Kind kind) const
{
    if (m_services && m_services->notices())
        m_services->notices()->show(text, kind);
}
