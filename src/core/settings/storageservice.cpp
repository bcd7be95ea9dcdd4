/*
 * Maps the login data onto fixed keys of the settings store and keeps the remembered password
 * apart, in the secret store. The accessors for token, user, business, locations and offline
 * session pass text straight through: the JSON is not parsed here. Only the remember-me methods
 * involve both stores; those that need the secret store are coroutines and turn its exceptions
 * into a log line and a plain result.
 */
#include "settings/storageservice.h"

#include "common/apperror.h"
#include "common/log.h"
#include "settings/secretstore.h"
#include "settings/settingsstore.h"

namespace {
// These strings are the names under which existing data is stored, so changing one leaves the old
// value behind, unread.
const QString kToken = QStringLiteral("auth_token_data");
const QString kUser = QStringLiteral("auth_user_data");
const QString kBusiness = QStringLiteral("business_details_data");
const QString kLocations = QStringLiteral("business_locations_data");
const QString kRememberMe = QStringLiteral("remember_me_enabled");
const QString kRememberedUser = QStringLiteral("remembered_username");
const QString kOfflineSessionUser = QStringLiteral("offline_session_user");
}

StorageService::StorageService(SettingsStore &store, SecretStore &secrets) : m_store(store), m_secrets(secrets) {}

void StorageService::saveTokenData(const QString &json)
{
    m_store.setText(kToken, json);
}

std::optional<QString> StorageService::getTokenData() const
{
    return m_store.text(kToken);
}

// The user data, the locations and the offline session name stay; the user and the session name
// have delete calls of their own.
void StorageService::deleteTokenData()
{
    m_store.remove(kToken);
    m_store.remove(kBusiness);
}

void StorageService::deleteLoginToken()
{
    m_store.remove(kToken);
}

void StorageService::saveUserData(const QString &json)
{
    m_store.setText(kUser, json);
}

std::optional<QString> StorageService::getUserData() const
{
    return m_store.text(kUser);
}

void StorageService::deleteUserData()
{
    m_store.remove(kUser);
}

void StorageService::saveOfflineSessionUser(const QString &username)
{
    m_store.setText(kOfflineSessionUser, username);
}

std::optional<QString> StorageService::getOfflineSessionUser() const
{
    return m_store.text(kOfflineSessionUser);
}

void StorageService::deleteOfflineSessionUser()
{
    m_store.remove(kOfflineSessionUser);
}

void StorageService::saveBusinessData(const QString &json)
{
    m_store.setText(kBusiness, json);
}

std::optional<QString> StorageService::getBusinessData() const
{
    return m_store.text(kBusiness);
}

void StorageService::saveLocationsData(const QString &json)
{
    m_store.setText(kLocations, json);
}

std::optional<QString> StorageService::getLocationsData() const
{
    return m_store.text(kLocations);
}

// The strings are taken by value because the coroutine can suspend at the secret store, when a
// caller's temporary behind a reference could already be gone.
QCoro::Task<bool> StorageService::saveRememberMe(bool enabled, QString username, QString password)
{
    // Flag and name are stored before the first suspension, so they hold whatever the secret store
    // does.
    m_store.setFlag(kRememberMe, enabled);
    bool kept = true;
    if (enabled) {
        m_store.setText(kRememberedUser, username);
        try {
            co_await m_secrets.writeSecret(secretKey(), password);
        } catch (const std::exception &e) {
            // Never fall back to the settings file: the password is just not remembered.
            blog(QStringLiteral("StorageService: Secure storage unavailable, the password is not remembered: %1").arg(errorText(e)));
            kept = false;
        }
    } else {
        m_store.remove(kRememberedUser);
        try {
            // A failure here leaves the result true: false is kept for a password that was to be
            // remembered and was not.
            co_await m_secrets.deleteSecret(secretKey());
        } catch (const std::exception &e) {
            blog(QStringLiteral("StorageService: Secure storage unavailable, could not remove the remembered password: %1").arg(errorText(e)));
        }
    }
    co_return kept;
}

bool StorageService::getRememberMeEnabled() const
{
    try {
        // A missing flag and one that cannot be read both count as not enabled.
        return m_store.flag(kRememberMe).value_or(false);
    } catch (const std::exception &) {
        return false;
    }
}

std::optional<QString> StorageService::getRememberedUsername() const
{
    return m_store.text(kRememberedUser);
}

QCoro::Task<std::optional<QString>> StorageService::getRememberedPassword()
{
    try {
        // The await has to stay inside the try, or a failure of the read would reach the caller
        // instead of the handler below.
        co_return co_await m_secrets.readSecret(secretKey());
    } catch (const std::exception &e) {
        blog(QStringLiteral("StorageService: Secure storage unavailable, no remembered password: %1").arg(errorText(e)));
        co_return std::nullopt;
    }
}
