#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

// The second-window facility: opens further windows of the program, shows them, lists them and
// carries named calls with a text argument to them. Nothing here waits for a window to answer.
class WindowFacility : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~WindowFacility() override = default;

    // Opens a new window, hidden, given its argument text; yields the new window's id.
    virtual QCoro::Task<QString> createWindow(QString argument) = 0;
    // Shows the window and brings it to the front; fails when the window is gone.
    virtual QCoro::Task<void> showWindow(QString windowId) = 0;
    // The ids of the windows that are still there.
    virtual QStringList windowIds() const = 0;
    // Queues a named call to the window and returns at once. Throws when the call cannot even be
    // queued; a failure found later is reported through callFailed.
    virtual void invokeMethod(const QString &windowId, const QString &method, const QString &argument) = 0;

Q_SIGNALS:
    // The set of windows changed: one was opened, closed, or its process ended.
    void windowsChanged();
    // A call that was queued for the window could not be delivered.
    void callFailed(const QString &windowId, const QString &error);
};
