#pragma once

#include "sales/saleitem.h"
#include "store/recordfields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A return the server accepted, kept on the terminal (sale_returns_box, keyed by localId): what
// went back, what was refunded and how. The return dialog, the expected cash, the sale's details
// and the shift reports read it.
struct SaleReturn
{
    QString localId;                     // this return's own id (a UUID)
    QString saleLocalId;                 // the returned sale's localId; empty for a sale found by invoice
    std::optional<qint64> saleServerId;  // the returned sale's server transaction id
    std::optional<QString> saleInvoiceNo;
    std::optional<qint64> serverId;      // the return's transaction id on the server
    std::optional<QString> invoiceNo;    // the credit note number the server gave
    QList<SaleItem> lines;               // per returned line: the quantity returned and its amount
    double refundAmount = 0;             // rounded to the currency's minor unit
    QString refundMethod = QStringLiteral("cash"); // a payment method, as SalePayment names them
    QDateTime transactionDate;
    std::optional<QString> registerId;   // the shift open when it was made
    std::optional<qint64> userId;        // who made it
    std::optional<qint64> contactId;     // the sale's customer

    bool isCash() const { return refundMethod.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0; }

    bool operator==(const SaleReturn &) const = default;
};

template <>
struct StoredRecord<SaleReturn>
{
    static constexpr quint8 typeId = 22;
    static constexpr const char *name = "SaleReturn";
    static constexpr auto fields = std::tuple{
        field(0, &SaleReturn::localId, FieldFlag::Required),
        field(1, &SaleReturn::saleLocalId),
        field(2, &SaleReturn::saleServerId),
        field(3, &SaleReturn::saleInvoiceNo),
        field(4, &SaleReturn::serverId),
        field(5, &SaleReturn::invoiceNo),
        field(6, &SaleReturn::lines, FieldFlag::Required),
        field(7, &SaleReturn::refundAmount, FieldFlag::Required),
        field(8, &SaleReturn::refundMethod),
        field(9, &SaleReturn::transactionDate, FieldFlag::Required),
        field(10, &SaleReturn::registerId),
        field(11, &SaleReturn::userId),
        field(12, &SaleReturn::contactId),
    };
};
