/*
 * Keeps issued tokens in two in-memory hashes keyed by the token text. issue fills both, userFor
 * reads the access side and spendRefreshToken removes an entry from the refresh side, after which
 * the caller needs issue for a new pair. Nothing links the two halves of a pair, so expiring or
 * spending one leaves the other as it was.
 */
#include "tokenstore.h"

#include <QRandomGenerator>

namespace sim {

namespace {

// 48 bytes give 64 characters in the URL-safe alphabet.
QString randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

TokenStore::Grant TokenStore::issue(qint64 userId, const QString &clientId, qint64 lifetimeSeconds)
{
    Grant grant{randomToken(48), randomToken(48), lifetimeSeconds};
    m_access.insert(grant.accessToken,
                    {userId, QDateTime::currentDateTimeUtc().addSecs(lifetimeSeconds)});
    m_refresh.insert(grant.refreshToken, {userId, clientId});
    return grant;
}

std::optional<qint64> TokenStore::userFor(const QString &accessToken) const
{
    const auto it = m_access.constFind(accessToken);
    if (it == m_access.cend() || QDateTime::currentDateTimeUtc() >= it->expiresAt)
        return std::nullopt;
    return it->userId;
}

std::optional<qint64> TokenStore::spendRefreshToken(const QString &refreshToken,
                                                    const QString &clientId)
{
    const auto it = m_refresh.find(refreshToken);
    // A wrong client leaves the token unspent, so its real owner can still use it.
    if (it == m_refresh.end() || it->clientId != clientId)
        return std::nullopt;
    // Copied first, because erase invalidates the iterator.
    const qint64 user = it->userId;
    m_refresh.erase(it);
    return user;
}

void TokenStore::expireAll()
{
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-1);
    for (Access &a : m_access)
        a.expiresAt = past;
}

void TokenStore::clear()
{
    m_access.clear();
    m_refresh.clear();
}

int TokenStore::activeCount() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int n = 0;
    for (const Access &a : m_access)
        n += now < a.expiresAt ? 1 : 0;
    return n;
}

} // namespace sim
