/*
 * Converts reference data between the server's JSON and the program's structs. Taxes and payment
 * accounts must have an id, while a reference item without a usable one gets 0.
 */
#include "reference/referencejson.h"

#include "net/recordjson.h"

using namespace JsonRead;

Tax taxFromJson(const Json &json)
{
    Tax t;
    t.id = requiredInt(json, "id");
    t.name = optionalText(json, "name").value_or(QString());
    // An amount that is missing or cannot be parsed counts as a rate of 0.
    t.amount = parsedReal(member(json, "amount")).value_or(0);
    return t;
}

PaymentAccount paymentAccountFromJson(const Json &json)
{
    PaymentAccount a;
    a.id = requiredInt(json, "id");
    a.name = textForm(member(json, "name")).value_or(QStringLiteral("Unnamed Account"));
    a.accountNumber = textForm(member(json, "account_number"));
    a.accountType = textForm(member(json, "account_type"));
    a.balance = textForm(member(json, "balance"));
    return a;
}

Json toJson(const PaymentAccount &a)
{
    return fieldsToJson(a);
}

RefItem refItemFromJson(const Json &json)
{
    RefItem r;
    r.id = parsedInt(member(json, "id")).value_or(0);
    // Entries without a "name", such as people, fall back to "first_name", and then to an empty
    // text.
    std::optional<QString> name = textForm(member(json, "name"));
    if (!name)
        name = textForm(member(json, "first_name"));
    r.name = name.value_or(QString());
    return r;
}

Json toJson(const RefItem &r)
{
    // Uses the keys refItemFromJson() reads, so a cached entry loads back.
    Json j = Json::object();
    j["id"] = r.id;
    j["name"] = jsonText(r.name);
    return j;
}
