/*
 * Converts the user and the token between their structs and JSON. AuthService parses a server
 * answer, keeps the struct and saves its toJson() text, and the next start reads that text back
 * through the same function, so the key names must agree in both directions. An exception while
 * the stored text is read makes AuthService::init() log the user out.
 */
#include "auth/authjson.h"

#include "common/apperror.h"

using namespace JsonRead;

Json toJson(const User &u)
{
    Json j = Json::object();
    j["id"] = u.id;
    j["username"] = jsonText(u.username);
    j["first_name"] = jsonText(u.firstName);
    j["last_name"] = jsonOrNull(u.lastName);
    j["email"] = jsonOrNull(u.email);
    j["is_admin"] = u.isAdmin;
    Json permissions = Json::array();
    for (const QString &p : u.allPermissions)
        permissions.push_back(utf8(p));
    j["all_permissions"] = std::move(permissions);
    return j;
}

User userFromJson(const Json &json)
{
    // For {"data": {"id": 7}} the fields come from the inner object; the stored form {"id": 7} has
    // no wrapper and is read directly.
    const Json *data = member(json, "data");
    const Json &o = isNull(data) ? json : *data;
    User u;
    u.id = requiredInt(o, "id");
    u.username = optionalText(o, "username").value_or(QString());
    u.firstName = optionalText(o, "first_name").value_or(QString());
    u.lastName = optionalText(o, "last_name");
    u.email = optionalText(o, "email");
    const Json *admin = member(o, "is_admin");
    // Only true or the integer 1 makes an administrator; "1", 2 or null does not. Strictness
    // matters because hasPermission() grants an administrator everything.
    u.isAdmin = admin && ((admin->is_boolean() && admin->get<bool>())
                          || (admin->is_number_integer() && admin->get<qint64>() == 1));
    if (const Json *permissions = optionalArray(o, "all_permissions")) {
        u.allPermissions.reserve(qsizetype(permissions->size()));
        for (const Json &p : *permissions) {
            // One entry that is not a text rejects the whole user; a missing list just leaves the
            // permissions empty.
            if (!p.is_string())
                throw AppError(QStringLiteral("Expected only texts in \"all_permissions\", found %1")
                                   .arg(qtext(p.dump())));
            u.allPermissions.append(qtext(p.get_ref<const std::string &>()));
        }
    }
    return u;
}

Json toJson(const AuthToken &t)
{
    Json j = Json::object();
    j["access_token"] = jsonText(t.accessToken);
    j["token_type"] = jsonText(t.tokenType);
    j["expires_in"] = t.expiresIn;
    j["refresh_token"] = jsonOrNull(t.refreshToken);
    // Saved so that a later start keeps the original time; without this key, authTokenFromJson()
    // would take the time of reading instead.
    j["obtained_at"] = jsonText(isoDate(t.obtainedAt));
    return j;
}

AuthToken authTokenFromJson(const Json &json, const QDateTime &now)
{
    AuthToken t;
    t.accessToken = requiredText(json, "access_token");
    t.tokenType = requiredText(json, "token_type");
    t.expiresIn = requiredInt(json, "expires_in");
    t.refreshToken = optionalText(json, "refresh_token");
    const std::optional<QString> obtained = optionalText(json, "obtained_at");
    t.obtainedAt = obtained ? parseDate(*obtained, "obtained_at") : now;
    return t;
}
