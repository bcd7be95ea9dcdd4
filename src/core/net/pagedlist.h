#pragma once

#include "net/apiclient.h"

#include <QCoro/QCoroTask>

// A list the server may page: asked for in pages of `perPage` and followed to its end
// ("meta"."last_page", else "links"."next" or "next_page_url"); a server that answers
// everything at once works too. Yields the whole list, in order, as one array answer, or the
// first answer as it is when it is not a paged object (the caller's list reading applies). A
// page that fails fails the whole list, so nothing held is replaced by part of a list.
namespace PagedList {

constexpr int kMaxPages = 10000;

QCoro::Task<ApiResponse> getAll(ApiClient &api, QString path, ApiClient::Query query, int perPage);

// Whether the answer says another page follows page `page`.
bool hasMore(const Json &answer, int page);

} // namespace PagedList
