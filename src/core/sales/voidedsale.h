#pragma once

#include "store/recordfields.h"

#include <QDateTime>
#include <QString>
#include <optional>

// An unsent sale the cashier voided. The sale itself is deleted (the server never hears of it);
// this note of it is kept (voided_sales_box, keyed by the sale's localId) so the shift's
// reports can count the voids and their amounts.
struct VoidedSale
{
    QString saleLocalId;
    std::optional<QString> invoiceNo;
    double amount = 0; // the sale's total
    QDateTime voidedAt;
    std::optional<QString> registerId; // the shift open when it was voided
    std::optional<qint64> userId;      // who voided it

    bool operator==(const VoidedSale &) const = default;
};

template <>
struct StoredRecord<VoidedSale>
{
    static constexpr quint8 typeId = 23;
    static constexpr const char *name = "VoidedSale";
    static constexpr auto fields = std::tuple{
        field(0, &VoidedSale::saleLocalId, FieldFlag::Required),
        field(1, &VoidedSale::invoiceNo),
        field(2, &VoidedSale::amount, FieldFlag::Required),
        field(3, &VoidedSale::voidedAt, FieldFlag::Required),
        field(4, &VoidedSale::registerId),
        field(5, &VoidedSale::userId),
    };
};
