/*
 * Requests a list page by page, one request after another, moving each page's items into one array
 * until hasMore() finds no sign of a further page. The combined answer carries the status and
 * headers of page 1.
 */
#include "net/pagedlist.h"

#include "common/apperror.h"

using namespace JsonRead;

bool PagedList::hasMore(const Json &answer, int page)
{
    if (!answer.is_object())
        return false;
    const Json *meta = member(answer, "meta");
    const std::optional<qint64> last = parsedInt(meta && meta->is_object() ? member(*meta, "last_page") : member(answer, "last_page"));
    // A last page number outranks the links: with last_page 3, pages 1 and 2 give true and page 3
    // false, whatever "next" holds.
    if (last)
        return page < *last;
    const Json *links = member(answer, "links");
    const Json *next = links && links->is_object() ? member(*links, "next") : member(answer, "next_page_url");
    return !isNull(next) && !(next->is_string() && next->get<std::string>().empty());
}

QCoro::Task<ApiResponse> PagedList::getAll(ApiClient &api, QString path, ApiClient::Query query, int perPage)
{
    ApiResponse all;
    Json items = Json::array();
    for (int page = 1;; ++page) {
        // Bounds the loop when every answer promises another page.
        if (page > kMaxPages)
            throw AppError(QStringLiteral("The list at %1 did not end after %2 pages").arg(path).arg(kMaxPages));
        // A fresh copy for each page, so per_page and page don't pile up in the query.
        ApiClient::Query paged = query;
        paged.append({QStringLiteral("per_page"), QString::number(perPage)});
        paged.append({QStringLiteral("page"), QString::number(page)});
        ApiResponse response = co_await api.get(path, paged);
        const Json *data = response.body.is_object() ? member(response.body, "data") : nullptr;
        // Not a list of pages: the caller reads it as it reads any answer.
        if (response.status != 200 || !data || !data->is_array()) {
            if (page == 1)
                co_return response;
            throw AppError(QStringLiteral("Page %1 of %2 is not a list").arg(page).arg(path));
        }
        // Empties the items in the response but leaves "meta" and the links, which hasMore() reads
        // next.
        for (Json &item : response.body["data"])
            items.push_back(std::move(item));
        const bool more = hasMore(response.body, page);
        if (page == 1) {
            all.status = response.status;
            all.headers = response.headers;
        }
        if (!more)
            break;
    }
    all.body = Json{{"data", std::move(items)}};
    co_return all;
}
