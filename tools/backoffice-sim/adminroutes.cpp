/*
 * Lets a test inspect and change the simulator while it runs: install() registers the calls under
 * "/__admin/", and their handlers work on one shared SimContext. The handlers keep a reference to
 * that context, so it must outlive the router. Those that read a body are wrapped in guarded(),
 * because the parsing helpers report bad input by throwing. Handlers that edit the products or the
 * business in place call reindex() afterwards, so that lookups match the changed data.
 */
#include "adminroutes.h"

#include <stdexcept>

namespace sim {

namespace {

SimResponse bad(const std::string &text) { return SimResponse::message(400, text); }

// A blank body counts as {}, which leaves it to each caller to say which fields it needs. Any
// other JSON that is not an object, such as a list, throws, so callers must run inside guarded().
Json bodyObject(const SimRequest &r)
{
    Json body = parseBody(r.body);
    if (r.body.trimmed().isEmpty())
        body = Json::object();
    if (!body.is_object())
        throw std::runtime_error("the body must be a JSON object");
    return body;
}

SimResponse state(SimContext &c)
{
    Json out = c.ledger.toJson();
    // Json() is null, so a business without an id is reported as null. The keys set from here on
    // are added to the ledger's own and would replace one of the same name.
    out["business_id"] = c.shop.business.value("id", Json());
    out["config"] = c.config.toJson();
    out["faults"] = c.faults.toJson();
    out["active_tokens"] = c.tokens.activeCount();
    out["product_count"] = c.shop.products.size();
    out["customer_count"] = c.shop.customers.size();
    return SimResponse::json(out);
}

SimResponse setStock(const SimRequest &r, SimContext &c)
{
    const Json body = bodyObject(r);
    auto variationId = integerOf(body.value("variation_id", Json()));
    if (!variationId) {
        // Reached when "variation_id" is missing or not a whole number. Only the product's first
        // variation is then used: for a product with variations 11 and 12, the stock of 11 changes
        // and 12 keeps its own.
        const auto productId = integerOf(body.value("product_id", Json()));
        const QList<qint64> ids = productId ? c.shop.variationIds(*productId) : QList<qint64>();
        if (ids.isEmpty())
            return bad("give \"variation_id\", or \"product_id\" of a known product with variations");
        variationId = ids.first();
    }
    const auto qty = numberOf(body.value("qty", Json()));
    if (!qty)
        return bad("\"qty\" must be a number");
    // Location 1 is used in two cases: value() supplies it when the field is missing, and
    // value_or() when the field is there but is not a whole number.
    const qint64 location = integerOf(body.value("location_id", Json(1))).value_or(1);
    if (!variationId || !c.shop.changeStock(*variationId, location, *qty, true))
        return bad("unknown variation");
    return SimResponse::json(Json{{"variation_id", *variationId}, {"location_id", location},
                                  {"qty_available", money4(*qty)}});
}

// Current stock: ?variation_id=N, or ?product_id=N for each of its variations.
SimResponse readStock(const SimRequest &r, SimContext &c)
{
    const QString variation = r.query.queryItemValue(QStringLiteral("variation_id"));
    const QString product = r.query.queryItemValue(QStringLiteral("product_id"));
    QList<qint64> ids;
    // A variation wins if both are given. Text that is not a number becomes 0 in toLongLong() and
    // is then looked up like any other id.
    if (!variation.isEmpty())
        ids.append(variation.toLongLong());
    else if (!product.isEmpty())
        ids = c.shop.variationIds(product.toLongLong());
    else
        return bad("give \"variation_id\" or \"product_id\" in the query");
    Json out = Json::array();
    // Ids without stock data are left out, so the 404 below comes only when none of them gave a
    // result.
    for (const qint64 id : ids)
        if (Json one = c.shop.stockOf(id); !one.is_null())
            out.push_back(std::move(one));
    if (out.empty())
        return SimResponse::message(404, "unknown variation or product");
    return SimResponse::json(Json{{"variations", out}});
}

SimResponse patchProduct(const SimRequest &r, SimContext &c, qint64 id)
{
    Json *product = c.shop.product(id);
    if (!product)
        return SimResponse::message(404, "unknown product");
    // A merge patch replaces the fields given, removes those given as null and keeps the rest. The
    // id is put back afterwards, so a body cannot renumber a product: {"id": 9, "name": "X"} sent
    // for product 5 changes only the name.
    product->merge_patch(bodyObject(r));
    (*product)["id"] = id;
    // The pointer is used once more after this call, so reindex() must leave the products where
    // they are in memory.
    c.shop.reindex();
    return SimResponse::json(*product);
}

SimResponse addProduct(const SimRequest &r, SimContext &c)
{
    Json product = bodyObject(r);
    if (!product.contains("id"))
        product["id"] = c.shop.nextProductId();
    // Checks a given id and a generated one alike. It must be a whole number that no product has
    // yet, otherwise lookups by id would be ambiguous.
    const auto id = integerOf(product["id"]);
    if (!id || c.shop.product(*id))
        return bad("\"id\" must be a new product id");
    c.shop.products.push_back(product);
    c.shop.reindex();
    return SimResponse::json(product, 201);
}

} // namespace

void AdminRoutes::install(Router &router, SimContext &c)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    const QString del = QStringLiteral("DELETE");
    // Turns an exception from a handler into a 400 answer that carries its text. The handler is
    // copied into the returned lambda, so it does not depend on anything local to install(). Both
    // paths must return SimResponse, because a lambda has a single return type.
    auto guarded = [](auto handler) {
        return [handler](const SimRequest &r, const QStringList &args) {
            try {
                return handler(r, args);
            } catch (const std::exception &e) {
                return bad(e.what());
            }
        };
    };

    router.add(get, QStringLiteral("/__admin/state"),
               [&c](const SimRequest &, const QStringList &) { return state(c); });
    router.add(post, QStringLiteral("/__admin/faults"), guarded([&c](const SimRequest &r, const QStringList &) {
                   // The id in the answer is the one that the DELETE call for a single fault
                   // takes.
                   const int id = c.faults.add(Fault::fromJson(parseBody(r.body)));
                   return SimResponse::json(Json{{"id", id}}, 201);
               }));
    router.add(del, QStringLiteral("/__admin/faults"), [&c](const SimRequest &, const QStringList &) {
        c.faults.clear();
        return SimResponse::json(Json{{"faults", Json::array()}});
    });
    router.add(del, QStringLiteral("/__admin/faults/{id}"), [&c](const SimRequest &, const QStringList &args) {
        if (!c.faults.remove(args.first().toInt()))
            return SimResponse::message(404, "unknown fault");
        return SimResponse::json(Json{{"faults", c.faults.toJson()}});
    });
    router.add(post, QStringLiteral("/__admin/config"), guarded([&c](const SimRequest &r, const QStringList &) {
                   c.config.apply(bodyObject(r));
                   return SimResponse::json(c.config.toJson());
               }));
    router.add(post, QStringLiteral("/__admin/business"), guarded([&c](const SimRequest &r, const QStringList &) {
                   const Json changes = bodyObject(r);
                   // contains() has to come first, since operator[] on a const object is undefined
                   // for a missing key. An id of null is refused too, so the merge cannot remove
                   // the business's id.
                   if (changes.contains("id") && !integerOf(changes["id"]))
                       return bad("\"id\" must be a whole number");
                   c.shop.business.merge_patch(changes);
                   c.shop.reindex();
                   return SimResponse::json(c.shop.business);
               }));
    router.add(post, QStringLiteral("/__admin/stock"), guarded([&c](const SimRequest &r, const QStringList &) {
                   return setStock(r, c);
               }));
    router.add(get, QStringLiteral("/__admin/stock"), guarded([&c](const SimRequest &r, const QStringList &) {
                   return readStock(r, c);
               }));
    router.add(get, QStringLiteral("/__admin/counters"), [&c](const SimRequest &, const QStringList &) {
        return SimResponse::json(c.traffic.toJson());
    });
    router.add(post, QStringLiteral("/__admin/counters/reset"), [&c](const SimRequest &, const QStringList &) {
        c.traffic.reset();
        return SimResponse::json(c.traffic.toJson());
    });
    router.add(post, QStringLiteral("/__admin/products"), guarded([&c](const SimRequest &r, const QStringList &) {
                   return addProduct(r, c);
               }));
    router.add(post, QStringLiteral("/__admin/products/{id}"), guarded([&c](const SimRequest &r, const QStringList &args) {
                   return patchProduct(r, c, args.first().toLongLong());
               }));
    router.add(get, QStringLiteral("/__admin/shop"), [&c](const SimRequest &, const QStringList &) {
        return SimResponse::json(c.shop.toJson());
    });
    router.add(QStringLiteral("PUT"), QStringLiteral("/__admin/shop"), guarded([&c](const SimRequest &r, const QStringList &) {
                   // The new shop is built in full before it is assigned. If fromJson() throws,
                   // the old shop and the cache both stay as they were.
                   c.shop = Shop::fromJson(bodyObject(r));
                   // Entries cached from the former shop must not be served for the new one.
                   c.cache.clear();
                   return SimResponse::json(Json{{"product_count", c.shop.products.size()}});
               }));
    router.add(post, QStringLiteral("/__admin/tokens/expire"), [&c](const SimRequest &, const QStringList &) {
        c.tokens.expireAll();
        return SimResponse::json(Json{{"active_tokens", c.tokens.activeCount()}});
    });
    router.add(post, QStringLiteral("/__admin/reset"), [&c](const SimRequest &, const QStringList &) {
        c.reset();
        return SimResponse::json(Json{{"reset", true}});
    });
}

} // namespace sim
