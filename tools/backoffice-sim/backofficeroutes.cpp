/*
 * Takes register shifts and expenses as JSON posts. Both handlers check the body field by field
 * and answer 422 for the first bad one, then draw an id, build the record and append it to
 * c.ledger. The ledger entry pairs that record with the body as received, while the client gets
 * the record back with status 201. An expense has one earlier step: its offline_id is looked up
 * first, so that a repeated post finds the entry already stored.
 */
#include "backofficeroutes.h"

namespace sim {

namespace {

// Reports one field per answer, with its text wrapped in an array: a bad location gives "errors":
// {"location_id": ["The selected location id is invalid."]}.
SimResponse invalid(const std::string &field, const std::string &text)
{
    return SimResponse::json(Json{{"message", "The given data was invalid."},
                                  {"errors", Json{{field, Json::array({text})}}}},
                             422);
}

// An absent member and one that integerOf can't read both become null, so neither refuses the
// request here. The argument must already be known to be a JSON object, since value() throws on
// other types.
Json integerOrNull(const Json &object, const char *member)
{
    const auto n = integerOf(object.value(member, Json()));
    return n ? Json(*n) : Json();
}

SimResponse cashRegister(const SimRequest &r, SimContext &c)
{
    const Json body = parseBody(r.body);
    if (!body.is_object())
        return SimResponse::message(400, "The request body must be a JSON object.");
    const auto location = integerOf(body.value("location_id", Json()));
    if (!location || !c.shop.hasLocation(*location))
        return invalid("location_id", "The selected location id is invalid.");
    // Slot 0 holds created_at and slot 1 closed_at, in the order of dateMembers. A missing date is
    // refused just like an unreadable one, because both leave parsed empty.
    std::string dates[2];
    const char *dateMembers[2] = {"created_at", "closed_at"};
    for (int i = 0; i < 2; ++i) {
        const auto text = textOf(body, dateMembers[i]);
        const auto parsed = text ? parseClientDateTime(*text) : std::nullopt;
        if (!parsed)
            return invalid(dateMembers[i], std::string("The ") + dateMembers[i] + " is not a valid date.");
        dates[i] = serverDateTime(*parsed);
    }
    const auto initial = numberOf(body.value("initial_amount", Json()));
    const auto closing = numberOf(body.value("closing_amount", Json()));
    // Tests whether a number was found, not its value, so an amount of 0 passes.
    if (!initial)
        return invalid("initial_amount", "The initial amount must be a number.");
    if (!closing)
        return invalid("closing_amount", "The closing amount must be a number.");

    // "transaction_ids" is a comma-separated text of sale ids; unknown ids are kept aside.
    Json linked = Json::array();
    // Holds text, because a part need not be numeric. If 12 is the one known sale, "12, 99,abc"
    // leaves [12] in linked and ["99", "abc"] here.
    Json unknown = Json::array();
    const QString ids = qs(textOf(body, "transaction_ids").value_or(""));
    for (const QString &part : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        // toLongLong returns 0 on failure, so ok has to be tested before the id is looked up.
        if (ok && c.ledger.saleById(id))
            linked.push_back(id);
        else
            unknown.push_back(ss(part.trimmed()));
    }
    // Drawn after the last check, so a refused request uses up no register id.
    const qint64 id = c.ledger.nextRegisterId();
    const Json record{{"id", id},
                      {"business_id", integerOf(c.shop.business.value("id", Json(1))).value_or(1)},
                      {"location_id", *location},
                      {"user_id", r.userId.value_or(0)},
                      {"status", textOf(body, "status").value_or("close")},
                      {"created_at", dates[0]},
                      {"closed_at", dates[1]},
                      {"initial_amount", money4(*initial)},
                      {"closing_amount", money4(*closing)},
                      {"total_card_slips", integerOf(body.value("total_card_slips", Json(0))).value_or(0)},
                      {"total_cheques", integerOf(body.value("total_cheques", Json(0))).value_or(0)},
                      {"closing_note", textOf(body, "closing_note") ? Json(*textOf(body, "closing_note")) : Json()},
                      {"transaction_ids", linked}};
    // The unknown ids stay in the ledger entry; the answer carries the record alone.
    c.ledger.registers.push_back(
        Json{{"id", id}, {"record", record}, {"unknown_transaction_ids", unknown}, {"received", body}});
    return SimContext::render(r, Json{{"data", record}}, 201);
}

SimResponse expense(const SimRequest &r, SimContext &c)
{
    const Json body = parseBody(r.body);
    if (!body.is_object())
        return SimResponse::message(400, "The request body must be a JSON object.");
    // Repeats are caught before validation: a second post with the same offline_id gets the first
    // record back even if its other fields differ. Without an offline_id the expense is stored as
    // a new one.
    const std::string offlineId = textOf(body, "offline_id").value_or("");
    if (!offlineId.empty()) {
        for (Json &e : c.ledger.expenses)
            if (textOf(e, "offline_id") == offlineId) {
                // Counts arrivals: the entry starts at 1, so the second post makes it 2. The
                // answer has the same status and record as the first, so a sender can treat a
                // retry as a success.
                e["receive_count"] = e["receive_count"].get<int>() + 1;
                return SimContext::render(r, Json{{"data", e["record"]}}, 201);
            }
    }
    const auto location = integerOf(body.value("location_id", Json()));
    if (!location || !c.shop.hasLocation(*location))
        return invalid("location_id", "The selected location id is invalid.");
    const auto total = numberOf(body.value("final_total", Json()));
    if (!total || *total <= 0)
        return invalid("final_total", "The final total must be a number above 0.");
    // Both ids are optional and are looked up in the same category list; a null or absent one is
    // skipped.
    for (const char *member : {"expense_category_id", "expense_sub_category_id"}) {
        const Json value = body.value(member, Json());
        if (value.is_null())
            continue;
        const auto category = integerOf(value);
        bool known = false;
        // category is tested first because two empty optionals compare equal, which would let an
        // unreadable id match a category whose own id is unreadable.
        for (const Json &cat : c.shop.expenseCategories)
            known = known || (category && integerOf(cat["id"]) == category);
        if (!known)
            return invalid(member, std::string("The selected ") + member + " is invalid.");
    }
    // The current time stands when no transaction_date is sent. A date that is sent but can't be
    // parsed is refused rather than replaced.
    std::string date = serverDateTime(QDateTime::currentDateTime());
    if (const auto text = textOf(body, "transaction_date")) {
        const auto parsed = parseClientDateTime(*text);
        if (!parsed)
            return invalid("transaction_date", "The transaction date is not a valid date.");
        date = serverDateTime(*parsed);
    }
    // A missing tax counts as 0. It also feeds the fallback for total_before_tax below:
    // final_total 1075 with tax_amount 75 gives 1000.
    const double tax = numberOf(body.value("tax_amount", Json())).value_or(0);
    const qint64 id = c.ledger.nextTransactionId();
    const Json record{
        {"id", id},
        {"business_id", integerOf(c.shop.business.value("id", Json(1))).value_or(1)},
        {"location_id", *location},
        {"type", "expense"},
        {"status", "final"},
        {"payment_status", textOf(body, "payment_status").value_or("due")},
        {"expense_category_id", integerOrNull(body, "expense_category_id")},
        {"expense_sub_category_id", integerOrNull(body, "expense_sub_category_id")},
        {"expense_for", integerOrNull(body, "expense_for")},
        {"transaction_date", date},
        {"total_before_tax", money4(numberOf(body.value("total_before_tax", Json())).value_or(*total - tax))},
        {"tax_id", integerOrNull(body, "tax_id")},
        {"tax_amount", money4(tax)},
        {"final_total", money4(*total)},
        {"additional_notes", textOf(body, "additional_notes") ? Json(*textOf(body, "additional_notes")) : Json()},
        {"offline_id", offlineId.empty() ? Json() : Json(offlineId)},
        {"created_by", r.userId.value_or(0)}};
    // offline_id is repeated beside the record because the search at the top of this function
    // reads it from the entry itself.
    c.ledger.expenses.push_back(Json{{"id", id},
                                     {"offline_id", offlineId.empty() ? Json() : Json(offlineId)},
                                     {"receive_count", 1},
                                     {"record", record},
                                     {"received", body}});
    return SimContext::render(r, Json{{"data", record}}, 201);
}

} // namespace

// The handlers hold a reference to the context, so it must outlive the router. Neither path has a
// placeholder, so the list of path arguments goes unused.
void BackOfficeRoutes::install(Router &router, SimContext &c)
{
    router.add(QStringLiteral("POST"), QStringLiteral("/connector/api/cash-register"),
               [&c](const SimRequest &r, const QStringList &) { return cashRegister(r, c); },
               QStringLiteral("close_cash_register"));
    router.add(QStringLiteral("POST"), QStringLiteral("/connector/api/expense"),
               [&c](const SimRequest &r, const QStringList &) { return expense(r, c); },
               QStringLiteral("expense.add"));
}

} // namespace sim
