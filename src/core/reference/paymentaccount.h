/*
 * Describes a payment account and how it is stored: the struct holds the values, and the
 * StoredRecord specialisation maps its members to numbered fields.
 */
#pragma once

#include "store/recordfields.h"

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

template <>
struct StoredRecord<PaymentAccount>
{
    static constexpr quint8 typeId = 8;
    static constexpr const char *name = "PaymentAccount";
    // The names match the JSON keys that paymentAccountFromJson() reads, so a renamed key has to
    // change in both places.
    static constexpr auto fields = std::tuple{
        field(0, "id", &PaymentAccount::id, FieldFlag::Required),
        field(1, "name", &PaymentAccount::name, FieldFlag::Required),
        field(2, "account_number", &PaymentAccount::accountNumber),
        field(3, "account_type", &PaymentAccount::accountType),
        field(4, "balance", &PaymentAccount::balance),
    };
};
