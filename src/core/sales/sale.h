#pragma once

#include "sales/saleitem.h"
#include "sales/salepayment.h"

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
