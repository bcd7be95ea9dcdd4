#pragma once

#include "support/scriptedserver.h"

#include <QHash>
#include <QSet>

// A small back office for login tests over real HTTP: OAuth password and refresh grants
// (refresh tokens are single-use, like the real server's), the logged-in user, business
// details and locations per business, and one protected list (/connector/api/tax) to make
// authenticated requests with. Faults are scripted through server().
class FakeBackOffice
{
public:
    static QString clientId() { return QStringLiteral("7"); }
    static QString clientSecret() { return QStringLiteral("k3Vb9qLm2Xw8Rt5Yp1Zs4Hd6Jf0Gc7Nn3Ee2Aa1B"); }

    struct Account
    {
        QString password;
        Json user;          // the user object, as /user/loggedin returns it inside "data"
        qint64 businessId;  // the business the user works for
    };

    FakeBackOffice();
    bool listen() { return m_server.listen(); }
    QString baseUrl() const { return m_server.baseUrl(); }
    ScriptedServer &server() { return m_server; }

    void addAccount(const QString &username, Account account) { m_accounts.insert(username, std::move(account)); }
    void moveUser(const QString &username, qint64 businessId) { m_accounts[username].businessId = businessId; }
    // Lifetime of the tokens issued from now on.
    void setExpiresIn(qint64 seconds) { m_expiresIn = seconds; }
    // Every refresh token issued so far stops working.
    void revokeRefreshTokens() { m_refreshTokens.clear(); }

    int passwordGrants() const { return m_passwordGrants; }
    int refreshGrants() const { return m_refreshGrants; }
    int protectedRequests() const { return m_protectedOk; }

    // A ready-made account set: "admin" (business 1), "cashier" (business 1, two
    // permissions), "other" (business 2).
    void addDefaultAccounts();

private:
    ScriptedServer::Reply token(const ScriptedServer::Request &request);
    ScriptedServer::Reply issue(const QString &username);
    std::optional<QString> userOf(const ScriptedServer::Request &request) const;
    Json businessAnswer(qint64 businessId) const;

    ScriptedServer m_server;
    QHash<QString, Account> m_accounts;
    QHash<QString, QString> m_accessTokens;  // token -> username
    QHash<QString, QString> m_refreshTokens; // token -> username
    qint64 m_expiresIn = 3600;
    int m_issued = 0;
    int m_passwordGrants = 0;
    int m_refreshGrants = 0;
    int m_protectedOk = 0;
};
