#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class SettingsStore;
class SecretStore;

// The login data that survives a restart: token, user, business details and locations as
// JSON text, and the remember-me choice. The remembered password lives only in the secret
// store; when that cannot be reached it is simply not remembered.
class StorageService
{
public:
    StorageService(SettingsStore &store, SecretStore &secrets);

    void saveTokenData(const QString &json);
    std::optional<QString> getTokenData() const;
    void deleteTokenData(); // also removes the stored business details
    void deleteLoginToken(); // the token alone: the business details stay for the next login

    void saveUserData(const QString &json);
    std::optional<QString> getUserData() const;
    void deleteUserData();

    // The name of the cashier whose offline session is running (no token is held for it), so
    // that a restart can ask them for their password again. Nothing secret.
    void saveOfflineSessionUser(const QString &username);
    std::optional<QString> getOfflineSessionUser() const;
    void deleteOfflineSessionUser();

    void saveBusinessData(const QString &json);
    std::optional<QString> getBusinessData() const;

    void saveLocationsData(const QString &json);
    std::optional<QString> getLocationsData() const;

    // False when the password could not be kept (no secret store): the name and flag are.
    QCoro::Task<bool> saveRememberMe(bool enabled, QString username, QString password);
    bool getRememberMeEnabled() const;
    std::optional<QString> getRememberedUsername() const;
    QCoro::Task<std::optional<QString>> getRememberedPassword();

    static QString secretKey() { return QStringLiteral("remembered_password"); }

private:
    SettingsStore &m_store;
    SecretStore &m_secrets;
};
