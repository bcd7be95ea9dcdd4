#pragma once

#include "auth/passwordverifier.h"
#include "auth/user.h"
#include "common/clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class SecretStore;
class SettingsService;
class SettingsStore;

// The cashiers who may log in while the server cannot be reached. Each successful online login
// keeps, per user, a verifier of the password (PasswordVerifier), the user's record with its
// permissions and the time. The verifier lives in the secret store, or, where there is none, in
// the owner-only settings file; the rest (nothing secret) in the settings file, so the operator
// tool can list who may log in offline without reading a secret.
//
// Five wrong tries lock a name out for five minutes. Names without a verifier are counted the
// same way and answered with the same message, so the answers tell nothing about who is known.
class OfflineLogins
{
public:
    static constexpr int kMaxFailures = 5;
    static constexpr qint64 kLockSeconds = 5 * 60;

    struct Entry
    {
        QString name; // as typed at the online login
        User user;
        QDateTime onlineAt; // the last online login
        int failures = 0;
        std::optional<QDateTime> lockedUntil;
        bool verifierInFile = false;
    };

    OfflineLogins(SettingsStore &store, SecretStore &secrets, const SettingsService &settings, Clock clock = systemClock(),
                  VerifierCost cost = VerifierCost::standard());

    // After an online login: a new verifier and the user's record. Failures are logged.
    QCoro::Task<void> remember(QString name, User user, QString password);
    // The user whose kept password this is, for an offline login. Fails with a text that
    // begins "Login failed: " (wrong or unknown, locked, expired).
    QCoro::Task<User> verify(QString name, QString password);

    // Every kept login, the most recent online login first.
    QList<Entry> entries() const;
    // Until when this entry admits an offline login.
    QDateTime validUntil(const Entry &entry) const;

    // The refresh token of a user whose session ends, for the online re-login after an offline
    // one. Failures are logged.
    QCoro::Task<void> keepRefreshToken(QString name, QString refreshToken);
    // The kept refresh token, removed as it is handed out; none when absent or unreadable.
    QCoro::Task<std::optional<QString>> takeRefreshToken(QString name);

    static QString wrongCredentialsMessage();

    static QString settingsKey() { return QStringLiteral("offline_logins"); }
    static QString verifierKey(const QString &name);
    static QString refreshTokenKey(const QString &name);

private:
    struct Strikes
    {
        int failures = 0;
        std::optional<QDateTime> lockedUntil;
    };

    QHash<QString, Entry> load() const;
    void save(const QHash<QString, Entry> &entries);
    void failed(Strikes &strikes);

    SettingsStore &m_store;
    SecretStore &m_secrets;
    const SettingsService &m_settings;
    Clock m_clock;
    VerifierCost m_cost;
    QHash<QString, Strikes> m_strangers; // names without a verifier, this run only
};
