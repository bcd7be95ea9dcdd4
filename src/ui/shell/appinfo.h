#pragma once

#include "app/appidentity.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the screens say about the program itself: its version as built, so the login and
// About texts follow an upgrade.
class AppInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    using QObject::QObject;
    static QString version() { return AppIdentity::version(); }
};
