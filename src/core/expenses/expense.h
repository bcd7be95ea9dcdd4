/*
 * Defines an expense as it is held in memory and the table that describes its stored fields. The
 * table carries field numbers but no JSON names, since the JSON form of an expense is written by
 * hand in toJson. A member added to the struct therefore needs its own entry in the table, and its
 * own line in toJson if the server is to receive it.
 */
#pragma once

#include "sales/salepayment.h"
#include "store/recordfields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct Expense
{
    QString offlineId;
    std::optional<qint64> serverId;
    qint64 locationId = 0; // below 1 means not chosen
    std::optional<qint64> categoryId;
    std::optional<qint64> subCategoryId;
    std::optional<qint64> expenseFor;
    // Includes the tax: toJson subtracts taxAmount from it to get the total before tax.
    double finalTotal = 0;
    std::optional<QString> additionalNotes;
    QDateTime transactionDate;
    std::optional<qint64> taxId;
    double taxAmount = 0;
    QList<SalePayment> payments;
    bool isSynced = false;
    // Not written by toJson; uploadBody turns it into the payment entries of the upload.
    std::optional<QString> paymentMethod;
    // The cashier who paid it out: it goes up only under their login.
    std::optional<qint64> userId;

    bool operator==(const Expense &) const = default;
};

template <>
struct StoredRecord<Expense>
{
    static constexpr quint8 typeId = 21;
    static constexpr const char *name = "Expense";
    static constexpr auto fields = std::tuple{
        field(0, &Expense::offlineId, FieldFlag::Required),
        field(1, &Expense::serverId),
        field(2, &Expense::locationId, FieldFlag::Required),
        field(3, &Expense::categoryId),
        field(4, &Expense::subCategoryId),
        field(5, &Expense::expenseFor),
        field(6, &Expense::finalTotal, FieldFlag::Required),
        field(7, &Expense::additionalNotes),
        field(8, &Expense::transactionDate, FieldFlag::Required),
        field(9, &Expense::taxId),
        field(10, &Expense::taxAmount),
        field(11, &Expense::payments),
        field(12, &Expense::isSynced),
        field(13, &Expense::paymentMethod),
        // Written only when known, so expenses kept from before keep their bytes.
        field(14, &Expense::userId, FieldFlag::WhenChanged),
    };
};
