#include "auth/authservice.h"

#include "auth/authjson.h"
#include "localdata/localdatapurge.h"
#include "auth/offlinelogins.h"
#include "business/businessservice.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "common/log.h"
#include "net/apiclient.h"
#include "net/httperror.h"
#include "settings/settingsservice.h"
#include "settings/storageservice.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QPointer>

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
                         LocalDataPurge &purge, Clock clock, std::chrono::milliseconds startupWait,
                         OfflineLogins *offlineLogins, QObject *parent)
    : QObject(parent), m_api(api), m_storage(storage), m_settings(settings), m_business(business), m_purge(purge),
      m_clock(std::move(clock)), m_startupWait(startupWait), m_offlineLogins(offlineLogins)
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
        if (!tokenText) {
            if (const std::optional<QString> name = interruptedOfflineSession())
                blog(QStringLiteral("AuthService: The terminal stopped during the offline session of %1; their password "
                                    "logs them in again.")
                         .arg(*name));
            co_return;
        }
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
    startDetached(checkStoredLogin(), QStringLiteral("AuthService: stored login check"));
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
        throw AppError(QStringLiteral("Login failed: this terminal has no OAuth client set up. Set it up with "
                                      "\"Set up this terminal\" on this screen, or \"brimtel-cli setup\"."));
    // The sales in sales_box may be another business's: none goes up with the new token until
    // the server has said which business it is.
    std::optional<SalesInFlight::Pause> hold = m_purge.holdUploads();
    const quint64 purgesBefore = m_purge.purgeCount();
    const quint64 confirmationsBefore = m_purge.confirmationCount();
    bool unreachable = false;
    try {
        co_await passwordGrant(username, password);
    } catch (const HttpError &e) {
        if (e.status() != 0 || !m_offlineLogins)
            throw AppError(QStringLiteral("Login failed: ") + loginFailureText(e));
        blog(QStringLiteral("AuthService: The server cannot be reached (%1); trying an offline login.").arg(e.description()));
        unreachable = true;
    }
    if (unreachable) {
        co_await loginOffline(username, password);
        co_return;
    }
    try {
        co_await fetchCurrentUser();
        co_await m_business.fetchBusinessDetails();
    } catch (const HttpError &e) {
        throw AppError(QStringLiteral("Login failed: ") + loginFailureText(e));
    }
    m_keptLocalData = m_purge.purgeCount() == purgesBefore && m_purge.holdsCatalogue();
    // Business unknown (its details could not be read): the hold stays until a sync pass
    // has confirmed it (readyToUpload).
    if (m_purge.confirmationCount() == confirmationsBefore && hold)
        m_uploadHold.emplace(std::move(*hold));
    if (m_offlineLogins && m_user)
        co_await m_offlineLogins->remember(username, *m_user, password);
    emit changed();
}

QCoro::Task<void> AuthService::passwordGrant(QString username, QString password)
{
    Json body = Json::object();
    body["grant_type"] = "password";
    addClientCredentials(body);
    body["username"] = utf8(username);
    body["password"] = utf8(password);
    const ApiResponse response = co_await m_api.post(kTokenPath, std::move(body));
    if (response.status != 200)
        throw AppError(QStringLiteral("Login failed: %1").arg(response.status));

    AuthToken token = authTokenFromJson(response.body, m_clock());
    ++m_session; // a refresh of an earlier login must not replace this token
    m_refresh.reset();
    m_uploadHold.reset();
    m_offlineSession = false;
    m_needsOnlineLogin = false;
    m_keptLocalData = false;
    m_token = token;
    m_isAuthenticated = true;
    m_storage.saveTokenData(toText(toJson(token)));
    m_storage.deleteOfflineSessionUser();
}

QCoro::Task<void> AuthService::loginOffline(QString username, QString password)
{
    const User user = co_await m_offlineLogins->verify(username, password);
    ++m_session;
    m_refresh.reset();
    m_token.reset();
    m_user = user;
    m_isAuthenticated = true;
    m_offlineSession = true;
    m_needsOnlineLogin = false;
    m_keptLocalData = true;
    // Nothing goes up in this user's name before they have logged in online again.
    m_uploadHold.reset();
    if (std::optional<SalesInFlight::Pause> hold = m_purge.holdUploads())
        m_uploadHold.emplace(std::move(*hold));
    try {
        m_storage.saveOfflineSessionUser(username.trimmed());
    } catch (...) {
        blog(QStringLiteral("AuthService: Failed to note the offline session: ") + currentErrorText());
    }
    blog(QStringLiteral("AuthService: Offline login of %1").arg(user.username));
    emit changed();
}

QCoro::Task<bool> AuthService::readyToUpload()
{
    if (m_reloginRunning)
        co_return false;
    if (!m_offlineSession) {
        if (!m_uploadHold || !m_isAuthenticated)
            co_return true;
        // A login whose business was not known yet: confirm it before the first upload.
        const quint64 before = m_purge.confirmationCount();
        try {
            co_await m_business.fetchBusinessDetails();
        } catch (...) {
        }
        if (m_purge.confirmationCount() == before)
            co_return false;
        m_uploadHold.reset();
        co_return true;
    }
    if (m_needsOnlineLogin || !m_offlineLogins || !m_user)
        co_return false;
    m_reloginRunning = true;
    const quint64 session = m_session;
    const User user = *m_user;
    const std::optional<QString> refreshToken = co_await m_offlineLogins->takeRefreshToken(user.username);
    bool done = false;
    if (refreshToken && session == m_session) {
        Json body = Json::object();
        body["grant_type"] = "refresh_token";
        body["refresh_token"] = utf8(*refreshToken);
        addClientCredentials(body);
        bool keep = false;
        try {
            const ApiResponse response = co_await m_api.post(kTokenPath, std::move(body));
            if (response.status == 200 && session == m_session) {
                co_await endOfflineSession(authTokenFromJson(response.body, m_clock()), QString());
                done = !m_offlineSession;
            }
        } catch (const HttpError &e) {
            // Not refused, only not answered: the token may still serve the next pass.
            keep = e.status() == 0;
            blog(QStringLiteral("AuthService: The online re-login of %1 failed: %2").arg(user.username, e.message()));
        } catch (...) {
            blog(QStringLiteral("AuthService: The online re-login of %1 failed: %2").arg(user.username, currentErrorText()));
        }
        if (keep && session == m_session) {
            co_await m_offlineLogins->keepRefreshToken(user.username, *refreshToken);
            m_reloginRunning = false;
            co_return false;
        }
    }
    m_reloginRunning = false;
    if (!done && session == m_session && m_offlineSession) {
        m_needsOnlineLogin = true;
        blog(QStringLiteral("AuthService: %1 must log in online again before their sales are uploaded.").arg(user.username));
        emit changed();
    }
    co_return done;
}

QCoro::Task<void> AuthService::loginOnlineAgain(QString password)
{
    if (!m_offlineSession || !m_user)
        co_return;
    const User offlineUser = *m_user;
    const quint64 session = m_session;
    Json body = Json::object();
    body["grant_type"] = "password";
    addClientCredentials(body);
    body["username"] = utf8(offlineUser.username);
    body["password"] = utf8(password);
    ApiResponse response;
    try {
        response = co_await m_api.post(kTokenPath, std::move(body));
    } catch (const HttpError &e) {
        throw AppError(QStringLiteral("Login failed: ") + loginFailureText(e));
    }
    if (response.status != 200)
        throw AppError(QStringLiteral("Login failed: %1").arg(response.status));
    if (session != m_session)
        co_return;
    co_await endOfflineSession(authTokenFromJson(response.body, m_clock()), password);
}

QCoro::Task<void> AuthService::endOfflineSession(AuthToken token, QString password)
{
    const User offlineUser = *m_user;
    m_token = token;
    m_storage.saveTokenData(toText(toJson(token)));
    co_await fetchCurrentUser();
    if (!m_user || m_user->id != offlineUser.id) {
        // Another user's token: it must not upload what this cashier sold.
        blog(QStringLiteral("AuthService: The re-login answered for another user; the session stays offline."));
        m_token.reset();
        m_user = offlineUser;
        m_storage.deleteTokenData();
        co_return;
    }
    m_offlineSession = false;
    m_needsOnlineLogin = false;
    try {
        co_await m_business.fetchBusinessDetails();
    } catch (...) {
        blog(QStringLiteral("AuthService: Failed to fetch the business after the re-login: ") + currentErrorText());
    }
    m_uploadHold.reset();
    m_storage.deleteOfflineSessionUser();
    if (m_offlineLogins && !password.isEmpty())
        co_await m_offlineLogins->remember(offlineUser.username, *m_user, password);
    blog(QStringLiteral("AuthService: %1 logged in online again").arg(offlineUser.username));
    emit changed();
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
    startDetached(runSharedRefresh(promise), QStringLiteral("AuthService: token refresh")); // runs on
    return result;
}

QCoro::Task<bool> AuthService::renewRefusedToken(QString refused)
{
    // An offline session holds no login the server knows: nothing to renew, and no reason to
    // end the session (it logs in online again on its own terms).
    if (!m_token || m_offlineSession)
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

std::optional<QString> AuthService::interruptedOfflineSession() const
{
    if (m_isAuthenticated)
        return std::nullopt;
    try {
        return m_storage.getOfflineSessionUser();
    } catch (...) {
        return std::nullopt; // a value of the wrong kind is as good as none
    }
}

std::optional<qint64> AuthService::sessionUserId() const
{
    if (!m_isAuthenticated || !m_user)
        return std::nullopt;
    return m_user->id;
}

std::optional<qint64> AuthService::onlineUserId() const
{
    if (!m_isAuthenticated || m_offlineSession || !m_token || !m_user)
        return std::nullopt;
    return m_user->id;
}

RecordOwners AuthService::recordOwners() const
{
    const QPointer<const AuthService> self(this);
    return RecordOwners{
        .current = [self] { return self ? self->sessionUserId() : std::nullopt; },
        .uploading = [self] { return self ? self->onlineUserId() : std::nullopt; },
    };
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
    // The refresh token stays usable on the server: kept, it logs this user in online again
    // after a later offline login without asking for the password.
    if (m_offlineLogins && m_token && m_token->refreshToken && m_user && !m_offlineSession)
        startDetached(m_offlineLogins->keepRefreshToken(m_user->username, *m_token->refreshToken),
                      QStringLiteral("AuthService: keeping the refresh token")); // runs on
    ++m_session;
    m_refresh.reset();
    m_token.reset();
    m_user.reset();
    m_isAuthenticated = false;
    m_offlineSession = false;
    m_needsOnlineLogin = false;
    m_keptLocalData = false;
    m_uploadHold.reset();
    // Every step is tried: a logout must always end the login in memory. The business details
    // stay, like the catalogue: they belong to the business, not to the cashier.
    try {
        m_storage.deleteLoginToken();
        m_storage.deleteUserData();
        m_storage.deleteOfflineSessionUser();
    } catch (...) {
        blog(QStringLiteral("AuthService: Failed to remove the stored login: ") + currentErrorText());
    }
    emit changed();
}
