#include "sales/salesinflight.h"

bool SalesInFlight::tryClaim(const QString &localId)
{
    if (m_ids.contains(localId))
        return false;
    m_ids.insert(localId);
    return true;
}

void SalesInFlight::release(const QString &localId)
{
    m_ids.remove(localId);
}

SalesInFlight::Claim SalesInFlight::claim(const QString &localId)
{
    return tryClaim(localId) ? Claim(*this, localId) : Claim();
}

SalesInFlight::Claim &SalesInFlight::Claim::operator=(Claim &&other) noexcept
{
    if (this != &other) {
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
