#pragma once

#include "store/recordfields.h"

#include <QString>
#include <optional>

// One line of a sale, a suspended cart or a quotation.
struct SaleItem
{
    qint64 productId = 0;
    qint64 quantity = 0;
    double unitPrice = 0;
    double lineTotal = 0;
    QString productName;
    double taxAmount = 0;
    std::optional<qint64> taxId;
    std::optional<QString> discountType;
    double discountAmount = 0;
    std::optional<qint64> variationId;
    std::optional<qint64> transactionSellLineId;
    std::optional<QString> unitShortName;
    // What the server says has been returned of this line, when a lookup tells it. Held in
    // memory only: a line read back from its box has 0.
    qint64 quantityReturned = 0;

    // The line's identity in the cart and in stock updates.
    qint64 lineKey() const { return variationId.value_or(productId); }

    bool operator==(const SaleItem &) const = default;
};

template <>
struct StoredRecord<SaleItem>
{
    static constexpr quint8 typeId = 1;
    static constexpr const char *name = "SaleItem";
    static constexpr auto fields = std::tuple{
        field(0, &SaleItem::productId, FieldFlag::Required),
        field(1, &SaleItem::quantity, FieldFlag::Required),
        field(2, &SaleItem::unitPrice, FieldFlag::Required),
        field(3, &SaleItem::lineTotal, FieldFlag::Required),
        field(4, &SaleItem::productName, FieldFlag::Required),
        field(5, &SaleItem::taxAmount),
        field(6, &SaleItem::taxId),
        field(7, &SaleItem::discountType),
        field(8, &SaleItem::discountAmount),
        field(9, &SaleItem::variationId),
        field(10, &SaleItem::transactionSellLineId),
        field(11, &SaleItem::unitShortName),
    };
};
