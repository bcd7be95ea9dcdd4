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
    double finalTotal = 0;
    std::optional<QString> additionalNotes;
    QDateTime transactionDate;
    std::optional<qint64> taxId;
    double taxAmount = 0;
    QList<SalePayment> payments;
    bool isSynced = false;
    std::optional<QString> paymentMethod;

    bool operator==(const Expense &) const = default;
};

template <>
struct StoredRecord<Expense>
{
    static constexpr quint8 typeId = 21;
    static constexpr const char *name = "Expense";
};
