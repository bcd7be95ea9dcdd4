#pragma once

#include "auth/authservice.h"
#include "net/apiclient.h"

#include <QPointer>

// ApiClient is built before AuthService; its token provider asks through this holder, which
// yields no token until the AuthService is set. Must outlive the ApiClient.
class AuthTokenHolder
{
public:
    void set(AuthService *auth) { m_auth = auth; }

    TokenProvider provider()
    {
        return [this]() -> QCoro::Task<std::optional<QString>> {
            if (!m_auth)
                co_return std::nullopt;
            co_return co_await m_auth->getValidAccessToken();
        };
    }

private:
    QPointer<AuthService> m_auth;
};
