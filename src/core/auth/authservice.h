#pragma once

#include "auth/authtoken.h"
#include "auth/recordowners.h"
#include "auth/user.h"
#include "common/clock.h"
#include "net/jsonfields.h"
#include "sales/salesinflight.h"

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
class OfflineLogins;
class SettingsService;
class StorageService;

// Holds the login: the OAuth token (password grant, refreshed shortly before it expires),
// the logged-in user and whether the terminal is authenticated. Emits changed() after each
// change of token, user or isAuthenticated.
class AuthService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY changed)
    Q_PROPERTY(bool isOfflineSession READ isOfflineSession NOTIFY changed)
    Q_PROPERTY(bool needsOnlineLogin READ needsOnlineLogin NOTIFY changed)
public:
    // How long start-up waits for the stored-login check before going on from stored data
    // (negative: for the whole check).
    static constexpr std::chrono::milliseconds kStartupWait{5000};

    AuthService(ApiClient &api, StorageService &storage, SettingsService &settings, BusinessService &business,
                LocalDataPurge &purge, Clock clock = systemClock(), std::chrono::milliseconds startupWait = kStartupWait,
                OfflineLogins *offlineLogins = nullptr, QObject *parent = nullptr);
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
    // JSON object, an error naming that mismatch). When the server cannot be reached, a cashier
    // whose password this terminal kept logs in offline (OfflineLogins). The local data is kept
    // for the same business; another business's is purged before anything is downloaded, and no
    // sale is uploaded until the business is known.
    QCoro::Task<void> login(QString username, QString password);
    // The last login kept the local data (same business, catalogue held): nothing to download.
    bool loginKeptLocalData() const { return m_keptLocalData; }

    // Logged in offline: no token; nothing is uploaded until the same user logs in online again.
    bool isOfflineSession() const { return m_offlineSession; }
    // An offline session whose user must type the password to log in online (no refresh token
    // of theirs worked).
    bool needsOnlineLogin() const { return m_needsOnlineLogin; }
    // Before a sync pass uploads anything: true outside an offline session; in one, logs its
    // user in online again with their kept refresh token first, and yields false when that
    // cannot be done (needsOnlineLogin then tells why). Never fails.
    QCoro::Task<bool> readyToUpload();
    // Logged out, and the terminal was stopped during this cashier's offline session: the login
    // screen offers their name, and their password logs them in again (offline while the server
    // cannot be reached). Nothing is restored without the password.
    std::optional<QString> interruptedOfflineSession() const;
    // The password prompt of an offline session. Fails with "Login failed: ...".
    QCoro::Task<void> loginOnlineAgain(QString password);
    OfflineLogins *offlineLogins() const { return m_offlineLogins; }
    // The logged-in user's id, online or offline; none while logged out.
    std::optional<qint64> sessionUserId() const;
    // The user whose online login the requests carry; none in an offline session or logged out.
    std::optional<qint64> onlineUserId() const;
    // The two above for the services that record and upload sales, shifts and expenses.
    RecordOwners recordOwners() const;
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
    // Ends the login at once. The local data belongs to the business and stays, as do the
    // business details; the user's refresh token is kept in the secret store for an online
    // re-login after a later offline login.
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
    QCoro::Task<void> loginOffline(QString username, QString password);
    QCoro::Task<void> passwordGrant(QString username, QString password);
    // An offline session's user got a token: the session is online from now on.
    QCoro::Task<void> endOfflineSession(AuthToken token, QString password);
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
    OfflineLogins *m_offlineLogins;
    bool m_keptLocalData = false;
    bool m_offlineSession = false;
    bool m_needsOnlineLogin = false;
    bool m_reloginRunning = false;
    // Held through an offline session, and through a login until its business is known.
    std::optional<SalesInFlight::Pause> m_uploadHold;
};
