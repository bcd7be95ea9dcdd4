#pragma once

#include "simrequest.h"
#include "jsonutil.h"

namespace sim {

// List answers: {"data": [...]} with everything, or one page with "links" and "meta" when the
// client (or the configured default) asks for pages. "per_page=-1" always means everything.
class Paging
{
public:
    static Json wrap(const Json &items, const SimRequest &request, int defaultPerPage);
    // The cache key part of a request that changes a list answer.
    static QString shapeKey(const SimRequest &request, int defaultPerPage);
};

} // namespace sim
