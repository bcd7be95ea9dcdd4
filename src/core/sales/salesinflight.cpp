/*
 * Keeps two upload paths from sending the same sale twice. A claim puts the sale's id in m_ids and
 * a server acceptance goes to m_accepted; while either holds the id, tryClaim refuses it. A sender
 * claims, waits for the send slot, takes it, hands the answer to accept, and writeAccepted later
 * moves the marks into the box. The flags and counters have no lock, so callers must share one
 * thread and its event loop.
 */
#include "sales/salesinflight.h"

#include <QCoro/QCoroSignal>

bool SalesInFlight::tryClaim(const QString &localId)
{
    if (m_pauses > 0 || m_ids.contains(localId) || isAccepted(localId))
        return false;
    m_ids.insert(localId);
    return true;
}

void SalesInFlight::release(const QString &localId)
{
    // An id that was not held ends here too, so a repeated release cannot announce a drain.
    if (!m_ids.remove(localId) || !m_ids.isEmpty())
        return;
    // Queued: whoever waits resumes from the event loop, not from inside the sender's step.
    QMetaObject::invokeMethod(this, &SalesInFlight::sendsDrained, Qt::QueuedConnection);
}

bool SalesInFlight::contains(const QString &localId) const
{
    return m_ids.contains(localId) || isAccepted(localId);
}

SalesInFlight::Claim SalesInFlight::claim(const QString &localId)
{
    return tryClaim(localId) ? Claim(*this, localId) : Claim();
}

int SalesInFlight::indexOfAccepted(const QString &localId) const
{
    for (int i = 0; i < m_accepted.size(); ++i) {
        if (m_accepted.at(i).localId == localId)
            return i;
    }
    return -1;
}

void SalesInFlight::accept(SyncMark mark)
{
    const int at = indexOfAccepted(mark.localId);
    // One mark per sale: a later answer replaces the earlier one in place.
    if (at >= 0)
        m_accepted[at] = std::move(mark);
    else
        m_accepted.append(std::move(mark));
}

bool SalesInFlight::isAccepted(const QString &localId) const
{
    return indexOfAccepted(localId) >= 0;
}

void SalesInFlight::forget(const QStringList &localIds)
{
    m_accepted.removeIf([&](const SyncMark &m) { return localIds.contains(m.localId); });
}

QList<SyncMark> SalesInFlight::writeAccepted(LocalSalesService &sales, const std::optional<QStringList> &localIds)
{
    QList<SyncMark> marks;
    QStringList ids;
    for (const SyncMark &m : std::as_const(m_accepted)) {
        if (!localIds || localIds->contains(m.localId)) {
            marks.append(m);
            ids.append(m.localId);
        }
    }
    if (marks.isEmpty())
        return marks;
    // The write comes before forget: if it throws, the acceptances stay and their sales still
    // cannot be claimed.
    sales.markManyAsSynced(marks);
    forget(ids);
    return marks;
}

std::optional<QString> SalesInFlight::saleHoldingServerId(qint64 serverId, const QString &localId, const LocalSalesService &sales)
{
    if (!m_serverIds) {
        m_serverIds.emplace();
        for (const Sale &sale : sales.getAllSales()) {
            if (sale.serverId)
                m_serverIds->insert(*sale.serverId, sale.localId);
        }
    }
    // Acceptances are searched first, as their server ids may not be in the box yet.
    for (const SyncMark &m : std::as_const(m_accepted)) {
        if (m.serverId == serverId && m.localId != localId)
            return m.localId;
    }
    const auto it = m_serverIds->constFind(serverId);
    if (it == m_serverIds->constEnd() || *it == localId)
        return std::nullopt;
    const std::optional<Sale> holder = sales.getSale(*it);
    if (holder && holder->serverId == serverId)
        return *it;
    m_serverIds->erase(it);
    return std::nullopt;
}

void SalesInFlight::noteServerId(qint64 serverId, const QString &localId)
{
    if (m_serverIds)
        m_serverIds->insert(serverId, localId);
}

void SalesInFlight::setBackoff(std::chrono::milliseconds first, std::chrono::milliseconds max)
{
    m_firstBackoff = first;
    m_maxBackoff = max;
}

void SalesInFlight::noteServerFailure()
{
    ++m_serverFailures;
    auto wait = m_firstBackoff;
    // With 2 s and 60 s: the first failure waits 2 s, the fifth 32 s, the sixth 64 s, cut to 60 s
    // below. Stopping at the maximum also keeps the doubling from overflowing.
    for (int i = 1; i < m_serverFailures && wait < m_maxBackoff; ++i)
        wait *= 2;
    m_retryAt = QDeadlineTimer(std::min(wait, m_maxBackoff));
}

void SalesInFlight::noteServerAnswered()
{
    m_serverFailures = 0;
    m_retryAt = QDeadlineTimer();
}

QCoro::Task<void> SalesInFlight::waitForSendSlot()
{
    // A loop, because one signal wakes every waiter and the first to take the slot sends the
    // others back to waiting.
    while (m_sending)
        co_await qCoro(this, &SalesInFlight::sendSlotFreed);
}

SalesInFlight::SendSlot SalesInFlight::takeSendSlot()
{
    // Does not check the flag: call it straight after waitForSendSlot, with no co_await between.
    m_sending = true;
    return SendSlot(this);
}

void SalesInFlight::freeSendSlot()
{
    m_sending = false;
    QMetaObject::invokeMethod(this, &SalesInFlight::sendSlotFreed, Qt::QueuedConnection);
}

QCoro::Task<void> SalesInFlight::sendsFinished()
{
    while (!m_ids.isEmpty())
        co_await qCoro(this, &SalesInFlight::sendsDrained);
}

SalesInFlight::Claim &SalesInFlight::Claim::operator=(Claim &&other) noexcept
{
    if (this != &other) {
        // The claim held so far is released before the new one is taken over.
        reset();
        m_owner = other.m_owner;
        m_localId = std::move(other.m_localId);
        other.m_owner = nullptr;
    }
    return *this;
}

void SalesInFlight::Claim::reset()
{
    if (m_owner)
        m_owner->release(m_localId);
    m_owner = nullptr;
}
