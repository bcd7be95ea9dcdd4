#include "responsecache.h"

namespace sim {

namespace {
constexpr int maxEntries = 32;
}

ResponseCache::Entry &ResponseCache::get(const QString &key, quint64 version,
                                         const std::function<QByteArray()> &make)
{
    if (version != m_version || m_entries.size() >= maxEntries) {
        m_entries.clear();
        m_version = version;
    }
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        it = m_entries.insert(key, Entry{make(), {}, {}});
    return *it;
}

void ResponseCache::clear()
{
    m_entries.clear();
}

} // namespace sim
