#include "auth/authservice.h"

#include "auth/authjson.h"
#include "auth/localdatapurge.h"
#include "business/businessservice.h"
#include "common/apperror.h"
#include "common/log.h"
#include "net/apiclient.h"
#include "net/httperror.h"
#include "settings/settingsservice.h"
#include "settings/storageservice.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

using namespace JsonRead;

namespace {

const QString kTokenPath = QStringLiteral("/oauth/token");

// The text after "Login failed: " for an HTTP error: the answer's "message", else the
// client's description. An answer that is not an object is a mismatch of its own.
QString loginFailureText(const HttpError &e)
{
    const Json &body = e.body();
    if (body.is_null())
        return e.description();
    if (!body.is_object())
        throw AppError(QStringLiteral("Expected a JSON object as the server's error answer, found %1 (status %2)")
                           .arg(body.is_string() ? QStringLiteral("a text") : qtext(body.type_name()))
                           .arg(e.status()));
    const std::optional<QString> message = textForm(member(body, "message"));
    return message ? *message : e.description();
}

} // namespace

AuthService::AuthService(ApiClient &api, StorageService &storage, SettingsService &settings, BusinessService &business,
                         LocalDataPurge &purge, Clock clock, std::chrono::milliseconds startupWait, QObject *parent)
    : QObject(parent), m_api(api), m_storage(storage), m_settings(settings), m_business(business), m_purge(purge),
      m_clock(std::move(clock)), m_startupWait(startupWait)
{
    m_api.setRefusedTokenHandler([this](QString refused) { return renewRefusedToken(std::move(refused)); });
}

AuthService::~AuthService()
{
    m_api.setRefusedTokenHandler({});
}

void AuthService::addClientCredentials(Json &body) const
{
    body["client_id"] = utf8(m_settings.oauthClientId().value_or(QString()));
    body["client_secret"] = utf8(m_settings.oauthClientSecret().value_or(QString()));
}

QCoro::Task<void> AuthService::init()
{
    try {
        const std::optional<QString> tokenText = m_storage.getTokenData();
        const std::optional<QString> userText = m_storage.getUserData();
        if (!tokenText)
            co_return;
        m_token = authTokenFromJson(parseText(*tokenText), m_clock());
        if (userText)
            m_user = userFromJson(parseText(*userText));
        m_isAuthenticated = true;
    } catch (...) {
        blog(QStringLiteral("AuthService: Failed to initialize/fetch details: ") + currentErrorText());
        logout();
        co_return;
    }
    // The stored token is not checked here: the first request refreshes it when needed. A
    // server that answers slowly must not keep the terminal from selling: after a while the
    // first screen is shown from the stored login, and the check goes on.
    m_checking = true;
    checkStoredLogin();
    if (m_checking) {
        const auto checked = co_await qCoro(this, &AuthService::storedLoginChecked, m_startupWait);
        if (!checked) {
            blog(QStringLiteral("AuthService: The server has not answered within %1 s; starting from the stored login.")
                     .arg(double(m_startupWait.count()) / 1000.0));
            emit changed();
        }
    }
}

QCoro::Task<void> AuthService::checkStoredLogin()
{
    const quint64 session = m_session;
    try {
        co_await fetchCurrentUser();
        co_await m_business.fetchBusinessDetails();
        if (session == m_session)
            emit changed();
    } catch (...) {
        blog(QStringLiteral("AuthService: Failed to initialize/fetch details: ") + currentErrorText());
        if (session == m_session)
            logout();
    }
    m_checking = false;
    emit storedLoginChecked();
}

QCoro::Task<void> AuthService::login(QString username, QString password)
{
    if (m_settings.oauthClientId().value_or(QString()).isEmpty() || m_settings.oauthClientSecret().value_or(QString()).isEmpty())
        throw AppError(QStringLiteral("Login failed: this terminal has no OAuth client set up."));
    try {
        Json body = Json::object();
        body["grant_type"] = "password";
        addClientCredentials(body);
        body["username"] = utf8(username);
        body["password"] = utf8(password);
        const ApiResponse response = co_await m_api.post(kTokenPath, std::move(body));
        if (response.status != 200)
            throw AppError(QStringLiteral("Login failed: %1").arg(response.status));

        co_await m_purge.purgeKeepingUnsyncedSales();

        AuthToken token = authTokenFromJson(response.body, m_clock());
        ++m_session; // a refresh of an earlier login must not replace this token
        m_refresh.reset();
        m_token = token;
        m_isAuthenticated = true;
        m_storage.saveTokenData(toText(toJson(token)));

        co_await fetchCurrentUser();
        co_await m_business.fetchBusinessDetails();
        emit changed();
    } catch (const HttpError &e) {
        throw AppError(QStringLiteral("Login failed: ") + loginFailureText(e));
    }
}

QCoro::Task<void> AuthService::fetchCurrentUser()
{
    const quint64 session = m_session;
    try {
        const ApiResponse response = co_await m_api.get(QStringLiteral("/connector/api/user/loggedin"));
        if (response.status != 200 || session != m_session)
            co_return;
        User user = userFromJson(response.body);
        m_user = user;
        m_storage.saveUserData(toText(toJson(user)));
        emit changed();
    } catch (...) {
        blog(QStringLiteral("AuthService: Failed to fetch current user: ") + currentErrorText());
    }
}

QCoro::Task<std::optional<QString>> AuthService::getValidAccessToken()
{
    if (!m_token)
        co_return std::nullopt;
    // A temporary, not the member: QCoro 0.8 moves from an lvalue of another type than T.
    if (!m_token->isExpired(m_clock()))
        co_return std::optional<QString>(m_token->accessToken);

    const RefreshOutcome outcome = co_await sharedRefresh();
    if (outcome.failure)
        throw HttpError(0, nullptr, QStringLiteral("The access token could not be refreshed: ") + *outcome.failure);
    co_return outcome.accessToken;
}

QFuture<AuthService::RefreshOutcome> AuthService::sharedRefresh()
{
    // Join the refresh in flight or start one. Two refreshes with the same refresh token would
    // race, and the loser would log the user out.
    if (m_refresh)
        return *m_refresh;
    auto promise = std::make_shared<QPromise<RefreshOutcome>>();
    promise->start();
    QFuture<RefreshOutcome> result = promise->future();
    m_refresh = result;
    runSharedRefresh(promise); // runs on; its task handle is not needed
    return result;
}

QCoro::Task<bool> AuthService::renewRefusedToken(QString refused)
{
    if (!m_token)
        co_return false;
    // Another request renewed it meanwhile: the current token is worth a try.
    if (m_token->accessToken != refused)
        co_return true;
    blog(QStringLiteral("AuthService: The server refused the access token; renewing it."));
    const RefreshOutcome outcome = co_await sharedRefresh();
    co_return outcome.accessToken.has_value();
}

QCoro::Task<void> AuthService::runSharedRefresh(std::shared_ptr<QPromise<RefreshOutcome>> promise)
{
    const quint64 session = m_session;
    RefreshOutcome outcome;
    bool refused = false;
    try {
        co_await _refreshToken();
        outcome.accessToken = m_token->accessToken;
    } catch (const HttpError &e) {
        // Only the token endpoint's refusal ends the login. No answer, a time-out or a server
        // error says nothing about the login: the terminal goes on offline and tries again.
        refused = e.status() == 400 || e.status() == 401;
        outcome.failure = e.message();
    } catch (...) {
        // Without a refresh token no later attempt can succeed either.
        refused = session == m_session && (!m_token || !m_token->refreshToken);
        outcome.failure = currentErrorText();
    }
    if (session != m_session) {
        outcome = RefreshOutcome(); // logged out meanwhile: no token, and nothing to report
    } else if (outcome.failure) {
        blog(QStringLiteral("Auto-refresh failed: ") + *outcome.failure);
        if (refused) {
            logout();
            outcome = RefreshOutcome(); // the request goes out without a token
        }
    }
    if (session == m_session)
        m_refresh.reset(); // a logout has already dropped it
    promise->addResult(outcome);
    promise->finish();
}

QCoro::Task<void> AuthService::_refreshToken()
{
    if (!m_token || !m_token->refreshToken)
        throw AppError(QStringLiteral("No refresh token"));
    const quint64 session = m_session;
    Json body = Json::object();
    body["grant_type"] = "refresh_token";
    body["refresh_token"] = utf8(*m_token->refreshToken);
    addClientCredentials(body);
    const ApiResponse response = co_await m_api.post(kTokenPath, std::move(body));
    if (response.status != 200)
        throw AppError(QStringLiteral("Refresh failed with status %1").arg(response.status));
    AuthToken token = authTokenFromJson(response.body, m_clock());
    if (session != m_session)
        throw AppError(QStringLiteral("The login ended while its token was being refreshed"));
    m_token = token;
    m_isAuthenticated = true;
    m_storage.saveTokenData(toText(toJson(token)));
    emit changed();
}

bool AuthService::hasPermission(const QString &permission) const
{
    if (!m_user)
        return false;
    if (m_user->isAdmin)
        return true;
    return m_user->allPermissions.contains(permission, Qt::CaseSensitive);
}

void AuthService::logout()
{
    ++m_session;
    m_refresh.reset();
    m_token.reset();
    m_user.reset();
    m_isAuthenticated = false;
    // Every step is tried: a logout must always end the login in memory.
    try {
        m_storage.deleteTokenData();
        m_storage.deleteUserData();
    } catch (...) {
        blog(QStringLiteral("AuthService: Failed to remove the stored login: ") + currentErrorText());
    }
    // Runs on its own: it waits for the uploads under way, and one of them may be the request
    // whose refused refresh brought us here. Nothing to wait for: done before the notification.
    purgeAfterLogout();
    emit changed();
}

QCoro::Task<void> AuthService::purgeAfterLogout()
{
    try {
        co_await m_purge.purgeKeepingUnsyncedSales();
    } catch (...) {
        blog(QStringLiteral("AuthService: Failed to purge local data: ") + currentErrorText());
    }
}
