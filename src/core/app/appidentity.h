#pragma once

#include <QCoreApplication>
#include <QString>

// The names the terminal and its operator tool share: they choose the settings file, the
// secret-store entries and the per-user folders both work on, so they must never differ.
namespace AppIdentity {

inline QString applicationName() { return QStringLiteral("brimtel-pos"); }
inline QString organizationName() { return QStringLiteral("Brimtel"); }

// Sets both names on the running application; call before anything reads a standard path.
inline void apply()
{
    QCoreApplication::setApplicationName(applicationName());
    QCoreApplication::setOrganizationName(organizationName());
}

} // namespace AppIdentity
