#pragma once

#include <QCoro/QCoroTask>
#include <QtGlobal>
#include <optional>

// What the business service asks of the local data when the business is confirmed or
// changes. Implemented by LocalDataPurge, which sits above the features whose data it empties.
class LocalDataOwner
{
public:
    virtual ~LocalDataOwner() = default;
    virtual QCoro::Task<void> purgeKeepingUnsyncedSales() = 0;
    virtual QCoro::Task<void> businessConfirmed(std::optional<qint64> businessId) = 0;
};
