/*
 * Plays the OAuth server of the simulated back office and answers who a request's user is. The
 * token route accepts the password and refresh_token grants; both check the client first and end
 * in grant(), which issues a new token pair from context.tokens. bearerUser() turns an
 * Authorization header into a user id, and userMay() checks a permission for such an id. The
 * "loggedin" route relies on the request's userId having been filled in before its handler runs.
 */
#include "authroutes.h"

#include <QUrlQuery>

namespace sim {

namespace {

// OAuth error answers carry "error", "error_description" and "message".
SimResponse oauthError(int status, const char *error, const char *description,
                       const char *hint = "")
{
    // The description is sent twice, as "error_description" and as "message". "hint" is present
    // even when it is empty.
    return SimResponse::json(Json{{"error", error},
                                  {"error_description", description},
                                  {"hint", hint},
                                  {"message", description}},
                             status);
}

// The token request's parameters: a JSON object or a form-encoded body.
Json tokenParameters(const SimRequest &request)
{
    const Json body = parseBody(request.body);
    if (body.is_object())
        return body;
    // Any body that is not a JSON object is read as a form: "grant_type=password&username=a%40b"
    // gives "password" and "a@b". QUrlQuery leaves a "+" as it is, and the last of several equal
    // keys wins.
    Json out = Json::object();
    const QUrlQuery form(QString::fromUtf8(request.body));
    for (const auto &[key, value] : form.queryItems(QUrl::FullyDecoded))
        out[ss(key)] = ss(value);
    return out;
}

// A parameter as text; numbers are accepted too (a client id is often numeric).
std::optional<std::string> param(const Json &params, const char *name)
{
    const auto it = params.find(name);
    if (it == params.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return it->get<std::string>();
    // The integer 12 becomes "12". Fractions, booleans, arrays and objects count as missing, just
    // like null.
    if (it->is_number_integer())
        return std::to_string(it->get<qint64>());
    return std::nullopt;
}

// Id and secret have to match within the same entry, so the id of one client with the secret of
// another is refused.
bool clientValid(const SimContext &context, const std::string &id, const std::string &secret)
{
    for (const Json &c : context.shop.oauthClients)
        if (textOf(c, "client_id") == id && textOf(c, "client_secret") == secret)
            return true;
    return false;
}

SimResponse grant(SimContext &context, qint64 userId, const std::string &clientId)
{
    // The lifetime is read from the config at each issue, so a changed tokenTtl applies to the
    // tokens issued after it.
    const TokenStore::Grant g = context.tokens.issue(userId, qs(clientId), context.config.tokenTtl);
    return SimResponse::json(Json{{"token_type", "Bearer"},
                                  {"expires_in", g.expiresIn},
                                  {"access_token", ss(g.accessToken)},
                                  {"refresh_token", ss(g.refreshToken)}});
}

// The order of the checks decides which error a caller sees: grant type, then client, then the
// fields of the grant itself. A request with both a bad client and a bad password therefore gets
// "invalid_client".
SimResponse token(const SimRequest &request, SimContext &context)
{
    const Json params = tokenParameters(request);
    const auto grantType = param(params, "grant_type");
    // A missing type and an unknown one share the same error; only the missing one carries a hint.
    if (!grantType)
        return oauthError(400, "unsupported_grant_type",
                          "The authorization grant type is not supported by the authorization server.",
                          "Check that all required parameters have been provided");
    if (*grantType != "password" && *grantType != "refresh_token")
        return oauthError(400, "unsupported_grant_type",
                          "The authorization grant type is not supported by the authorization server.");
    const auto clientId = param(params, "client_id");
    const auto clientSecret = param(params, "client_secret");
    if (!clientId)
        return oauthError(400, "invalid_request",
                          "The request is missing a required parameter, includes an invalid parameter value, includes a parameter more than once, or is otherwise malformed.",
                          "Check the `client_id` parameter");
    // A missing secret is answered like a wrong one, with 401, whereas a missing client id gives
    // 400 above.
    if (!clientSecret || !clientValid(context, *clientId, *clientSecret))
        return oauthError(401, "invalid_client", "Client authentication failed");

    if (*grantType == "password") {
        const auto username = param(params, "username");
        const auto password = param(params, "password");
        // The hint names one field only. When both are missing, it is the username.
        if (!username || !password)
            return oauthError(400, "invalid_request",
                              "The request is missing a required parameter, includes an invalid parameter value, includes a parameter more than once, or is otherwise malformed.",
                              username ? "Check the `password` parameter" : "Check the `username` parameter");
        const Json *user = context.shop.userByName(*username);
        // An unknown user, a login that is not allowed and a wrong password all get the same
        // answer. A user without "allow_login" is refused, as the default is 0. The null test has
        // to come first because the others dereference the user.
        if (!user || !isTruthy(user->value("allow_login", Json(0)))
            || textOf(*user, "password") != *password)
            return oauthError(400, "invalid_grant", "The user credentials were incorrect.");
        return grant(context, integerOf((*user)["id"]).value_or(0), *clientId);
    }

    // Only the refresh_token grant gets this far, since other types were refused above.
    const auto refreshToken = param(params, "refresh_token");
    if (!refreshToken)
        return oauthError(400, "invalid_request",
                          "The request is missing a required parameter, includes an invalid parameter value, includes a parameter more than once, or is otherwise malformed.",
                          "Check the `refresh_token` parameter");
    const auto userId = context.tokens.spendRefreshToken(qs(*refreshToken), qs(*clientId));
    // The user can have gone since the token was issued, for instance when the admin API replaced
    // the shop. That case is answered like a bad token.
    if (!userId || !context.shop.user(*userId))
        return oauthError(401, "invalid_request", "The refresh token is invalid.",
                          "Token has been revoked");
    return grant(context, *userId, *clientId);
}

} // namespace

// "Bearer abc" yields "abc", as the prefix is 7 characters long. Only the two spellings tested
// here are accepted, so "BEARER abc" gives no user. Neither does "Bearer " alone, because trimming
// removes the space that the prefix test needs.
std::optional<qint64> AuthRoutes::bearerUser(const SimRequest &request, const SimContext &context)
{
    const QByteArray header = request.header("Authorization").trimmed();
    if (!header.startsWith("Bearer ") && !header.startsWith("bearer "))
        return std::nullopt;
    return context.tokens.userFor(QString::fromLatin1(header.mid(7).trimmed()));
}

// An administrator may do everything, whatever the list says. For others the permission has to
// appear in "all_permissions" with exactly the same text; an unknown user or a missing list means
// no.
bool AuthRoutes::userMay(const SimContext &context, qint64 userId, const QString &permission)
{
    const Json *user = context.shop.user(userId);
    if (!user)
        return false;
    if (isTruthy(user->value("is_admin", Json(false))))
        return true;
    const auto it = user->find("all_permissions");
    if (it == user->end() || !it->is_array())
        return false;
    // Entries that are not strings are skipped, since get<std::string>() would throw on them.
    for (const Json &p : *it)
        if (p.is_string() && p.get<std::string>() == ss(permission))
            return true;
    return false;
}

// The handlers keep a reference to the context, which therefore has to outlive the router.
void AuthRoutes::install(Router &router, SimContext &context)
{
    router.add(QStringLiteral("POST"), QStringLiteral("/oauth/token"),
               [&context](const SimRequest &r, const QStringList &) { return token(r, context); });
    router.add(QStringLiteral("GET"), QStringLiteral("/connector/api/user/loggedin"),
               [&context](const SimRequest &r, const QStringList &) {
                   // A request without a user is looked up as id 0 and gets the 401 below unless
                   // the shop has a user 0. The same answer covers a user who is no longer in the
                   // shop.
                   const Json *user = context.shop.user(r.userId.value_or(0));
                   if (!user)
                       return SimResponse::message(401, "Unauthenticated.");
                   return SimContext::render(r, Json{{"data", Shop::publicUser(*user)}});
               });
}

} // namespace sim
