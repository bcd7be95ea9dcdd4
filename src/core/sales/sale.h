#pragma once

#include "sales/saleitem.h"
#include "sales/salepayment.h"
#include "store/recordfields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A completed sale, a draft, or a parked cart.
struct Sale
{
    QString localId;
    QList<SaleItem> products;
    double finalTotal = 0;
    QDateTime transactionDate;
    bool isSynced = false;
    std::optional<qint64> serverId;
    std::optional<qint64> taxRateId;
    double taxAmount = 0;
    std::optional<QString> discountType;
    double discountAmount = 0;
    double shippingCharges = 0;
    std::optional<QString> shippingDetails;
    std::optional<qint64> contactId;
    std::optional<qint64> sellingPriceGroupId;
    QList<SalePayment> payments;
    std::optional<qint64> typesOfServiceId;
    std::optional<qint64> resWaiterId;
    bool isKitchenOrder = false;
    QString status = QStringLiteral("final");
    QString paymentStatus = QStringLiteral("paid");
    std::optional<QString> invoiceNo;
    // Who rang the sale up (their name), kept on the terminal for reprints and the history;
    // never sent to the server.
    std::optional<QString> cashierName;
    // Held in memory only: a sale read back from its box has none.
    std::optional<qint64> commissionAgentId;
    // The cashier who made it (the server's user id): it goes up only under their login. None
    // on sales kept from before sales carried one.
    std::optional<qint64> userId;

    bool operator==(const Sale &) const = default;
};

template <>
struct StoredRecord<Sale>
{
    static constexpr quint8 typeId = 2;
    static constexpr const char *name = "Sale";
    static constexpr auto fields = std::tuple{
        field(0, &Sale::localId, FieldFlag::Required),
        field(1, &Sale::products, FieldFlag::Required),
        field(2, &Sale::finalTotal, FieldFlag::Required),
        field(3, &Sale::transactionDate, FieldFlag::Required),
        field(4, &Sale::isSynced, FieldFlag::Required),
        field(5, &Sale::serverId),
        field(6, &Sale::taxRateId),
        field(7, &Sale::taxAmount),
        field(8, &Sale::discountType),
        field(9, &Sale::discountAmount),
        field(10, &Sale::shippingCharges),
        field(11, &Sale::shippingDetails),
        field(12, &Sale::contactId),
        field(13, &Sale::sellingPriceGroupId),
        field(14, &Sale::payments),
        field(15, &Sale::typesOfServiceId),
        field(16, &Sale::resWaiterId),
        field(17, &Sale::isKitchenOrder),
        field(18, &Sale::status),
        field(19, &Sale::paymentStatus),
        field(20, &Sale::invoiceNo),
        // Written only when known, so sales kept from before keep their bytes.
        field(21, &Sale::userId, FieldFlag::WhenChanged),
        field(22, &Sale::cashierName, FieldFlag::WhenChanged),
    };
};
