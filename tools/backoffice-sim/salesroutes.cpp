/*
 * Serves the sale endpoints: batch upload, lookup, returns and deletion. Uploads and lookups go
 * through a SaleRecorder made for the request, which holds no state of its own beyond the context,
 * while returns and deletions work directly on the sale stored in the ledger. A return raises
 * quantity_returned on the stored sell lines, and both later returns and a deletion subtract that
 * figure, so goods go back into stock once. Stock goes back only for lines the sale is known to
 * have taken from it.
 */
#include "salesroutes.h"

#include "paging.h"
#include "salerecorder.h"

namespace sim {

namespace {

// Sales are handled one by one, and a rejected one does not stop or undo the others. The answer
// then has success false and the first error as its message, while "data" still holds the
// transactions of the accepted ones. A sale sent twice in one batch is listed twice with the same
// transaction if it carries an offline id.
SimResponse sellSync(const SimRequest &r, SimContext &c)
{
    const Json body = parseBody(r.body);
    if (!body.is_object() || !body.contains("sells") || !body["sells"].is_array()
        || body["sells"].empty())
        return SimResponse::json(Json{{"message", "The given data was invalid."},
                                      {"errors", Json{{"sells", Json::array({"The sells field is required."})}}}},
                                 422);
    SaleRecorder recorder(c);
    Json created = Json::array();
    std::string firstError;
    for (const Json &sale : body["sells"]) {
        // A request without a user is recorded under user 0.
        SaleRecorder::Outcome outcome = recorder.receive(sale, r.userId.value_or(0));
        if (outcome.accepted)
            created.push_back(std::move(outcome.transaction));
        else if (firstError.empty())
            firstError = outcome.error;
    }
    const bool success = firstError.empty();
    return SimContext::render(r, Json{{"success", success},
                                      {"msg", success ? "Sales synced successfully" : firstError},
                                      {"data", created}});
}

SimResponse sellList(const SimRequest &r, SimContext &c)
{
    // Decoded fully, so that an invoice number with percent-encoded characters matches the stored
    // text. A missing or empty value selects all sales, and the comparison ignores case.
    const QString invoice = r.query.queryItemValue(QStringLiteral("invoice_no"), QUrl::FullyDecoded);
    SaleRecorder recorder(c);
    Json list = Json::array();
    for (const RecordedSale &sale : c.ledger.sales)
        if (invoice.isEmpty() || qs(sale.invoiceNo).compare(invoice, Qt::CaseInsensitive) == 0)
            list.push_back(recorder.lookupForm(sale));
    return SimContext::render(r, Paging::wrap(list, r, c.config.defaultPerPage));
}

// Accepts several ids separated by commas and leaves out those that are unknown. The answer's
// shape follows how many were found, not how many were asked for: "12,15" gives a list when both
// exist, but a single object when only 12 does. It is a 404 only when none is found.
SimResponse sellById(const SimRequest &r, SimContext &c, const QString &ids)
{
    SaleRecorder recorder(c);
    Json found = Json::array();
    for (const QString &id : ids.split(QLatin1Char(',')))
        if (const RecordedSale *sale = c.ledger.saleById(id.toLongLong()))
            found.push_back(recorder.lookupForm(*sale));
    if (found.empty())
        return SimResponse::message(404, "Sale not found.");
    return SimContext::render(r, Json{{"data", found.size() == 1 ? found[0] : found}});
}

// The 422 answer for a return that fails a check, with an empty "errors" object beside the
// message.
SimResponse invalid(const std::string &text)
{
    return SimResponse::json(Json{{"message", text}, {"errors", Json::object()}}, 422);
}

// Works in two passes. The first checks every line and collects picks without changing anything,
// so an error in the last line leaves the sale and the stock untouched. The second applies the
// picks and builds the return.
SimResponse sellReturn(const SimRequest &r, SimContext &c)
{
    const Json body = parseBody(r.body);
    if (!body.is_object())
        return SimResponse::message(400, "The request body must be a JSON object.");
    const auto saleId = integerOf(body.value("transaction_id", Json()));
    RecordedSale *sale = saleId ? c.ledger.saleById(*saleId) : nullptr;
    if (!sale)
        return SimResponse::message(404, "Sale not found.");
    const Json lines = body.value("products", Json());
    if (!lines.is_array() || lines.empty())
        return invalid("The products field is required.");

    // A reference into the stored sale, so the second pass updates the ledger entry itself. The
    // picks point at elements of this array, which must not grow or shrink while they are in use.
    Json &sellLines = sale->transaction["sell_lines"];
    struct Pick { Json *line; double quantity; double unitPrice; };
    std::vector<Pick> picks;
    for (const Json &l : lines) {
        if (!l.is_object())
            return invalid("Every returned line must be an object.");
        const auto lineId = integerOf(l.value("sell_line_id", Json()));
        if (!lineId)
            return invalid("The sell line id is required.");
        Json *line = nullptr;
        for (Json &s : sellLines)
            if (integerOf(s["id"]) == lineId)
                line = &s;
        if (!line)
            return invalid("Sell line " + std::to_string(*lineId) + " does not belong to sale "
                           + std::to_string(sale->id) + ".");
        const auto quantity = numberOf(l.value("quantity", Json()));
        double left = numberOf((*line)["quantity"]).value_or(0)
            - numberOf((*line)["quantity_returned"]).value_or(0);
        // The same sell line may appear more than once in a request, so quantities picked earlier
        // count as well. With 5 sold and 2 already returned, 3 are left; after a first pick of 2,
        // a second pick of 2 is refused because only 1 remains.
        for (const Pick &p : picks)
            if (p.line == line)
                left -= p.quantity;
        // The small tolerance absorbs floating-point error: 0.3 minus 0.1 comes out slightly below
        // 0.2, and returning 0.2 must still be allowed.
        if (!quantity || *quantity <= 0 || *quantity > left + 1e-9)
            return invalid("The returned quantity of sell line " + std::to_string(*lineId)
                           + " must be above 0 and at most what was sold and not yet returned.");
        // The refund price is the one the client sends, or else the price with tax from the sale.
        const double unit = numberOf(l.value("unit_price_inc_tax", Json()))
                                .value_or(numberOf((*line)["unit_price_inc_tax"]).value_or(0));
        picks.push_back({line, *quantity, unit});
    }

    const qint64 locationId = integerOf(sale->transaction["location_id"]).value_or(1);
    double total = 0;
    Json returnLines = Json::array();
    for (const Pick &p : picks) {
        Json &line = *p.line;
        // Added to the earlier figure, not set, because a line can be returned in several parts.
        line["quantity_returned"] = money4(numberOf(line["quantity_returned"]).value_or(0) + p.quantity);
        total += p.quantity * p.unitPrice;
        const auto vid = integerOf(line["variation_id"]);
        // Goods go back to the location of the sale, and only for lines whose sale lowered the
        // stock.
        if (vid && c.config.stockFollowsSales && sale->stockLines.contains(line["id"].get<qint64>()))
            c.shop.changeStock(*vid, locationId, p.quantity, false);
        returnLines.push_back(Json{{"sell_line_id", line["id"]},
                                   {"quantity", money4(p.quantity)},
                                   {"unit_price_inc_tax", money4(p.unitPrice)}});
    }
    // Returns draw from the same counter as sales, so the two never share an id. The invoice
    // number follows from it, for example "CN58" for id 58.
    const qint64 id = c.ledger.nextTransactionId();
    const std::string now = serverDateTime(QDateTime::currentDateTime());
    const Json result{{"id", id},
                      {"business_id", sale->transaction["business_id"]},
                      {"location_id", locationId},
                      {"type", "sell_return"},
                      {"status", "final"},
                      {"payment_status", "due"},
                      {"contact_id", sale->transaction["contact_id"]},
                      {"return_parent_id", sale->id},
                      {"invoice_no", "CN" + std::to_string(id)},
                      {"transaction_date", now},
                      {"final_total", money4(total)},
                      {"created_by", r.userId.value_or(0)},
                      {"created_at", now},
                      {"return_lines", returnLines}};
    // Keeps the request body next to the result, so what the client sent can be compared with what
    // was made of it.
    c.ledger.returns.push_back(Json{{"id", id},
                                    {"transaction_id", sale->id},
                                    {"offline_id", sale->offlineId},
                                    {"received", body},
                                    {"return", result}});
    return SimContext::render(r, Json{{"data", result}});
}

// A deleted (voided) sale leaves the records; what it still holds of the stock goes back.
SimResponse sellDelete(SimContext &c, qint64 id)
{
    RecordedSale *sale = c.ledger.saleById(id);
    if (!sale)
        return SimResponse::message(404, "Sale not found.");
    const qint64 locationId = integerOf(sale->transaction["location_id"]).value_or(1);
    for (const Json &line : sale->transaction["sell_lines"]) {
        const auto vid = integerOf(line["variation_id"]);
        // Goods already returned are back in stock, so only the rest is added: 5 sold with 2
        // returned gives back 3. A fully returned line gives back nothing.
        const double held = numberOf(line["quantity"]).value_or(0)
            - numberOf(line["quantity_returned"]).value_or(0);
        if (vid && held > 0 && c.config.stockFollowsSales
            && sale->stockLines.contains(line["id"].get<qint64>()))
            c.shop.changeStock(*vid, locationId, held, false);
    }
    // The copy must be made before removeSale, because the sale pointer leads to the entry being
    // removed and cannot be used afterwards.
    c.ledger.deletedSales.push_back(Json{{"id", sale->id},
                                         {"offline_id", sale->offlineId.empty() ? Json() : Json(sale->offlineId)},
                                         {"invoice_no", sale->invoiceNo},
                                         {"transaction", sale->transaction}});
    c.ledger.removeSale(id);
    return SimResponse::json(Json{{"success", true}, {"msg", "Sale deleted successfully"}});
}

} // namespace

void SalesRoutes::install(Router &router, SimContext &c)
{
    router.add(QStringLiteral("POST"), QStringLiteral("/connector/api/sell-sync"),
               [&c](const SimRequest &r, const QStringList &) { return sellSync(r, c); },
               QStringLiteral("sell.create"));
    router.add(QStringLiteral("GET"), QStringLiteral("/connector/api/sell"),
               [&c](const SimRequest &r, const QStringList &) { return sellList(r, c); },
               QStringLiteral("sell.view"));
    router.add(QStringLiteral("GET"), QStringLiteral("/connector/api/sell/{id}"),
               [&c](const SimRequest &r, const QStringList &args) {
                   return sellById(r, c, args.first());
               },
               QStringLiteral("sell.view"));
    // Unlike the lookup with the same path, this takes a single id. Text that is not a number
    // becomes 0.
    router.add(QStringLiteral("DELETE"), QStringLiteral("/connector/api/sell/{id}"),
               [&c](const SimRequest &, const QStringList &args) {
                   return sellDelete(c, args.first().toLongLong());
               },
               QStringLiteral("sell.delete"));
    router.add(QStringLiteral("POST"), QStringLiteral("/connector/api/sell-return"),
               [&c](const SimRequest &r, const QStringList &) { return sellReturn(r, c); },
               QStringLiteral("access_sell_return"));
}

} // namespace sim
