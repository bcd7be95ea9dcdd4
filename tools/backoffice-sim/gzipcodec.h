#pragma once

#include "simrequest.h"

#include <QByteArray>

namespace sim {

// gzip for answers (RFC 1952, what "Content-Encoding: gzip" means).
namespace Gzip {

QByteArray compress(const QByteArray &data);
// Whether the request's Accept-Encoding takes gzip (and does not refuse it with q=0).
bool accepted(const SimRequest &request);
// Small bodies gain nothing from compression; real servers leave them alone too.
constexpr qsizetype minimumSize = 256;

} // namespace Gzip

} // namespace sim
