/*
 * Brings the check's own announcements and the answers to isConnected() together in record(),
 * which emits only when the status differs from the stored one. A failing server is tracked apart
 * from reachability.
 */
#include "net/networkchecker.h"

#include "net/connectivitycheck.h"

NetworkChecker::NetworkChecker(ConnectivityCheck &check, QObject *parent) : QObject(parent), m_check(check)
{
    connect(&m_check, &ConnectivityCheck::statusChanged, this, &NetworkChecker::record);
}

QCoro::Task<bool> NetworkChecker::isConnected()
{
    const bool connected = co_await m_check.isReachable();
    record(connected);
    co_return connected;
}

void NetworkChecker::startWatching()
{
    m_check.startWatching();
}

void NetworkChecker::record(bool connected)
{
    // The check announces changes it sees itself; answers to isConnected can reveal one first.
    if (connected == m_lastKnownStatus)
        return;
    // Stored before emitting, so a slot that calls lastKnownStatus() or isOnline() sees the new
    // value.
    m_lastKnownStatus = connected;
    emit statusChanged(connected);
}

void NetworkChecker::noteServerFailing(bool failing)
{
    if (failing == m_serverFailing)
        return;
    m_serverFailing = failing;
    emit serverFailingChanged(failing);
}
