/*
 * Reads a customer's JSON object into a Contact, filling in defaults for absent members, and
 * writes a Contact back through the shared field writer.
 */
#include "customers/contactjson.h"

#include "common/apperror.h"
#include "net/recordjson.h"

using namespace JsonRead;

Contact contactFromJson(const Json &json)
{
    Contact c;
    c.id = requiredInt(json, "id");
    const Json *name = member(json, "name");
    const char *nameMember = "name";
    if (isNull(name)) {
        name = member(json, "first_name");
        nameMember = "first_name";
    }
    // Only a missing or null name falls back to first_name, and then to "Unknown"; an empty string
    // is kept, and a value of another type is refused under the member it came from.
    if (isNull(name))
        c.name = QStringLiteral("Unknown");
    else if (name->is_string())
        c.name = qtext(name->get_ref<const std::string &>());
    else
        requiredText(json, nameMember); // fails naming the member
    c.contactId = optionalText(json, "contact_id").value_or(QString());
    c.type = optionalText(json, "type").value_or(QStringLiteral("customer"));
    c.sellingPriceGroupId = optionalInt(json, "selling_price_group_id");
    c.creditLimit = parsedReal(member(json, "credit_limit"));
    c.totalDue = parsedReal(member(json, "total_due"));
    return c;
}

Json toJson(const Contact &c)
{
    return fieldsToJson(c);
}
