/*
 * Plain data for one user; equality compares every field, so even reordered permissions make two
 * users differ.
 */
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

    bool operator==(const User &) const = default;
};
