#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct User
{
    qint64 id = 0;
    QString username;
    QString firstName;
    std::optional<QString> lastName;
    std::optional<QString> email;
    bool isAdmin = false;
    QStringList allPermissions;

    // How receipts and reports name the cashier: first and last name, else the user name.
    QString displayName() const
    {
        const QString name = (firstName + u' ' + lastName.value_or(QString())).trimmed();
        return name.isEmpty() ? username : name;
    }

    bool operator==(const User &) const = default;
};
