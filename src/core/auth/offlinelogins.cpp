/*
 * Keeps what a cashier needs to log in while the server is out of reach, and checks an offline
 * password against it. An online login goes through remember(), which makes a verifier, stores it
 * and writes the user's entry; verify() later reads both, applies the lock and the age limit and
 * returns the stored user. Entries live as one JSON object in the settings store, keyed by the
 * normalised name, and load() and save() read and rewrite it whole. Refresh tokens take a separate
 * path, through the secret store alone.
 */
#include "auth/offlinelogins.h"

#include "auth/authjson.h"
#include "common/apperror.h"
#include "common/log.h"
#include "settings/secretstore.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"

using namespace JsonRead;

namespace {

// The key of a name: a cashier types their name in any case.
QString keyOf(const QString &name)
{
    // "  Anna " and "ANNA" both become "anna". Settings entries, secret keys and strike counts all
    // hang on this form, so changing it would leave the stored ones unfound.
    return name.trimmed().toCaseFolded();
}

std::optional<QDateTime> timeOf(const Json &object, std::string_view name)
{
    const std::optional<qint64> ms = optionalInt(object, name);
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms);
}

} // namespace

// The store, the secrets and the settings are held by reference and must outlive this object.
OfflineLogins::OfflineLogins(SettingsStore &store, SecretStore &secrets, const SettingsService &settings, Clock clock,
                             VerifierCost cost)
    : m_store(store), m_secrets(secrets), m_settings(settings), m_clock(std::move(clock)), m_cost(cost)
{
}

// The prefix keeps a user's verifier apart from their refresh token in the same secret store; "
// Anna " gives "offline_verifier/anna".
QString OfflineLogins::verifierKey(const QString &name)
{
    return QStringLiteral("offline_verifier/") + keyOf(name);
}

QString OfflineLogins::refreshTokenKey(const QString &name)
{
    return QStringLiteral("refresh_token/") + keyOf(name);
}

QString OfflineLogins::wrongCredentialsMessage()
{
    return QStringLiteral("Login failed: the server cannot be reached, and this user name and password do not match an "
                          "offline login kept on this terminal.");
}

QHash<QString, OfflineLogins::Entry> OfflineLogins::load() const
{
    QHash<QString, Entry> out;
    std::optional<QString> text;
    try {
        // A failed read counts as no kept logins, so verify() then treats each name as unknown.
        text = m_store.text(settingsKey());
    } catch (...) {
        blog(QStringLiteral("OfflineLogins: The kept offline logins are unreadable: ") + currentErrorText());
        return out;
    }
    if (!text)
        return out;
    try {
        const Json all = parseText(*text);
        if (!all.is_object())
            return out;
        for (auto it = all.begin(); it != all.end(); ++it) {
            const Json &o = it.value();
            if (!o.is_object())
                continue;
            Entry e;
            e.name = requiredText(o, "name");
            e.user = userFromJson(asObject(*member(o, "user"), "user"));
            // Without a stored time the date stays invalid, and verify() refuses such an entry as
            // expired.
            e.onlineAt = timeOf(o, "online_at").value_or(QDateTime());
            e.failures = int(optionalInt(o, "failures").value_or(0));
            e.lockedUntil = timeOf(o, "locked_until");
            // Where the verifier lives is not stored as a flag: its presence in the entry tells.
            e.verifierInFile = member(o, "verifier") != nullptr;
            out.insert(qtext(it.key()), e);
        }
    } catch (...) {
        blog(QStringLiteral("OfflineLogins: The kept offline logins are unreadable: ") + currentErrorText());
    }
    return out;
}

// Replaces the whole stored object, so callers must pass the full map from load(); a name missing
// from it is dropped.
void OfflineLogins::save(const QHash<QString, Entry> &entries)
{
    // The verifiers kept in the file are carried over from what is stored.
    Json old = Json::object();
    if (const std::optional<QString> text = m_store.text(settingsKey())) {
        try {
            old = parseText(*text);
        } catch (...) {
        }
    }
    Json all = Json::object();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const Entry &e = it.value();
        Json o = Json::object();
        o["name"] = utf8(e.name);
        o["user"] = toJson(e.user);
        o["online_at"] = e.onlineAt.toMSecsSinceEpoch();
        o["failures"] = e.failures;
        if (e.lockedUntil)
            o["locked_until"] = e.lockedUntil->toMSecsSinceEpoch();
        const std::string key = utf8(it.key());
        // Entry carries only the flag, not the verifier text, so a rewrite that merely changes a
        // strike count has to copy the text across or the user could no longer log in offline.
        if (e.verifierInFile && old.is_object() && old.contains(key) && old[key].is_object() && old[key].contains("verifier"))
            o["verifier"] = old[key]["verifier"];
        all[key] = std::move(o);
    }
    m_store.setText(settingsKey(), toText(all));
}

QCoro::Task<void> OfflineLogins::remember(QString name, User user, QString password)
{
    try {
        const QString key = keyOf(name);
        const QString verifier = co_await PasswordVerifier::make(password, m_cost);
        bool inFile = false;
        try {
            co_await m_secrets.writeSecret(verifierKey(name), verifier);
        } catch (...) {
            // No secret store on this machine: the owner-only settings file keeps it. A
            // verifier is not the password; without it nobody could log in offline here.
            blog(QStringLiteral("OfflineLogins: No secret store; the offline login of %1 is kept in the settings file: ")
                     .arg(name.trimmed())
                 + currentErrorText());
            inFile = true;
        }
        // Loaded only after the awaits above: other logins may have been saved while this one was
        // suspended. From here to the last write nothing suspends.
        QHash<QString, Entry> entries = load();
        Entry entry;
        entry.name = name.trimmed();
        entry.user = std::move(user);
        entry.onlineAt = m_clock();
        entry.verifierInFile = inFile;
        // Replaces an earlier entry of the same name, so an online login also clears its strikes
        // and lock.
        entries.insert(key, entry);
        save(entries);
        if (inFile) {
            // Must follow save(), which rebuilds the entry and can at most carry over the previous
            // verifier; this puts the new one in its place.
            Json all = parseText(*m_store.text(settingsKey()));
            all[utf8(key)]["verifier"] = utf8(verifier);
            m_store.setText(settingsKey(), toText(all));
        } else if (m_store.text(settingsKey())) {
            // An older one kept in the file while the store was away must not linger.
            Json all = parseText(*m_store.text(settingsKey()));
            if (all[utf8(key)].contains("verifier")) {
                all[utf8(key)].erase("verifier");
                m_store.setText(settingsKey(), toText(all));
            }
        }
        // The name now has an entry, and verify() counts its strikes there.
        m_strangers.remove(key);
    } catch (...) {
        blog(QStringLiteral("OfflineLogins: Failed to keep the offline login of %1: ").arg(name.trimmed()) + currentErrorText());
    }
}

void OfflineLogins::failed(Strikes &strikes)
{
    // With a limit of 5, the fifth miss at 10:00:00 sets the lock to 10:05:00 and the count back
    // to 0, so five new tries are open once the lock ends.
    if (++strikes.failures >= kMaxFailures) {
        strikes.failures = 0;
        strikes.lockedUntil = m_clock().addSecs(kLockSeconds);
    }
}

QCoro::Task<User> OfflineLogins::verify(QString name, QString password)
{
    const QString key = keyOf(name);
    const QDateTime now = m_clock();
    QHash<QString, Entry> entries = load();
    const bool known = entries.contains(key);
    Strikes strikes = known ? Strikes{entries[key].failures, entries[key].lockedUntil} : m_strangers.value(key);
    // Tested before any password work, so a try during the lock neither counts nor prolongs it. At
    // the exact end time the name is open again.
    if (strikes.lockedUntil && now < *strikes.lockedUntil)
        throw AppError(QStringLiteral("Login failed: too many wrong tries; offline login for this user is locked until %1.")
                           .arg(strikes.lockedUntil->toString(QStringLiteral("HH:mm:ss"))));
    strikes.lockedUntil.reset();

    bool match = false;
    if (known) {
        std::optional<QString> verifier;
        if (entries[key].verifierInFile) {
            const Json all = parseText(m_store.text(settingsKey()).value_or(QStringLiteral("{}")));
            const Json *kept = member(all, utf8(key));
            if (kept && kept->is_object())
                verifier = optionalText(*kept, "verifier");
        } else {
            try {
                verifier = co_await m_secrets.readSecret(verifierKey(name));
            } catch (...) {
                // Thrown before the strike is counted: an unreadable store is not a wrong
                // password.
                throw AppError(QStringLiteral("Login failed: the server cannot be reached, and the secret store that "
                                              "keeps the offline logins cannot be read: ")
                               + currentErrorText());
            }
        }
        // A known name whose verifier is gone stays unmatched and is handled like a wrong
        // password.
        if (verifier) {
            const bool checked = co_await PasswordVerifier::check(*verifier, password);
            match = checked;
        }
    } else {
        // An unknown name has nothing to compare with, yet still goes through PasswordVerifier, at
        // the cost used for new verifiers.
        co_await PasswordVerifier::spend(password, m_cost);
    }

    if (!match) {
        failed(strikes);
        if (known) {
            entries = load(); // another try may have been counted meanwhile
            if (entries.contains(key)) {
                entries[key].failures = strikes.failures;
                entries[key].lockedUntil = strikes.lockedUntil;
                save(entries);
            }
        } else {
            m_strangers.insert(key, strikes);
        }
        throw AppError(wrongCredentialsMessage());
    }

    Entry entry = entries[key];
    // Strikes are cleared by the right password even if the login then proves expired.
    if (entry.failures != 0 || entry.lockedUntil) {
        entries[key].failures = 0;
        entries[key].lockedUntil.reset();
        save(entries);
    }
    // Comes after the password check, so only someone who knew the password learns that the login
    // has expired. With 7 days, an online login on 1 March at 10:00 holds up to and including 8
    // March at 10:00.
    if (!entry.onlineAt.isValid() || now > validUntil(entry))
        throw AppError(QStringLiteral("Login failed: the server cannot be reached, and the offline login of this user "
                                      "has expired: the last online login was more than %1 days ago.")
                           .arg(m_settings.offlineLoginDays()));
    co_return entry.user;
}

QList<OfflineLogins::Entry> OfflineLogins::entries() const
{
    QList<Entry> out = load().values();
    std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.onlineAt > b.onlineAt; });
    return out;
}

QDateTime OfflineLogins::validUntil(const Entry &entry) const
{
    // Computed from the current setting on each call, so a changed number of days applies at once
    // to logins already kept.
    return entry.onlineAt.addDays(m_settings.offlineLoginDays());
}

QCoro::Task<void> OfflineLogins::keepRefreshToken(QString name, QString refreshToken)
{
    try {
        co_await m_secrets.writeSecret(refreshTokenKey(name), refreshToken);
    } catch (...) {
        // Never in a file: without it the cashier types the password at the re-login.
        blog(QStringLiteral("OfflineLogins: The refresh token of %1 is not kept: ").arg(name.trimmed()) + currentErrorText());
    }
}

QCoro::Task<std::optional<QString>> OfflineLogins::takeRefreshToken(QString name)
{
    std::optional<QString> token;
    try {
        // If the read works but the delete fails, the token is already held and is still returned.
        token = co_await m_secrets.readSecret(refreshTokenKey(name));
        if (token)
            co_await m_secrets.deleteSecret(refreshTokenKey(name));
    } catch (...) {
        blog(QStringLiteral("OfflineLogins: The refresh token of %1 cannot be read: ").arg(name.trimmed()) + currentErrorText());
    }
    co_return token;
}
