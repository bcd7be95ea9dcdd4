/*
 * Answers product, tax and contact requests from the shop held in the SimContext. The handlers
 * share that one shop: the create handlers check the body, take an id from the shop, append the
 * new record, reindex, and write a copy to the ledger. The product list goes through the response
 * cache under the shop's version, while contact lists are built again for each request. Both lists
 * are cut by Paging before they are rendered. A body that fails validation is answered before the
 * shop or the ledger is touched.
 */
#include "catalogueroutes.h"

#include "gzipcodec.h"
#include "paging.h"

namespace sim {

namespace {

// Reports one bad field with status 422. The text sits in a one-element array under the field's
// name, so a missing name gives "errors": {"name": ["The name field is required."]}.
SimResponse invalid(const std::string &field, const std::string &text)
{
    return SimResponse::json(Json{{"message", "The given data was invalid."},
                                  {"errors", Json{{field, Json::array({text})}}}},
                             422);
}

SimResponse productList(const SimRequest &r, SimContext &c)
{
    // Requests that differ in base URL or page choice get separate entries. The key ends in "all"
    // for an unpaged list, or in "25/2" for the second page of 25.
    const QString key = QStringLiteral("product|") + r.baseUrl + QLatin1Char('|')
        + Paging::shapeKey(r, c.config.defaultPerPage);
    // The entry is held by reference, so the digest and compressed body filled in below stay in
    // the cache for later requests.
    ResponseCache::Entry &entry = c.cache.get(key, c.shop.version(), [&] {
        return SimContext::render(r, Paging::wrap(c.shop.products, r, c.config.defaultPerPage)).body;
    });
    // Digest and compression of a large list are kept with it, made once per shop version.
    if (c.config.validators && entry.etag.isEmpty())
        entry.etag = Validators::etagOf(entry.body);
    // Compression waits for the first request that accepts gzip; bodies under 256 bytes are left
    // plain.
    if (c.config.gzip && Gzip::accepted(r) && entry.gzip.isEmpty()
        && entry.body.size() >= Gzip::minimumSize)
        entry.gzip = Gzip::compress(entry.body);
    // The plain body is set in every case. The compressed copy goes beside it and is empty until
    // some request has had it made.
    SimResponse answer = SimResponse::rawJson(entry.body);
    answer.etag = entry.etag;
    answer.gzipBody = entry.gzip;
    return answer;
}

SimResponse productCreate(const SimRequest &r, SimContext &c)
{
    // Text that is not JSON parses to a discarded value, which is not an object either, so the one
    // check below answers 400 for both cases.
    const Json body = parseBody(r.body);
    if (!body.is_object())
        return SimResponse::message(400, "The request body must be a JSON object.");
    const auto name = textOf(body, "name");
    if (!name || name->empty())
        return invalid("name", "The name field is required.");
    // A type that is absent, null or not text counts as "single"; only some other text is refused.
    const std::string type = textOf(body, "type").value_or("single");
    if (type != "single")
        return invalid("type", "Only single products can be created through this endpoint.");
    // The tax-inclusive price wins, with default_sell_price as the fallback. Indexing the const
    // body is allowed here only because the condition has just shown that the member exists.
    const auto price = numberOf(body.value("sell_price_inc_tax", Json()))
                           ? numberOf(body["sell_price_inc_tax"])
                           : numberOf(body.value("default_sell_price", Json()));
    if (!price || *price < 0)
        return invalid("sell_price_inc_tax", "The selling price must be a number.");
    // The price without tax falls back to the inclusive one. Sending 115 and 100 stores "115.0000"
    // and "100.0000"; sending only sell_price_inc_tax 115 stores "115.0000" for both.
    const double excl = numberOf(body.value("default_sell_price", Json())).value_or(*price);

    // Ids are taken only after the last check, so a refused request uses none up.
    const qint64 id = c.shop.nextProductId();
    const qint64 vid = c.shop.nextVariationId();
    std::string sku = textOf(body, "sku").value_or("");
    // A missing or empty sku is made from the product id padded to five digits: id 42 gives
    // "BT00042", and a longer id is kept whole.
    if (sku.empty())
        sku = QStringLiteral("BT%1").arg(id, 5, 10, QLatin1Char('0')).toStdString();
    // A single product still carries one variation. Its product_variation_id is the product's own
    // id, which must agree with the id of the one product_variations entry built below.
    const Json variation{{"id", vid},
                         {"name", "DUMMY"},
                         {"product_id", id},
                         {"sub_sku", sku},
                         {"product_variation_id", id},
                         {"variation_value_id", nullptr},
                         {"default_purchase_price", money4(excl)},
                         {"dpp_inc_tax", money4(*price)},
                         {"profit_percent", money4(0)},
                         {"default_sell_price", money4(excl)},
                         {"sell_price_inc_tax", money4(*price)},
                         {"combo_variations", Json::array()},
                         {"variation_location_details", Json::array()},
                         {"media", Json::array()},
                         {"group_prices", Json::array()}};
    Json product{{"id", id},
                 {"name", *name},
                 {"business_id", integerOf(c.shop.business.value("id", Json(1))).value_or(1)},
                 {"type", "single"},
                 {"sub_unit_ids", nullptr},
                 {"enable_stock", 0},
                 {"alert_quantity", nullptr},
                 {"sku", sku},
                 {"barcode_type", "C128"},
                 {"image", nullptr},
                 {"product_description", nullptr},
                 {"created_by", r.userId.value_or(0)},
                 {"is_inactive", 0},
                 {"not_for_selling", 0},
                 {"image_url", nullptr},
                 {"tax", nullptr},
                 {"tax_type", "exclusive"},
                 {"unit", nullptr},
                 {"brand", nullptr},
                 {"category", nullptr},
                 {"sub_category", nullptr},
                 {"product_tax", nullptr},
                 {"variations", Json::array({variation})},
                 {"product_variations",
                  Json::array({Json{{"id", id}, {"variation_template_id", nullptr},
                                    {"name", "DUMMY"}, {"product_id", id}, {"is_dummy", 1}}})}};
    // The append comes before the reindex, so the new product is already in the list when the shop
    // is indexed again.
    c.shop.products.push_back(product);
    c.shop.reindex();
    // The ledger keeps the body as sent next to the product as stored, so the two can be compared.
    c.ledger.products.push_back(Json{{"id", id}, {"received", body}, {"product", product}});
    return SimContext::render(r, Json{{"data", product}}, 201);
}

// A contact of type "both" counts as a customer; one without a text type does not.
bool isCustomer(const Json &contact)
{
    const std::string type = textOf(contact, "type").value_or("");
    return type == "customer" || type == "both";
}

SimResponse contactList(const SimRequest &r, SimContext &c)
{
    const QString type = r.query.queryItemValue(QStringLiteral("type"));
    Json list = Json::array();
    // No type lists every contact. type=customer also takes in "both" through isCustomer, while
    // other values must equal the contact's type exactly, so type=both leaves out plain customers.
    for (const Json &contact : c.shop.customers) {
        const std::string t = textOf(contact, "type").value_or("");
        if (type.isEmpty() || (type == u"customer" && isCustomer(contact))
            || (type != u"customer" && t == ss(type)))
            list.push_back(contact);
    }
    return SimContext::render(r, Paging::wrap(list, r, c.config.defaultPerPage));
}

SimResponse contactCreate(const SimRequest &r, SimContext &c)
{
    const Json body = parseBody(r.body);
    if (!body.is_object())
        return SimResponse::message(400, "The request body must be a JSON object.");
    const std::string type = textOf(body, "type").value_or("");
    if (type != "customer" && type != "supplier" && type != "both")
        return invalid("type", "The selected type is invalid.");
    // The name member stands in only when first_name is absent or not text. An empty first_name is
    // still text, so it is refused even if name is filled.
    const std::string first = textOf(body, "first_name").value_or(textOf(body, "name").value_or(""));
    if (first.empty())
        return invalid("first_name", "The first name field is required.");
    const auto mobile = textOf(body, "mobile");
    if (!mobile || mobile->empty())
        return invalid("mobile", "The mobile field is required.");
    // Stays null when credit_limit is absent or null, so "no limit given" remains distinct from a
    // limit of zero, which is stored as "0.0000".
    Json creditLimit;
    if (body.contains("credit_limit") && !body["credit_limit"].is_null()) {
        const auto limit = numberOf(body["credit_limit"]);
        if (!limit || *limit < 0)
            return invalid("credit_limit", "The credit limit must be a number.");
        creditLimit = money4(*limit);
    }
    const auto last = textOf(body, "last_name");
    const qint64 id = c.shop.nextContactId();
    // The full name joins first and last with a space, or is the first name alone when no last
    // name came. contact_id is a prefix and the id padded to four digits: id 42 gives "SU0042" for
    // a supplier and "CO0042" for a customer or "both".
    const Json contact{
        {"id", id},
        {"business_id", integerOf(c.shop.business.value("id", Json(1))).value_or(1)},
        {"type", type},
        {"supplier_business_name", nullptr},
        {"name", last ? first + " " + *last : first},
        {"prefix", nullptr},
        {"first_name", first},
        {"middle_name", nullptr},
        {"last_name", last ? Json(*last) : Json()},
        {"email", textOf(body, "email") ? Json(*textOf(body, "email")) : Json()},
        {"contact_id", QStringLiteral("%1%2").arg(QLatin1String(type == "supplier" ? "SU" : "CO"))
                           .arg(id, 4, 10, QLatin1Char('0')).toStdString()},
        {"contact_status", "active"},
        {"mobile", *mobile},
        {"credit_limit", creditLimit},
        {"created_by", r.userId.value_or(0)},
        {"balance", "0.0000"},
        {"customer_group_id", nullptr},
        {"selling_price_group_id", nullptr},
        {"is_default", 0},
        {"total_due", "0.0000"}};
    c.shop.customers.push_back(contact);
    c.shop.reindex();
    c.ledger.customers.push_back(Json{{"id", id}, {"received", body}, {"contact", contact}});
    return SimContext::render(r, Json{{"data", contact}}, 201);
}

} // namespace

// The handlers capture the context by reference, so it must outlive the router they are added to.
void CatalogueRoutes::install(Router &router, SimContext &c)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    router.add(get, QStringLiteral("/connector/api/product"),
               [&c](const SimRequest &r, const QStringList &) { return productList(r, c); });
    router.add(post, QStringLiteral("/connector/api/product"),
               [&c](const SimRequest &r, const QStringList &) { return productCreate(r, c); });
    router.add(get, QStringLiteral("/connector/api/product/{id}"),
               [&c](const SimRequest &r, const QStringList &args) {
                   Json found = Json::array();
                   // The id part may be a comma-separated list such as "3,7". Products come back
                   // in the order asked for and unknown ids are skipped; 404 is given only when
                   // none is found.
                   for (const QString &id : args.first().split(QLatin1Char(',')))
                       if (const Json *p = c.shop.product(id.toLongLong()))
                           found.push_back(*p);
                   if (found.empty())
                       return SimResponse::message(404, "Product not found.");
                   return SimContext::render(r, Json{{"data", found}});
               });
    router.add(get, QStringLiteral("/connector/api/tax"),
               [&c](const SimRequest &r, const QStringList &) {
                   return SimContext::render(r, Json{{"data", c.shop.taxes}});
               });
    router.add(get, QStringLiteral("/connector/api/contactapi"),
               [&c](const SimRequest &r, const QStringList &) { return contactList(r, c); });
    router.add(post, QStringLiteral("/connector/api/contactapi"),
               [&c](const SimRequest &r, const QStringList &) { return contactCreate(r, c); });
    router.add(get, QStringLiteral("/connector/api/contactapi/{id}"),
               [&c](const SimRequest &r, const QStringList &args) {
                   const Json *contact = c.shop.customer(args.first().toLongLong());
                   if (!contact)
                       return SimResponse::message(404, "Contact not found.");
                   // One contact is still sent as a one-element array under "data", the same shape
                   // as the list.
                   return SimContext::render(r, Json{{"data", Json::array({*contact})}});
               });
}

} // namespace sim
