#include "appidentity.h"

#include <QCoreApplication>

// BRIMTEL_VERSION and BRIMTEL_DESKTOP_ID come from the build (the project's version).

namespace AppIdentity {

QString applicationName() { return QStringLiteral("brimtel-pos"); }
QString organizationName() { return QStringLiteral("Brimtel"); }
QString version() { return QStringLiteral(BRIMTEL_VERSION); }
QString desktopId() { return QStringLiteral(BRIMTEL_DESKTOP_ID); }

void apply()
{
    QCoreApplication::setApplicationName(applicationName());
    QCoreApplication::setOrganizationName(organizationName());
    QCoreApplication::setApplicationVersion(version());
}

} // namespace AppIdentity
