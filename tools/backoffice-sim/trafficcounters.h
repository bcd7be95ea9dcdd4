#pragma once

#include "jsonutil.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace sim {

// What the server answered since the last reset, for benchmarks: bytes as written to the
// connection (head and body, after compression) and requests per "METHOD /path". The admin API
// is not counted.
class TrafficCounters
{
public:
    void noteRequest(const QString &key) { ++m_paths[key].requests; }
    void noteBytes(const QString &key, qint64 head, qint64 body);
    Json toJson() const;
    void reset() { *this = TrafficCounters(); }

private:
    struct PathCount
    {
        qint64 requests = 0;
        qint64 bytes = 0;
    };
    QHash<QString, PathCount> m_paths;
    qint64 m_bytes = 0;
    qint64 m_bodyBytes = 0;
    QDateTime m_since = QDateTime::currentDateTimeUtc();
};

} // namespace sim
