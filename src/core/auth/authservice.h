#pragma once

#include "auth/authtoken.h"
#include "auth/user.h"
#include "common/clock.h"
#include "net/jsonfields.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <chrono>
#include <QPromise>
#include <QObject>
#include <memory>
#include <optional>

class ApiClient;
class BusinessService;
class LocalDataPurge;
class SettingsService;
class StorageService;

// Holds the login: the OAuth token (password grant, refreshed shortly before it expires),
// the logged-in user and whether the terminal is authenticated. Emits changed() after each
// change of token, user or isAuthenticated.
class AuthService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY changed)
public:
    // How long start-up waits for the stored-login check before going on from stored data
    // (negative: for the whole check).
    static constexpr std::chrono::milliseconds kStartupWait{5000};

    AuthService(ApiClient &api, StorageService &storage, SettingsService &settings, BusinessService &business,
                LocalDataPurge &purge, Clock clock = systemClock(), std::chrono::milliseconds startupWait = kStartupWait,
                QObject *parent = nullptr);
    ~AuthService() override;

    bool isAuthenticated() const { return m_isAuthenticated; }
    const std::optional<User> &user() const { return m_user; }
    const std::optional<AuthToken> &token() const { return m_token; }

    // Restores a stored login; with one, asks the server for the user and the business,
    // waiting for that check at most startupWait (it goes on afterwards). A broken stored login
    // is logged and ends in a logout. Never fails.
    QCoro::Task<void> init();
    // The stored-login check of init is still running.
    bool isCheckingStoredLogin() const { return m_checking; }
    // Password grant. Fails with "Login failed: ..." (or, for an error answer that is not a
    // JSON object, an error naming that mismatch).
    QCoro::Task<void> login(QString username, QString password);
    // Reloads the user; failures are logged, never raised.
    QCoro::Task<void> fetchCurrentUser();
    // The access token to send, refreshed first when it is about to expire; none without a
    // login or when the token endpoint refused the refresh (400 or 401, which logs out). A
    // refresh that failed otherwise (no answer, a time-out, a 5xx...) keeps the login and fails
    // with an HttpError of status 0, so the request that needed the token fails as if offline;
    // the next request tries again. Requests that find the token expired at the same time share
    // one refresh.
    QCoro::Task<std::optional<QString>> getValidAccessToken();
    // The server refused `refused` (401) though it had not expired: renews the login with the
    // same shared refresh, once per refused token; yields whether a new token is held. A refresh
    // the token endpoint refuses ends the login (unsynced sales are kept aside).
    QCoro::Task<bool> renewRefusedToken(QString refused);
    bool hasPermission(const QString &permission) const;
    // Ends the login at once and purges the local data tied to it (unsynced sales are kept
    // aside); the purge first lets the uploads under way end (LocalDataPurge).
    void logout();

signals:
    void changed();
    void storedLoginChecked();

private:
    // What a shared refresh ended with: the new access token, none after a refusal, or the
    // failure that left the login in place.
    struct RefreshOutcome
    {
        std::optional<QString> accessToken;
        std::optional<QString> failure;
    };

    QCoro::Task<void> _refreshToken();
    // The refresh in flight, or a new one.
    QFuture<RefreshOutcome> sharedRefresh();
    QCoro::Task<void> runSharedRefresh(std::shared_ptr<QPromise<RefreshOutcome>> promise);
    QCoro::Task<void> checkStoredLogin();
    QCoro::Task<void> purgeAfterLogout();
    void addClientCredentials(Json &body) const;

    ApiClient &m_api;
    StorageService &m_storage;
    SettingsService &m_settings;
    BusinessService &m_business;
    LocalDataPurge &m_purge;
    Clock m_clock;
    std::chrono::milliseconds m_startupWait;
    std::optional<AuthToken> m_token;
    std::optional<User> m_user;
    bool m_isAuthenticated = false;
    std::optional<QFuture<RefreshOutcome>> m_refresh; // the refresh in flight, if any
    quint64 m_session = 0; // bumped by logout so a late refresh cannot log back in
    bool m_checking = false;
};
