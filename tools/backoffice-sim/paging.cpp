/*
 * Cuts a list to the page a request asks for and wraps it with links and totals. The same page
 * choice also feeds the cache key, so the key and the wrapped body agree on the page.
 */
#include "paging.h"

#include <algorithm>

namespace sim {

namespace {

struct PageChoice
{
    bool all = true;
    qint64 perPage = 0;
    qint64 page = 1;
};

PageChoice choose(const SimRequest &request, int defaultPerPage)
{
    PageChoice c;
    qint64 perPage = defaultPerPage;
    if (request.query.hasQueryItem(QStringLiteral("per_page"))) {
        bool ok = false;
        perPage = request.query.queryItemValue(QStringLiteral("per_page")).toLongLong(&ok);
        if (!ok)
            perPage = defaultPerPage;
    }
    // A size of zero or less, asked for or by default, means the whole list; per_page text that is
    // not a number has already fallen back to the default.
    if (perPage <= 0)
        return c;
    c.all = false;
    c.perPage = perPage;
    bool ok = false;
    // Page numbers below 1, or not numbers, become 1.
    c.page = std::max<qint64>(1, request.query.queryItemValue(QStringLiteral("page")).toLongLong(&ok));
    if (!ok)
        c.page = 1;
    return c;
}

} // namespace

Json Paging::wrap(const Json &items, const SimRequest &request, int defaultPerPage)
{
    const PageChoice c = choose(request, defaultPerPage);
    if (c.all)
        return Json{{"data", items}};
    const qint64 total = static_cast<qint64>(items.size());
    // Rounds up: 53 items at 25 a page give (53 + 24) / 25 = 3. An empty list still has page 1.
    const qint64 lastPage = std::max<qint64>(1, (total + c.perPage - 1) / c.perPage);
    const qint64 from = (c.page - 1) * c.perPage;
    Json data = Json::array();
    // Page 3 of those 53 covers indexes 50 to 52. A page past the end runs no steps, leaving data
    // empty and "from" and "to" null.
    for (qint64 i = from; i < std::min(total, from + c.perPage); ++i)
        data.push_back(items[static_cast<size_t>(i)]);
    // Links keep the request's other parameters (a filter such as type=customer).
    QUrlQuery kept;
    for (const auto &[name, value] : request.query.queryItems(QUrl::FullyEncoded))
        if (name != u"per_page" && name != u"page")
            kept.addQueryItem(name, value);
    std::string path = "{base_url}" + ss(request.path) + "?";
    if (!kept.isEmpty())
        path += ss(kept.query(QUrl::FullyEncoded)) + "&";
    path += "per_page=" + std::to_string(c.perPage) + "&page=";
    auto link = [&](qint64 page) {
        // Links outside the range are null, such as "prev" on page 1 and "next" on the last.
        return page < 1 || page > lastPage ? Json() : Json(path + std::to_string(page));
    };
    return Json{{"data", data},
                {"links",
                 Json{{"first", link(1)},
                      {"last", link(lastPage)},
                      {"prev", link(c.page - 1)},
                      {"next", link(c.page + 1)}}},
                {"meta",
                 Json{{"current_page", c.page},
                      {"from", data.empty() ? Json() : Json(from + 1)},
                      {"last_page", lastPage},
                      {"path", "{base_url}" + ss(request.path)},
                      {"per_page", c.perPage},
                      {"to", data.empty() ? Json() : Json(from + static_cast<qint64>(data.size()))},
                      {"total", total}}}};
}

// Works on the resolved choice, so leaving per_page out and asking for the default size give the
// same key.
QString Paging::shapeKey(const SimRequest &request, int defaultPerPage)
{
    const PageChoice c = choose(request, defaultPerPage);
    return c.all ? QStringLiteral("all")
                 : QStringLiteral("%1/%2").arg(c.perPage).arg(c.page);
}

} // namespace sim
