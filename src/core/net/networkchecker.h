#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

class ConnectivityCheck;

// The services' view of the connectivity check: an answer when asked, and an announcement of
// each change while the check is watching.
class NetworkChecker : public QObject
{
    Q_OBJECT
public:
    explicit NetworkChecker(ConnectivityCheck &check, QObject *parent = nullptr);

    QCoro::Task<bool> isConnected();
    // The last status seen; true until the check has reported anything.
    bool lastKnownStatus() const { return m_lastKnownStatus; }
    // Starts the check's own periodic re-checking (the sync loop does this once).
    void startWatching();

signals:
    void statusChanged(bool connected);

private:
    void record(bool connected);

    ConnectivityCheck &m_check;
    bool m_lastKnownStatus = true;
};
