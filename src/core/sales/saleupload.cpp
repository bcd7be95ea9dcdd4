#include "sales/saleupload.h"

#ifndef BRIMTEL_NO_COROUTINES
#include "customers/temporarycustomers.h"
#endif
#include "sales/salejson.h"

using namespace JsonRead;

namespace SaleUpload {

namespace {

// The element of a non-empty list that answers for this sale: the first whose "offline_id" is
// the sale's local id, else the first.
const Json &elementFor(const Json &list, const QString &localId)
{
    const std::string wanted = utf8(localId);
    for (const Json &element : list) {
        if (!element.is_object())
            continue;
        const auto it = element.find("offline_id");
        if (it != element.end() && it->is_string() && it->get_ref<const std::string &>() == wanted)
            return element;
    }
    return list.front();
}

std::optional<qint64> integerMember(const Json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

std::optional<qint64> serverIdOf(const Json &d)
{
    if (auto id = integerMember(d, "id"))
        return id;
    if (auto id = integerMember(d, "transaction_id"))
        return id;
    if (auto id = parsedInt(member(d, "id")))
        return id;
    return parsedInt(member(d, "transaction_id"));
}

} // namespace

#ifndef BRIMTEL_NO_COROUTINES
QCoro::Task<Sale> withServerCustomer(Sale sale, TemporaryCustomers *temporaryCustomers)
{
    if (temporaryCustomers && sale.contactId && TemporaryCustomers::isTemporary(*sale.contactId))
        sale.contactId = co_await temporaryCustomers->serverIdFor(*sale.contactId);
    co_return sale;
}
#endif

Json requestBody(const Sale &sale, Path path, qint64 locationId)
{
    Json object = toJson(sale);
    const QString dateText = uploadDateText(sale.transactionDate);
    // Both paths send the sale's own status and payment status (toJson writes them): a draft
    // stays a draft and a credit sale stays due, so the customer's balance grows on the server.
    if (path == Path::Background)
        object["transaction_date"] = utf8(dateText);
    // Only a paid sale without payments gets the cash payment of its total; a draft or a
    // credit sale carries none, as it took no money.
    if (sale.payments.isEmpty() && sale.paymentStatus == QLatin1String("paid")) {
        Json payment = Json::object();
        payment["amount"] = sale.finalTotal;
        payment["method"] = "cash";
        payment["note"] = "POS Sale";
        payment["paid_on"] = utf8(dateText);
        object["payments"] = Json::array({std::move(payment)});
    }
    object["location_id"] = locationId;
    Json body = Json::object();
    body["sells"] = Json::array({std::move(object)});
    return body;
}

Outcome readAnswer(const Json &answer, const QString &localId)
{
    Json decoded;
    const Json *a = &answer;
    if (answer.is_string()) {
        try {
            decoded = Json::parse(answer.get_ref<const std::string &>());
            a = &decoded;
        } catch (const Json::exception &) {
            // not JSON: stays text, which gives nothing usable
        }
    }

    Outcome outcome;
    const Json *d = nullptr;
    if (a->is_object()) {
        const Json *success = member(*a, "success");
        const Json *status = member(*a, "status");
        outcome.success = (success && ((success->is_boolean() && success->get<bool>())
                                       || (success->is_number_integer() && success->get<qint64>() == 1)))
                          || (status && status->is_string() && status->get_ref<const std::string &>() == "success");
        outcome.message = textForm(member(*a, "msg"));
        if (!outcome.message)
            outcome.message = textForm(member(*a, "message"));
        const Json *data = member(*a, "data");
        d = isNull(data) ? a : data;
        if (d->is_array() && !d->empty())
            d = &elementFor(*d, localId);
    } else if (a->is_array() && !a->empty()) {
        d = &elementFor(*a, localId);
        outcome.success = true;
    }

    if (d && d->is_object()) {
        outcome.serverId = serverIdOf(*d);
        if (const Json *lines = member(*d, "sell_lines"))
            outcome.sellLines = *lines;
    }
    return outcome;
}

} // namespace SaleUpload
