/*
 * Turns a sale sent by a client into a stored transaction. Receiving first looks for an earlier
 * sale with the same offline id, then checks the whole sale without changing the shop, and only
 * then draws ids, builds the transaction, moves stock and debt, and appends to the ledger. The
 * ledger entry keeps both the sale as sent and the server's transaction, and the lookup form later
 * joins the two. Because sell lines are created in the order of the sent products, position is
 * what ties them together.
 */
#include "salerecorder.h"


namespace sim {

namespace {

// The default customer, found as the first one flagged is_default. It stands in when a sale names
// no contact, and it is the one contact that never gathers debt in receive.
std::optional<qint64> walkInId(const Shop &shop)
{
    for (const Json &c : shop.customers)
        if (isTruthy(c.value("is_default", Json(0))))
            return integerOf(c["id"]);
    return std::nullopt;
}

// Gives JSON null for a missing member, so the transaction always has the key.
Json textOrNull(const Json &object, const char *member)
{
    const auto t = textOf(object, member);
    return t ? Json(*t) : Json();
}

Json integerOrNull(const Json &object, const char *member)
{
    const auto n = integerOf(object.value(member, Json()));
    return n ? Json(*n) : Json();
}

// Text and integer ids end up in the same form, so 42 and "42" are the same sale. An empty result
// means the sale has no offline id and cannot be recognised when it is sent again.
std::string offlineIdOf(const Json &sale)
{
    const Json id = sale.value("offline_id", Json());
    if (id.is_string())
        return id.get<std::string>();
    if (id.is_number_integer())
        return std::to_string(id.get<qint64>());
    return {};
}

} // namespace

// Returns the first error found, or nothing when every line passed. Each Line keeps a pointer to
// its element of the products array, so the array must outlive the lines and must not be changed
// while they are in use.
std::optional<std::string> SaleRecorder::checkLines(const Json &products, std::vector<Line> &lines)
{
    if (!products.is_array() || products.empty())
        return "A sale needs at least one product line.";
    Shop &shop = m_context.shop;
    for (const Json &line : products) {
        if (!line.is_object())
            return "Every product line must be an object.";
        const auto productId = integerOf(line.value("product_id", Json()));
        if (!productId)
            return "A product line has no product_id.";
        Json *product = shop.product(*productId);
        if (!product)
            return "Product " + std::to_string(*productId) + " not found.";
        std::optional<qint64> variationId = integerOf(line.value("variation_id", Json()));
        if (variationId) {
            Json *owner = nullptr;
            // Comparing addresses is enough here, because both pointers lead into the shop's one
            // products array.
            if (!shop.variation(*variationId, &owner) || owner != product)
                return "Variation " + std::to_string(*variationId) + " does not belong to product "
                    + std::to_string(*productId) + ".";
        } else if (const QList<qint64> ids = shop.variationIds(*productId); ids.size() == 1) {
            variationId = ids.first(); // the server fills in a single product's variation
        } else if (ids.size() > 1) {
            return "Product " + std::to_string(*productId) + " needs a variation_id.";
        }
        // A product with no variations at all gets this far with an empty variation id. Its line
        // is accepted, stored with a null variation_id and moves no stock.
        const auto quantity = numberOf(line.value("quantity", Json()));
        // Refusing 0 here also protects the later division of line_total by the quantity.
        if (!quantity || *quantity <= 0)
            return "Every product line needs a quantity above 0.";
        lines.push_back({&line, *productId, variationId, *quantity});
    }
    return std::nullopt;
}

std::string SaleRecorder::productName(qint64 productId, std::optional<qint64> variationId) const
{
    Shop &shop = m_context.shop;
    const Json *product = shop.product(productId);
    if (!product)
        return {};
    // A variation name is added only for products of type "variable", for example "Shirt - Large".
    // Other products show their own name even when the line has a variation id.
    std::string name = textOf(*product, "name").value_or("");
    if (variationId && textOf(*product, "type") == "variable")
        if (const Json *v = shop.variation(*variationId))
            name += " - " + textOf(*v, "name").value_or("");
    return name;
}

SaleRecorder::Outcome SaleRecorder::receive(const Json &sale, qint64 userId)
{
    if (!sale.is_object())
        return {false, "Every sell must be an object.", {}};
    Ledger &ledger = m_context.ledger;
    Shop &shop = m_context.shop;

    // This comes before every other check, so a resend of a recorded sale is accepted even if it
    // would no longer pass, for instance because its customer is gone. The attempt is counted
    // before the lookup, so rejected attempts count too.
    const std::string offlineId = offlineIdOf(sale);
    if (!offlineId.empty()) {
        const int count = ledger.noteSaleReceived(offlineId);
        if (RecordedSale *existing = ledger.saleByOfflineId(offlineId)) {
            existing->receiveCount = count;
            // The entry takes over the latest sent form but keeps its first transaction, so ids,
            // stock and debt stay as they were.
            existing->received = sale;
            return {true, {}, existing->transaction};
        }
    }

    const auto locationId = integerOf(sale.value("location_id", Json()));
    if (!locationId || !shop.hasLocation(*locationId))
        return {false, "The selected location is invalid.", {}};
    // A contact_id that is missing or not an integer falls back to the default customer, whereas
    // an integer that matches no customer is an error.
    std::optional<qint64> contactId = integerOf(sale.value("contact_id", Json()));
    if (!contactId)
        contactId = walkInId(shop);
    if (!contactId || !shop.customer(*contactId))
        return {false, "Customer " + (contactId ? std::to_string(*contactId) : std::string("(none)"))
                           + " not found.", {}};
    // Lines point into the sale itself, so take the member by reference, not a copy.
    static const Json none;
    const auto productsIt = sale.find("products");
    std::vector<Line> lines;
    if (const auto error = checkLines(productsIt == sale.end() ? none : *productsIt, lines))
        return {false, *error, {}};
    const auto finalTotal = numberOf(sale.value("final_total", Json()));
    if (!finalTotal)
        return {false, "The final total must be a number.", {}};
    const auto dateText = textOf(sale, "transaction_date");
    const auto date = dateText ? parseClientDateTime(*dateText) : std::nullopt;
    if (!date)
        return {false, "The transaction date is invalid.", {}};
    // A sale without payments is valid and counts as wholly unpaid.
    const Json payments = sale.value("payments", Json::array());
    if (!payments.is_array())
        return {false, "The payments must be a list.", {}};
    // The loop that builds the payment lines reads these amounts without checking again, so every
    // payment must have a numeric one by then.
    for (const Json &p : payments)
        if (!p.is_object() || !numberOf(p.value("amount", Json())))
            return {false, "Every payment needs an amount.", {}};

    // Accepted: from here on nothing can fail.
    const qint64 id = ledger.nextTransactionId();
    // A sale that gives no status is treated as final and so moves stock and debt.
    const std::string status = textOf(sale, "status").value_or("final");
    const std::string when = serverDateTime(*date);
    const std::string now = serverDateTime(QDateTime::currentDateTime());
    // An offline id of 8 or more characters gives its first 8 in upper case, so "a1b2c3d4-77"
    // becomes "A1B2C3D4". With a shorter or missing one the transaction id is used, so id 57 gives
    // "S57".
    std::string invoiceNo = offlineId.size() >= 8 ? qs(offlineId.substr(0, 8)).toUpper().toStdString()
                                                  : "S" + std::to_string(id);

    Json sellLines = Json::array();
    for (const Line &l : lines) {
        const Json &sent = *l.sent;
        const double unit = numberOf(sent.value("unit_price", Json())).value_or(0);
        // The price with tax is worked out from the line total when there is one: a line_total of
        // 23 for a quantity of 2 gives 11.5 each. Without it the plain unit price is used.
        const auto lineTotal = numberOf(sent.value("line_total", Json()));
        sellLines.push_back(Json{
            {"id", ledger.nextSellLineId()},
            {"transaction_id", id},
            {"product_id", l.productId},
            {"variation_id", l.variationId ? Json(*l.variationId) : Json()},
            {"quantity", money4(l.quantity)},
            {"quantity_returned", money4(0)},
            {"unit_price_before_discount", money4(unit)},
            {"unit_price", money4(unit)},
            {"line_discount_type", textOf(sent, "line_discount_type").value_or("fixed")},
            {"line_discount_amount", money4(numberOf(sent.value("line_discount_amount", Json())).value_or(0))},
            {"unit_price_inc_tax", money4(lineTotal ? *lineTotal / l.quantity : unit)},
            {"item_tax", money4(numberOf(sent.value("item_tax", Json())).value_or(0))},
            {"tax_id", integerOrNull(sent, "tax_id")},
            {"sell_line_note", nullptr},
            {"sub_unit_id", nullptr}});
    }
    double paid = 0;
    Json paymentLines = Json::array();
    for (const Json &p : payments) {
        // The amount was checked before anything was changed, so it can be read directly.
        const double amount = *numberOf(p["amount"]);
        paid += amount;
        paymentLines.push_back(Json{{"id", ledger.nextPaymentId()},
                                    {"transaction_id", id},
                                    {"amount", money4(amount)},
                                    {"method", textOf(p, "method").value_or("cash")},
                                    {"paid_on", textOf(p, "paid_on").value_or(when)},
                                    {"note", textOrNull(p, "note")},
                                    {"account_id", integerOrNull(p, "account_id")},
                                    {"transaction_no", textOrNull(p, "transaction_no")}});
    }
    // The total before tax is derived, not read from the sale: a final total of 110 with 10 tax
    // gives 100.
    const double taxAmount = numberOf(sale.value("tax_amount", Json())).value_or(0);
    const Json transaction{
        {"id", id},
        {"business_id", integerOf(shop.business.value("id", Json(1))).value_or(1)},
        {"location_id", *locationId},
        {"type", "sell"},
        {"status", status},
        {"is_quotation", 0},
        {"payment_status", textOf(sale, "payment_status").value_or("paid")},
        {"contact_id", *contactId},
        {"invoice_no", invoiceNo},
        {"transaction_date", when},
        {"total_before_tax", money4(*finalTotal - taxAmount)},
        {"tax_id", integerOrNull(sale, "tax_rate_id")},
        {"tax_amount", money4(taxAmount)},
        {"discount_type", textOrNull(sale, "discount_type")},
        {"discount_amount", money4(numberOf(sale.value("discount_amount", Json())).value_or(0))},
        {"shipping_details", textOrNull(sale, "shipping_details")},
        {"shipping_charges", money4(numberOf(sale.value("shipping_charges", Json())).value_or(0))},
        {"additional_notes", nullptr},
        {"final_total", money4(*finalTotal)},
        {"selling_price_group_id", integerOrNull(sale, "selling_price_group_id")},
        {"types_of_service_id", integerOrNull(sale, "types_of_service_id")},
        {"res_waiter_id", integerOrNull(sale, "res_waiter_id")},
        {"commission_agent", integerOrNull(sale, "commission_agent")},
        {"is_kitchen_order", isTruthy(sale.value("is_kitchen_order", Json(false))) ? 1 : 0},
        {"offline_id", offlineId.empty() ? Json() : Json(offlineId)},
        {"created_by", userId},
        {"created_at", now},
        {"updated_at", now},
        {"sell_lines", sellLines},
        {"payment_lines", paymentLines}};

    // Remembers which sell lines really lowered the stock. Returns and deletions put back stock
    // for these lines only, so a later change of the stockFollowsSales setting cannot give back
    // stock that was never taken.
    QSet<qint64> stockLines;
    if (status == "final") {
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line &l = lines[i];
            if (m_context.config.stockFollowsSales && l.variationId && shop.tracksStock(l.productId)) {
                // The quantity is negated to take goods out. Nothing here compares it with what is
                // available, so a sale can bring the figure below zero.
                shop.changeStock(*l.variationId, *locationId, -l.quantity, false);
                stockLines.insert(sellLines[i]["id"].get<qint64>());
            }
        }
        // Half a cent of slack keeps rounding differences from becoming debt. With a total of 100
        // and 60 paid, 40 is added, so a total_due of 15 becomes 55. The default customer is left
        // out, being nobody in particular.
        const double due = *finalTotal - paid;
        if (due > 0.005 && *contactId != walkInId(shop)) {
            Json &contact = *shop.customer(*contactId);
            contact["total_due"] = money4(numberOf(contact.value("total_due", Json())).value_or(0) + due);
            // The contact was written to directly, and a sale that moved no stock has not called
            // touch through changeStock.
            shop.touch();
        }
    }

    RecordedSale recorded;
    recorded.id = id;
    recorded.offlineId = offlineId;
    recorded.invoiceNo = invoiceNo;
    recorded.userId = userId;
    // Reads the count noted at the start, which includes earlier attempts that were rejected. A
    // sale without an offline id has no count in the ledger and gets 1.
    recorded.receiveCount = offlineId.empty() ? 1 : ledger.receiveCount(offlineId);
    recorded.received = sale;
    recorded.transaction = transaction;
    recorded.stockLines = stockLines;
    ledger.sales.push_back(std::move(recorded));
    return {true, {}, transaction};
}

Json SaleRecorder::lookupForm(const RecordedSale &sale) const
{
    // With "server" the stored transaction is returned as it is. With other settings the answer is
    // the client's own sale, enriched with server data.
    if (m_context.config.sellLookup == u"server")
        return sale.transaction;
    // The sale as it was sent, with the server's ids and lines beside it.
    Json out = Json::object();
    out["id"] = sale.id;
    out["invoice_no"] = sale.invoiceNo;
    // The server's id and invoice number are already in place, so members of the same name in the
    // sent sale are skipped and cannot replace them.
    for (auto it = sale.received.begin(); it != sale.received.end(); ++it)
        if (it.key() != "id" && it.key() != "invoice_no")
            out[it.key()] = it.value();
    const Json &sellLines = sale.transaction["sell_lines"];
    Json products = Json::array();
    size_t index = 0;
    for (Json line : sale.received.value("products", Json::array())) {
        // Sell line i was made from product i, so the index pairs them. The bounds check covers a
        // resent sale with more products than the first one; the extra lines pass through without
        // server ids.
        if (line.is_object() && index < sellLines.size()) {
            const Json &server = sellLines[index];
            line["transaction_sell_lines_id"] = server["id"];
            line["productName"] = productName(integerOf(server["product_id"]).value_or(0),
                                              integerOf(server["variation_id"]));
        }
        products.push_back(line);
        ++index;
    }
    // Written after the sent members were copied, so these three replace whatever the client sent
    // under the same names.
    out["products"] = products;
    out["sell_lines"] = sellLines;
    out["payment_lines"] = sale.transaction["payment_lines"];
    return out;
}

} // namespace sim
