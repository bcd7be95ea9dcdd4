/*
 * Carries one payment account as plain values; an absent optional text differs from an empty one.
 */
#pragma once

#include <QString>
#include <optional>

struct PaymentAccount
{
    qint64 id = 0;
    QString name;
    std::optional<QString> accountNumber;
    std::optional<QString> accountType;
    std::optional<QString> balance; // as received

    bool operator==(const PaymentAccount &) const = default;
};
