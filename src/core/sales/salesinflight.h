#pragma once

#include <QSet>
#include <QString>

// The local ids of the sales being sent to the server right now. The after-sale upload and
// the sync loop's upload share one of these, so a sale is never sent by both at once: each
// path claims a sale before sending it and skips a sale the other path holds.
class SalesInFlight
{
public:
    // Claims the sale; false when it is already being sent.
    bool tryClaim(const QString &localId);
    void release(const QString &localId);
    bool contains(const QString &localId) const { return m_ids.contains(localId); }
    int size() const { return int(m_ids.size()); }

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

    // A held claim, or an empty one when the sale is already being sent.
    Claim claim(const QString &localId);

private:
    QSet<QString> m_ids;
};
