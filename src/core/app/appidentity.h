#pragma once

#include <QString>

// The names the terminal and its operator tool share: they choose the settings file, the
// secret-store entries and the per-user folders both work on, so they must never differ.
namespace AppIdentity {

QString applicationName();
QString organizationName();
// The build's version, shown by --version of every program.
QString version();
// The name of the desktop entry, the metainfo and the icon.
QString desktopId();

// Sets both names and the version on the running application; call before anything reads a
// standard path.
void apply();

} // namespace AppIdentity
