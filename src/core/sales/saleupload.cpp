#include "sales/saleupload.h"

#ifndef BRIMTEL_NO_COROUTINES
#include "customers/temporarycustomers.h"
#endif
#include "sales/salejson.h"

using namespace JsonRead;

namespace SaleUpload {

namespace {

// The element of a list that answers for this sale: the one naming its offline id, or the only
// element when that names no sale. `other` gets the first other offline id met.
const Json *elementFor(const Json &list, const QString &localId, std::optional<QString> &other)
{
    for (const Json &element : list) {
        if (!element.is_object())
            continue;
        const std::optional<QString> id = offlineIdOf(element);
        if (id == localId)
            return &element;
        if (id && !other)
            other = id;
    }
    if (list.size() == 1 && list.front().is_object() && !offlineIdOf(list.front()))
        return &list.front();
    return nullptr;
}

std::optional<qint64> integerMember(const Json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

} // namespace

std::optional<QString> offlineIdOf(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    return textForm(member(object, "offline_id"));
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
        if (d->is_array())
            d = elementFor(*d, localId, outcome.otherOfflineId);
    } else if (a->is_array() && !a->empty()) {
        d = elementFor(*a, localId, outcome.otherOfflineId);
        outcome.success = true;
    }

    // An object naming another sale says nothing about this one.
    if (d && d->is_object()) {
        if (const std::optional<QString> named = offlineIdOf(*d); named && *named != localId) {
            outcome.otherOfflineId = named;
            d = nullptr;
        }
    }
    if (d && d->is_object()) {
        outcome.serverId = serverIdOf(*d);
        if (const Json *lines = member(*d, "sell_lines"))
            outcome.sellLines = *lines;
    }
    return outcome;
}

} // namespace SaleUpload
