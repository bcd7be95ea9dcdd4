/*
 * Answers the login and business endpoints from accounts held in memory. A password or refresh
 * grant goes through token() to issue(), which records a new access and refresh token against the
 * username. The GET handlers pass the bearer header to userOf(), which maps the token back to that
 * username, and answer 401 when it finds none. Account data is looked up by username at each
 * request, so a change to an account shows up under tokens already issued.
 */
#include "support/fakebackoffice.h"

namespace {

ScriptedServer::Reply unauthenticated()
{
    return ScriptedServer::Reply::json(401, Json{{"message", "Unauthenticated."}});
}

} // namespace

// The handlers capture this and read the members when a request arrives, so accounts can be added
// after construction.
FakeBackOffice::FakeBackOffice()
{
    m_server.on("POST", "/oauth/token", [this](const ScriptedServer::Request &r) { return token(r); });
    m_server.on("GET", "/connector/api/user/loggedin", [this](const ScriptedServer::Request &r) {
        const auto user = userOf(r);
        return user ? ScriptedServer::Reply::json(200, Json{{"data", m_accounts[*user].user}}) : unauthenticated();
    });
    m_server.on("GET", "/connector/api/business-details", [this](const ScriptedServer::Request &r) {
        const auto user = userOf(r);
        return user ? ScriptedServer::Reply::json(200, Json{{"data", businessAnswer(m_accounts[*user].businessId)}})
                    : unauthenticated();
    });
    m_server.on("GET", "/connector/api/business-location", [this](const ScriptedServer::Request &r) {
        const auto user = userOf(r);
        if (!user)
            return unauthenticated();
        // Location ids derive from the business id, so two businesses never share one here:
        // business 1 has 11 and 12, business 2 has 21 and 22.
        const qint64 b = m_accounts[*user].businessId;
        return ScriptedServer::Reply::json(200, Json{{"data", Json::array({Json{{"id", b * 10 + 1}, {"name", "Main"}},
                                                                           Json{{"id", b * 10 + 2}, {"name", "Annex"}}})}});
    });
    m_server.on("GET", "/connector/api/tax", [this](const ScriptedServer::Request &r) {
        if (!userOf(r))
            return unauthenticated();
        // Counted after the token check, so protectedRequests() leaves out requests this handler
        // answers with 401.
        ++m_protectedOk;
        return ScriptedServer::Reply::json(200, Json{{"data", Json::array()}});
    });
}

// The user objects differ in shape on purpose of coverage: is_admin is a boolean or the number 0,
// last_name and email may be null, and "other" has no email, last_name or all_permissions at all.
void FakeBackOffice::addDefaultAccounts()
{
    addAccount(QStringLiteral("admin"), {QStringLiteral("admin-pw"),
                                         Json{{"id", 1}, {"username", "admin"}, {"first_name", "Ada"}, {"last_name", "Obi"},
                                              {"email", "ada@example.com"}, {"is_admin", true}, {"all_permissions", Json::array()}},
                                         1});
    addAccount(QStringLiteral("cashier"), {QStringLiteral("cashier-pw"),
                                           Json{{"id", 2}, {"username", "cashier"}, {"first_name", "Bola"}, {"last_name", nullptr},
                                                {"email", nullptr}, {"is_admin", 0},
                                                {"all_permissions", Json::array({"sell.create", "sell.view"})}},
                                           1});
    addAccount(QStringLiteral("other"), {QStringLiteral("other-pw"),
                                         Json{{"id", 3}, {"username", "other"}, {"first_name", "Chidi"}, {"is_admin", true}},
                                         2});
}

// The client is checked before the grant type, so a request with bad client credentials, or a body
// that is not a JSON object, gets 401 and raises neither grant counter.
ScriptedServer::Reply FakeBackOffice::token(const ScriptedServer::Request &request)
{
    const Json body = request.json();
    if (!body.is_object() || body.value("client_id", "") != clientId().toStdString()
        || body.value("client_secret", "") != clientSecret().toStdString())
        return ScriptedServer::Reply::json(401, Json{{"error", "invalid_client"}, {"message", "Client authentication failed"}});
    const std::string grant = body.value("grant_type", "");
    if (grant == "password") {
        // Counted before the password is checked, so passwordGrants() includes failed logins. The
        // refresh counter works the same way.
        ++m_passwordGrants;
        const QString username = QString::fromStdString(body.value("username", ""));
        auto it = m_accounts.constFind(username);
        if (it == m_accounts.constEnd() || it->password.toStdString() != body.value("password", ""))
            return ScriptedServer::Reply::json(400, Json{{"error", "invalid_grant"},
                                                         {"message", "The user credentials were incorrect."}});
        return issue(username);
    }
    if (grant == "refresh_token") {
        ++m_refreshGrants;
        const QString refresh = QString::fromStdString(body.value("refresh_token", ""));
        // take() removes the token as it reads it and returns an empty string for an unknown one.
        // A token that was already used or revoked therefore gets the 401 below.
        const QString username = m_refreshTokens.take(refresh); // single use
        if (username.isEmpty())
            return ScriptedServer::Reply::json(401, Json{{"error", "invalid_request"}, {"message", "The refresh token is invalid."}});
        return issue(username);
    }
    return ScriptedServer::Reply::json(400, Json{{"error", "unsupported_grant_type"}});
}

ScriptedServer::Reply FakeBackOffice::issue(const QString &username)
{
    // The counter makes each pair unique: the first login gets access-1 and refresh-1, a refresh
    // after it access-2 and refresh-2. Earlier access tokens stay in the map, and m_expiresIn is
    // only reported to the client, so access-1 is still accepted after that refresh.
    ++m_issued;
    const QString access = QStringLiteral("access-%1").arg(m_issued);
    const QString refresh = QStringLiteral("refresh-%1").arg(m_issued);
    m_accessTokens.insert(access, username);
    m_refreshTokens.insert(refresh, username);
    return ScriptedServer::Reply::json(200, Json{{"token_type", "Bearer"}, {"expires_in", m_expiresIn},
                                                 {"access_token", access.toStdString()},
                                                 {"refresh_token", refresh.toStdString()}});
}

std::optional<QString> FakeBackOffice::userOf(const ScriptedServer::Request &request) const
{
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer "))
        return std::nullopt;
    // 7 is the length of "Bearer " with its space, so "Bearer access-3" is looked up as
    // "access-3". The prefix match is case-sensitive.
    auto it = m_accessTokens.constFind(QString::fromUtf8(header.mid(7)));
    if (it == m_accessTokens.constEnd())
        return std::nullopt;
    return *it;
}

Json FakeBackOffice::businessAnswer(qint64 businessId) const
{
    return Json{{"id", businessId},
                {"name", "Business " + std::to_string(businessId)},
                {"currency", Json{{"symbol", "\u20a6"}, {"code", "NGN"}, {"thousand_separator", ","}, {"decimal_separator", "."}}},
                {"pos_settings", "{\"carousel_image_1\": \"one.jpg\"}"},
                {"locations", Json::array({Json{{"id", businessId * 10 + 1}}})}};
}
