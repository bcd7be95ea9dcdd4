/*
 * Stores serialized answers for one shop version and calls the caller's function for those it
 * lacks.
 */
#include "responsecache.h"

namespace sim {

namespace {
constexpr int maxEntries = 32;
}

QByteArray ResponseCache::get(const QString &key, quint64 version,
                              const std::function<QByteArray()> &make)
{
    // Once 32 entries are held, the next call empties the table, even if its key is stored.
    if (version != m_version || m_entries.size() >= maxEntries) {
        m_entries.clear();
        m_version = version;
    }
    const auto it = m_entries.constFind(key);
    if (it != m_entries.cend())
        return *it;
    QByteArray body = make();
    m_entries.insert(key, body);
    return body;
}

void ResponseCache::clear()
{
    m_entries.clear();
}

} // namespace sim
