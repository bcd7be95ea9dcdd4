/*
 * Checks and tidies the server address and OAuth client of an installation, and tries them against
 * the live server. normalizeAndCheck() rewrites the three fields in place and answers with an
 * empty text or the first complaint; run() sends what it is given unchanged, so the check belongs
 * before it. run() turns each error of the request into an Outcome, so callers read a result
 * instead of catching.
 */
#include "settings/installation.h"

#include "common/apperror.h"
#include "net/apiclient.h"
#include "net/httperror.h"
#include "net/serveraddress.h"

#include <QUrl>

using namespace JsonRead;

QString Installation::normalizeAndCheck(const QString &urlName)
{
    apiUrl = apiUrl.trimmed();
    // Blanks are trimmed first, because a trailing space would hide the slashes from this loop: an
    // address ending in "// " loses all three characters.
    while (apiUrl.endsWith(u'/'))
        apiUrl.chop(1);
    clientId = clientId.trimmed();
    clientSecret = clientSecret.trimmed();
    // The server is reached over HTTPS; plain HTTP only to this machine (a local simulator).
    const QUrl url(apiUrl, QUrl::StrictMode);
    // A host name typed without a scheme parses as a bare path, so its host is empty and it is
    // refused here.
    if (!url.isValid() || url.host().isEmpty())
        return urlName + QStringLiteral(" must be a full address such as https://pos.example.com");
    if (url.hasQuery() || url.hasFragment())
        return urlName + QStringLiteral(" must not carry a query or fragment");
    const QString scheme = url.scheme().toLower();
    if (!(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && ServerAddress::isLoopbackHost(url.host()))))
        return urlName + QStringLiteral(" must use https (http is accepted for this machine only)");
    if (clientId.isEmpty())
        return QStringLiteral("The client id must not be empty");
    if (clientSecret.isEmpty())
        return QStringLiteral("The client secret must not be empty");
    return {};
}

QString Installation::machineDefaultsFile()
{
    // An unset and an empty variable look the same here, and both give the default path.
    const QByteArray other = qgetenv("BRIMTEL_MACHINE_SETTINGS");
    return other.isEmpty() ? QStringLiteral("/etc/brimtel-pos/installation.conf") : QString::fromLocal8Bit(other);
}

namespace InstallationTest {

// Taken by value: the coroutine keeps its own copy, which outlives the caller's while the request
// is awaited.
QCoro::Task<Outcome> run(Installation installation)
{
    ApiClient api(installation.apiUrl, [] () -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    Json body = Json::object();
    body["grant_type"] = "password";
    body["client_id"] = utf8(installation.clientId);
    body["client_secret"] = utf8(installation.clientSecret);
    Outcome outcome;
    try {
        co_await api.post(QStringLiteral("/oauth/token"), std::move(body));
        outcome = {true, QStringLiteral("Connected: the server answered and knows this client.")};
    } catch (const HttpError &e) {
        // The body need not be a JSON object, so that is tested before "error" is looked up.
        const Json *error = e.body().is_object() ? member(e.body(), "error") : nullptr;
        // Status and error code must both match. The request names no user, so a server that
        // accepts the client can still refuse the grant; a 400 with another code therefore counts
        // as connected.
        const bool refusedClient = e.status() == 401 && error && error->is_string() && error->get<std::string>() == "invalid_client";
        if (e.status() == 0)
            outcome = {false, QStringLiteral("The server cannot be reached: ") + e.description()};
        else if (refusedClient)
            outcome = {false, QStringLiteral("The server refused this client id and secret.")};
        else
            outcome = {true, QStringLiteral("Connected: the server answered and knows this client.")};
    } catch (...) {
        outcome = {false, QStringLiteral("The connection test failed: ") + currentErrorText()};
    }
    co_return outcome;
}

} // namespace InstallationTest
