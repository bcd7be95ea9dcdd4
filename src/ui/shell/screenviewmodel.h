#pragma once

#include "notices/noticecenter.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppServices;

// What every screen's view-model shares: the services it is given (once, by the screen or by a
// test), where its notices go, and the log line that tells a screen was shown. A screen's
// state lives in its view-model's properties; the QML only binds to them and calls in.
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

signals:
    void servicesChanged();

protected:
    virtual void attach(AppServices &services) = 0;
    // Writes "Screen: <name>" to the diagnostic log.
    static void logShown(const QString &screenName);
    void notify(const QString &text, NoticeCenter::Kind kind = NoticeCenter::Dark) const;

private:
    QPointer<AppServices> m_services;
};
