#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

namespace sim {

// Serialized answers by request shape (path, query, base address), valid for one version of the
// shop: the 10,000-product list is serialized once, not per request.
class ResponseCache
{
public:
    QByteArray get(const QString &key, quint64 version, const std::function<QByteArray()> &make);
    void clear();

private:
    quint64 m_version = 0;
    QHash<QString, QByteArray> m_entries;
};

} // namespace sim
