#pragma once

#include <QString>

// One entry of a reference list (price groups, types of service, service staff, agents).
struct RefItem
{
    qint64 id = 0;
    QString name;

    bool operator==(const RefItem &) const = default;
};
