/*
 * Plain id and name; the defaults match businessLocationFromJson's fallbacks.
 */
#pragma once

#include <QString>

struct BusinessLocation
{
    qint64 id = 1;
    QString name = QStringLiteral("Default Location");

    bool operator==(const BusinessLocation &) const = default;
};
