/*
 * Answers GET requests for the shop's reference data and pictures. Small functions and a shared
 * lambda build each JSON answer from the shop held in the context and pass it to
 * SimContext::render, while pictures are returned as a plain response. Handlers read the shop at
 * request time, so a later change to it shows without installing the routes again. They keep a
 * reference to the context, which must therefore outlive the router.
 */
#include "referenceroutes.h"

namespace sim {

namespace {

SimResponse businessDetails(const SimRequest &r, const SimContext &c)
{
    // The setting picks where the locations go: "wrapped" puts them beside the business under
    // "data", "bare" puts them inside a business object without "data", and other values put that
    // same object under "data".
    const QString &shape = c.config.businessShape;
    if (shape == u"wrapped")
        return SimContext::render(
            r, Json{{"data", Json{{"business", c.shop.business}, {"locations", c.shop.locations}}}});
    Json business = c.shop.business;
    business["locations"] = c.shop.locations;
    if (shape == u"bare")
        return SimContext::render(r, business);
    return SimContext::render(r, Json{{"data", business}});
}

SimResponse users(const SimRequest &r, const SimContext &c)
{
    // The filters add up: with both set to 1, a user must carry both flags to be listed. A missing
    // flag counts as 0.
    const bool staff = r.query.queryItemValue(QStringLiteral("service_staff")) == u"1";
    const bool agents = r.query.queryItemValue(QStringLiteral("commission_agent")) == u"1";
    Json list = Json::array();
    for (const Json &u : c.shop.users) {
        if (staff && !isTruthy(u.value("is_service_staff", Json(0))))
            continue;
        if (agents && !isTruthy(u.value("is_cmmsn_agnt", Json(0))))
            continue;
        list.push_back(Shop::publicUser(u));
    }
    return SimContext::render(r, Json{{"data", list}});
}

SimResponse picture(const SimRequest &r, SimContext &c, const QString &folder, const QString &name)
{
    if (!c.shop.hasImage(folder, name))
        return SimResponse{404, "text/html; charset=UTF-8", "<h1>Not Found</h1>", {}, {}, {}};
    return SimResponse{200, "image/png", c.images.png(folder, name),
                       {{"Cache-Control", "max-age=86400"}}, {}, {}};
}

} // namespace

void ReferenceRoutes::install(Router &router, SimContext &c)
{
    const QString get = QStringLiteral("GET");
    // Takes a pointer to a Shop member instead of the list itself, so the handler looks the list
    // up on each request.
    auto list = [&c](const Json Shop::*member) {
        return [&c, member](const SimRequest &r, const QStringList &) {
            return SimContext::render(r, Json{{"data", c.shop.*member}});
        };
    };
    router.add(get, QStringLiteral("/connector/api/business-details"),
               [&c](const SimRequest &r, const QStringList &) { return businessDetails(r, c); });
    router.add(get, QStringLiteral("/connector/api/business-location"), list(&Shop::locations));
    router.add(get, QStringLiteral("/connector/api/selling-price-group"), list(&Shop::priceGroups));
    router.add(get, QStringLiteral("/connector/api/types-of-service"), list(&Shop::typesOfService));
    router.add(get, QStringLiteral("/connector/api/payment-accounts"), list(&Shop::paymentAccounts));
    router.add(get, QStringLiteral("/connector/api/expense-categories"),
               list(&Shop::expenseCategories));
    router.add(get, QStringLiteral("/connector/api/user"),
               [&c](const SimRequest &r, const QStringList &) { return users(r, c); });
    for (const char *folder : {"img", "carousel_images", "business_logos"}) {
        // The handler runs long after this loop, so it captures its own copy of the folder name.
        const QString f = QString::fromLatin1(folder);
        router.add(get, QStringLiteral("/public/uploads/") + f + QStringLiteral("/{name}"),
                   [&c, f](const SimRequest &r, const QStringList &args) {
                       return picture(r, c, f, args.first());
                   });
    }
}

} // namespace sim
