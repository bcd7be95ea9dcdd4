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

    // The server answers the connectivity check but failed a whole sync pass (no request got
    // an answer, or only 5xx): reachable, yet not usable. Cleared by the next pass that works.
    void noteServerFailing(bool failing);
    bool isServerFailing() const { return m_serverFailing; }
    // Reachable and not failing: what the connection card calls "Online".
    bool isOnline() const { return m_lastKnownStatus && !m_serverFailing; }

signals:
    void statusChanged(bool connected);
    // After isServerFailing changed. Not a connectivity change: it starts no pass.
    void serverFailingChanged(bool failing);

private:
    void record(bool connected);

    ConnectivityCheck &m_check;
    bool m_lastKnownStatus = true;
    bool m_serverFailing = false;
};
