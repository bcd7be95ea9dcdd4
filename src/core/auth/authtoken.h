#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

struct AuthToken
{
    QString accessToken;
    QString tokenType;
    qint64 expiresIn = 0; // seconds of validity from issue
    std::optional<QString> refreshToken;
    QDateTime obtainedAt = QDateTime::currentDateTime();

    // Counts as expired 30 seconds before the server would refuse it.
    bool isExpired(const QDateTime &now = QDateTime::currentDateTime()) const
    {
        return now > obtainedAt.addSecs(expiresIn - 30);
    }

    bool operator==(const AuthToken &) const = default;
};
