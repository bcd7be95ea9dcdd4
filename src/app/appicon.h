#pragma once

#include <QIcon>

// The program's icon from its resources: the SVG first (scalable, when Qt's SVG icon plugin is
// there), then every rendered PNG size, so a window gets a sharp picture at the usual sizes
// either way.
QIcon appIcon();
