#pragma once

#include "auth/authtoken.h"
#include "auth/user.h"
#include "common/clock.h"
#include "net/jsonfields.h"

#include <QCoro/QCoroTask>
#include <QFuture>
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
    AuthService(ApiClient &api, StorageService &storage, SettingsService &settings, BusinessService &business,
                LocalDataPurge &purge, Clock clock = systemClock(), QObject *parent = nullptr);
    ~AuthService() override;

    bool isAuthenticated() const { return m_isAuthenticated; }
    const std::optional<User> &user() const { return m_user; }
    const std::optional<AuthToken> &token() const { return m_token; }

    // Restores a stored login; with one, asks the server for the user and the business.
    // A broken stored login is logged and ends in a logout. Never fails.
    QCoro::Task<void> init();
    // Password grant. Fails with "Login failed: ..." (or, for an error answer that is not a
    // JSON object, an error naming that mismatch).
    QCoro::Task<void> login(QString username, QString password);
    // Reloads the user; failures are logged, never raised.
    QCoro::Task<void> fetchCurrentUser();
    // The access token to send, refreshed first when it is about to expire; none without a
    // login or when the refresh failed (which logs out). Requests that find the token expired
    // at the same time share one refresh.
    QCoro::Task<std::optional<QString>> getValidAccessToken();
    bool hasPermission(const QString &permission) const;
    // Ends the login and purges the local data tied to it (unsynced sales are kept aside).
    void logout();

signals:
    void changed();

private:
    QCoro::Task<void> _refreshToken();
    QCoro::Task<void> runSharedRefresh(std::shared_ptr<QPromise<std::optional<QString>>> promise);
    void addClientCredentials(Json &body) const;

    ApiClient &m_api;
    StorageService &m_storage;
    SettingsService &m_settings;
    BusinessService &m_business;
    LocalDataPurge &m_purge;
    Clock m_clock;
    std::optional<AuthToken> m_token;
    std::optional<User> m_user;
    bool m_isAuthenticated = false;
    std::optional<QFuture<std::optional<QString>>> m_refresh; // the refresh in flight, if any
    quint64 m_session = 0; // bumped by logout so a late refresh cannot log back in
};
