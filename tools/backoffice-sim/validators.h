#pragma once

#include "simrequest.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>
#include <string>
#include <utility>

namespace sim {

// HTTP validators of GET answers: a strong ETag made from the exact body bytes, and a
// Last-Modified time that moves whenever the shop changes.
namespace Validators {

// "\"<digest>\"" of the body (the uncompressed bytes: the same tag whatever the encoding).
QByteArray etagOf(const QByteArray &body);
// Whether the request's If-None-Match lists that tag (or "*"); weak tags compare by their value.
bool noneMatchHits(const SimRequest &request, const QByteArray &etag);
// The If-Modified-Since time, none when absent or not an HTTP date.
std::optional<qint64> modifiedSince(const SimRequest &request); // seconds since the epoch

QByteArray httpDate(qint64 secondsSinceEpoch);
std::optional<qint64> parseHttpDate(const QByteArray &text);

} // namespace Validators

// The Last-Modified time of what the shop serves. HTTP dates have whole seconds, so a change in
// the same second as an answer already handed out moves the time on by a second: a client
// holding an older time never gets a 304 for changed data.
class LastModifiedClock
{
public:
    using Key = std::pair<quint64, std::string>; // shop version, settings (paging, shapes)

    // The time for the data of that key; a new key means the data changed.
    qint64 at(const Key &key);
    // The time was sent to a client.
    void served() { m_served = true; }
    void reset() { *this = LastModifiedClock(); }

private:
    Key m_key{0, {}};
    qint64 m_seconds = 0;
    bool m_served = false;
};

} // namespace sim
