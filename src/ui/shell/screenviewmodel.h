#pragma once

#include "appservices.h"
#include "notices/noticecenter.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// What every screen's view-model shares: the services it is given (once, by the screen or by a
// test), where its notices go, navigation by route name, and the log line that tells a screen
// was shown. A screen's state lives in its view-model's properties; the QML only binds to them
// and calls in.
//
// A view-model says which services it works with (needs()). Given a set that lacks one,
// setServices stops the program naming the view-model and the services: a wiring fault shows
// at the first test that opens the screen, instead of a screen quietly showing defaults. After
// attach() every needed service may be used without a check.
class ScreenViewModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(AppServices *services READ services WRITE setServices NOTIFY servicesChanged)

public:
    explicit ScreenViewModel(QObject *parent = nullptr);

    AppServices *services() const { return m_services; }
    // Takes the services once; the view-model then connects to what it follows.
    void setServices(AppServices *services);

    // Opens another screen or shared dialog by its route name (the window's route table).
    Q_INVOKABLE void navigate(const QString &route, const QVariantMap &properties = {});
    // Puts the route's screen in this screen's place.
    Q_INVOKABLE void replaceWith(const QString &route, const QVariantMap &properties = {});
    // Closes this screen.
    Q_INVOKABLE void back();

signals:
    void servicesChanged();

protected:
    // The services this view-model uses; notices are always needed.
    virtual AppServices::Services needs() const = 0;
    virtual void attach(AppServices &services) = 0;
    // The services, once given (attach has run). Only for code that runs after attach.
    AppServices &app() const { return *m_services; }
    // Writes "Screen: <name>" to the diagnostic log.
    static void logShown(const QString &screenName);
    void notify(const QString &text, NoticeCenter::Kind kind = NoticeCenter::Dark) const;
    // The business's money format, or the terminal's default before the services are given.
    MoneyFormat money() const { return m_services ? m_services->money() : MoneyFormat(); }

private:
    QPointer<AppServices> m_services;
};
