/*
 * Converts date-times to epoch milliseconds with a UTC flag, and back.
 */
#include "store/value.h"

#include <QTimeZone>

StoredDateTime toStored(const QDateTime &dt)
{
    // A time in a zone other than UTC keeps its instant but returns as local time.
    return StoredDateTime{dt.toMSecsSinceEpoch(), dt.timeSpec() == Qt::UTC};
}

QDateTime fromStored(const StoredDateTime &dt)
{
    return dt.isUtc ? QDateTime::fromMSecsSinceEpoch(dt.msSinceEpoch, QTimeZone::utc())
                    : QDateTime::fromMSecsSinceEpoch(dt.msSinceEpoch);
}
