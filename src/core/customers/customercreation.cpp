/*
 * Builds the request body that creates a customer and reads the contact out of the answer.
 * Optional details are left out of the body rather than sent empty.
 */
#include "customers/customercreation.h"

#include "common/apperror.h"
#include "customers/contactjson.h"
#include "net/apiclient.h"

using namespace JsonRead;

namespace CustomerCreation {

Json requestBody(const QString &name, const QString &mobile, const QString &email, std::optional<double> creditLimit)
{
    Json body = Json::object();
    body["type"] = "customer";
    body["first_name"] = utf8(name);
    body["mobile"] = utf8(mobile);
    if (!email.isEmpty())
        body["email"] = utf8(email);
    if (creditLimit && *creditLimit > 0)
        body["credit_limit"] = *creditLimit;
    return body;
}

Contact readAnswer(const ApiResponse &response)
{
    if (response.status != 200 && response.status != 201)
        throw AppError(QStringLiteral("Failed to create customer on server"));
    // The object check comes before the member lookup, since an answer may be a list or a text;
    // such a body goes to asObject whole and fails there.
    const Json *data = response.body.is_object() ? member(response.body, "data") : nullptr;
    return contactFromJson(asObject(isNull(data) ? response.body : *data, "customer"));
}

} // namespace CustomerCreation
