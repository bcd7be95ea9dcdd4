#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

namespace sim {

// Serialized answers by request shape (path, query, base address), valid for one version of the
// shop: the 10,000-product list is serialized (and digested, and compressed) once, not per request.
class ResponseCache
{
public:
    struct Entry
    {
        QByteArray body;
        QByteArray etag; // filled on first need
        QByteArray gzip; // filled on first need
    };

    // The entry stays valid until the next call.
    Entry &get(const QString &key, quint64 version, const std::function<QByteArray()> &make);
    void clear();

private:
    quint64 m_version = 0;
    QHash<QString, Entry> m_entries;
    qint64 m_bytes = 0; // bodies held
};

} // namespace sim
