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
};
