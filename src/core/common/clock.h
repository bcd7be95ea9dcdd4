#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <functional>

// Rules that depend on the time or on chance take these, so tests can fix them.
using Clock = std::function<QDateTime()>;
using UuidGenerator = std::function<QString()>;

inline Clock systemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}

// A random (version 4) UUID in its 36-character text form.
inline QString newUuidV4()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

inline UuidGenerator systemUuidGenerator()
{
    return [] { return newUuidV4(); };
}
