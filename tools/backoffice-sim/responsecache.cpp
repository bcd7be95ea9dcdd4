#include "responsecache.h"

namespace sim {

namespace {
// Enough for every page of a large catalogue (100,000 products in pages of 1,000 is 100
// answers of 2 MB): a client walking the pages must not find each one made anew.
constexpr int maxEntries = 1024;
constexpr qint64 maxBytes = qint64(768) << 20;
}

ResponseCache::Entry &ResponseCache::get(const QString &key, quint64 version,
                                         const std::function<QByteArray()> &make)
{
    if (version != m_version || m_entries.size() >= maxEntries || m_bytes > maxBytes) {
        m_entries.clear();
        m_bytes = 0;
        m_version = version;
    }
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        it = m_entries.insert(key, Entry{make(), {}, {}});
        m_bytes += it->body.size();
    }
    return *it;
}

void ResponseCache::clear()
{
    m_entries.clear();
    m_bytes = 0;
}

} // namespace sim
