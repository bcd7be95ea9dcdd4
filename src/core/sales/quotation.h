#pragma once

#include "sales/saleitem.h"
#include "store/recordfields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A priced offer; never sent to the server.
struct Quotation
{
    QString localId;
    QList<SaleItem> items;
    double finalTotal = 0;
    QDateTime transactionDate;
    std::optional<qint64> taxRateId;
    double taxAmount = 0;
    std::optional<QString> discountType;
    double discountAmount = 0;
    double shippingCharges = 0;
    std::optional<QString> shippingDetails;
    std::optional<qint64> contactId;
    std::optional<qint64> sellingPriceGroupId;
    std::optional<QString> quotationNote;
    std::optional<QDateTime> expiryDate;
    QString status = QStringLiteral("open");

    bool operator==(const Quotation &) const = default;
};

template <>
struct StoredRecord<Quotation>
{
    static constexpr quint8 typeId = 6;
    static constexpr const char *name = "Quotation";
};
