/*
 * Describes one payment of a sale and the table through which it is stored and written as JSON.
 */
#pragma once

#include "store/recordfields.h"

#include <QString>
#include <optional>

struct SalePayment
{
    QString method; // "cash", "card", "bank_transfer", "cheque" or "other"
    // For cash this can be less than was handed over, because SaleRules::settledPayments takes the
    // change off it.
    double amount = 0;
    std::optional<QString> note;
    std::optional<QString> transactionNo;
    std::optional<qint64> accountId;

    bool operator==(const SalePayment &) const = default;
};

template <>
struct StoredRecord<SalePayment>
{
    static constexpr quint8 typeId = 5;
    static constexpr const char *name = "SalePayment";
    // The names double as the keys that salePaymentFromJson reads.
    static constexpr auto fields = std::tuple{
        field(0, "method", &SalePayment::method, FieldFlag::Required),
        field(1, "amount", &SalePayment::amount, FieldFlag::Required),
        field(2, "note", &SalePayment::note),
        field(3, "transaction_no", &SalePayment::transactionNo),
        field(4, "account_id", &SalePayment::accountId),
    };
};
