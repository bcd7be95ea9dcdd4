#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

namespace sim {

// Access and refresh tokens the simulator has issued. Access tokens expire after the configured
// lifetime; a refresh token is spent by its first use (rotation), as OAuth servers do.
class TokenStore
{
public:
    struct Grant
    {
        QString accessToken;
        QString refreshToken;
        qint64 expiresIn = 0;
    };

    Grant issue(qint64 userId, const QString &clientId, qint64 lifetimeSeconds);
    // The user of a valid, unexpired access token.
    std::optional<qint64> userFor(const QString &accessToken) const;
    // Spends a refresh token issued to that client; none when unknown, spent or another client's.
    std::optional<qint64> spendRefreshToken(const QString &refreshToken, const QString &clientId);

    // Every access token issued so far now counts as expired (refresh tokens stay valid).
    void expireAll();
    void clear();
    int activeCount() const;

private:
    struct Access
    {
        qint64 userId;
        QDateTime expiresAt;
    };
    struct Refresh
    {
        qint64 userId;
        QString clientId;
    };
    QHash<QString, Access> m_access;
    QHash<QString, Refresh> m_refresh;
};

} // namespace sim
