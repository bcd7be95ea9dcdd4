#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

// Whether the back-office server can be reached. One real implementation probes the server
// itself; tests use a fake they switch on and off.
class ConnectivityCheck : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks now. A result that differs from the last one seen is also announced.
    virtual QCoro::Task<bool> isReachable() = 0;
    // Starts re-checking on the check's own period, announcing each change.
    virtual void startWatching() = 0;

signals:
    // Announced on every change between reachable and unreachable.
    void statusChanged(bool reachable);
};
