/*
 * Adds up sent bytes, overall and per key, and reports them with the request counts as one JSON
 * object.
 */
#include "trafficcounters.h"

#include <QStringList>

namespace sim {

void TrafficCounters::noteBytes(const QString &key, qint64 head, qint64 body)
{
    m_bytes += head + body;
    m_bodyBytes += body;
    // A key seen for the first time starts from zero, so its bytes may arrive before its request
    // is counted.
    m_paths[key].bytes += head + body;
}

Json TrafficCounters::toJson() const
{
    Json requests = Json::object();
    Json bytes = Json::object();
    // QHash has no stable order, hence the sort.
    QStringList keys = m_paths.keys();
    keys.sort();
    for (const QString &k : keys) {
        requests[ss(k)] = m_paths.value(k).requests;
        bytes[ss(k)] = m_paths.value(k).bytes;
    }
    return Json{{"bytes_sent", m_bytes},
                {"body_bytes_sent", m_bodyBytes},
                {"requests", requests},
                {"bytes_by_path", bytes},
                {"since", ss(m_since.toString(Qt::ISODateWithMs))}};
}

} // namespace sim
