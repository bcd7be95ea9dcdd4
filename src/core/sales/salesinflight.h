#pragma once

#include "sales/localsalesservice.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// The sales on their way to the server, shared by the after-sale upload and the sync loop's
// upload so that the server receives each sale once:
// - claims: each path claims a sale before sending it and skips a sale that is claimed;
// - acceptances: a sale the server accepted stays here until its mark is written (a mark write
//   can fail, on a full disk say), and cannot be claimed meanwhile;
// - pauses: while local data is purged no sale can be claimed, so the purge can wait for the
//   sends under way and never sets aside a sale the server may already hold;
// - what the uploads learnt: sales to look up before sending again, the server ids local sales
//   hold, and the backoff while the server fails.
class SalesInFlight : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Claims the sale; false when it is being sent, accepted and not yet marked, or while
    // uploads are paused.
    bool tryClaim(const QString &localId);
    void release(const QString &localId);
    // Being sent, or accepted and not yet marked.
    bool contains(const QString &localId) const;
    // Sales being sent plus acceptances not yet marked: zero when nothing is pending.
    int size() const { return int(m_ids.size() + m_accepted.size()); }
    int sendingCount() const { return int(m_ids.size()); }

    // Holds a claim for a scope; an empty Claim holds nothing.
    class Claim
    {
    public:
        Claim() = default;
        Claim(SalesInFlight &owner, QString localId) : m_owner(&owner), m_localId(std::move(localId)) {}
        Claim(Claim &&other) noexcept : m_owner(other.m_owner), m_localId(std::move(other.m_localId)) { other.m_owner = nullptr; }
        Claim &operator=(Claim &&other) noexcept;
        Claim(const Claim &) = delete;
        Claim &operator=(const Claim &) = delete;
        ~Claim() { reset(); }

        explicit operator bool() const { return m_owner != nullptr; }
        void reset();

    private:
        SalesInFlight *m_owner = nullptr;
        QString m_localId;
    };

    // A held claim, or an empty one when the sale cannot be claimed now.
    Claim claim(const QString &localId);

    // The server accepted the sale: remembered until the mark is written or the sale dropped.
    void accept(SyncMark mark);
    bool isAccepted(const QString &localId) const;
    QList<SyncMark> acceptedMarks() const { return m_accepted; }
    void forget(const QStringList &localIds);
    // Writes the remembered acceptances (all, or those of `localIds`) in one write and forgets
    // them; returns the marks written. A failed write throws and keeps them for the next try.
    QList<SyncMark> writeAccepted(LocalSalesService &sales, const std::optional<QStringList> &localIds = std::nullopt);

    // No new claims while a Pause lives.
    class Pause
    {
    public:
        explicit Pause(SalesInFlight &owner) : m_owner(&owner) { ++owner.m_pauses; }
        Pause(Pause &&other) noexcept : m_owner(other.m_owner) { other.m_owner = nullptr; }
        Pause(const Pause &) = delete;
        Pause &operator=(const Pause &) = delete;
        Pause &operator=(Pause &&) = delete;
        ~Pause()
        {
            if (m_owner)
                --m_owner->m_pauses;
        }

    private:
        SalesInFlight *m_owner;
    };
    Pause pause() { return Pause(*this); }
    bool isPaused() const { return m_pauses > 0; }

    // Returns once no sale is being sent (acceptances not yet marked may remain).
    QCoro::Task<void> sendsFinished();

    // One request for one sale at a time, whichever path sends it: each answer is marked before
    // the next sale goes out, so a terminal that stops at any moment has at most one sale the
    // server may hold unmarked. Waits for the slot; hold the returned guard while sending.
    class SendSlot
    {
    public:
        explicit SendSlot(SalesInFlight *owner) : m_owner(owner) {}
        SendSlot(SendSlot &&other) noexcept : m_owner(other.m_owner) { other.m_owner = nullptr; }
        SendSlot(const SendSlot &) = delete;
        SendSlot &operator=(const SendSlot &) = delete;
        SendSlot &operator=(SendSlot &&) = delete;
        ~SendSlot()
        {
            if (m_owner)
                m_owner->freeSendSlot();
        }

    private:
        SalesInFlight *m_owner;
    };
    QCoro::Task<void> waitForSendSlot();
    SendSlot takeSendSlot();

    // The server said "success" for the sale without an id the terminal can use: the next
    // upload looks it up by its offline id before sending it again.
    void needLookup(const QString &localId) { m_lookups.insert(localId); }
    bool needsLookup(const QString &localId) const { return m_lookups.contains(localId); }
    void lookedUp(const QString &localId) { m_lookups.remove(localId); }

    // The local sale holding this server id, other than `localId`, or none. Built from the box
    // on first use and kept by noteServerId; an entry is checked against the box before it
    // counts, so a sale deleted or purged since does not.
    std::optional<QString> saleHoldingServerId(qint64 serverId, const QString &localId, const LocalSalesService &sales);
    void noteServerId(qint64 serverId, const QString &localId);

    // Backoff while the server is unreachable or failing (5xx): after the n-th failure in a row
    // the uploads that may wait (the after-sale one) hold back first * 2^(n-1), at most `max`.
    void setBackoff(std::chrono::milliseconds first, std::chrono::milliseconds max);
    void setMaxBackoff(std::chrono::milliseconds max) { m_maxBackoff = max; }
    void noteServerFailure();
    void noteServerAnswered();
    bool isBackingOff() const { return m_serverFailures > 0 && !m_retryAt.hasExpired(); }
    int serverFailures() const { return m_serverFailures; }

signals:
    // Queued, after the last claim went.
    void sendsDrained();
    // Queued, after the send slot was given back.
    void sendSlotFreed();

private:
    int indexOfAccepted(const QString &localId) const;
    void freeSendSlot();

    QSet<QString> m_ids;
    QList<SyncMark> m_accepted;
    int m_pauses = 0;
    QSet<QString> m_lookups;
    std::optional<QHash<qint64, QString>> m_serverIds;
    std::chrono::milliseconds m_firstBackoff{2000};
    std::chrono::milliseconds m_maxBackoff{60000};
    int m_serverFailures = 0;
    QDeadlineTimer m_retryAt;
    bool m_sending = false;
};
