#pragma once

// Qt Quick 6.4 tells assistive technology that every item is enabled, so a screen reader
// announced a greyed-out button as one that can be pressed. install() adds, in front of Qt's
// own, an accessibility factory whose interfaces are Qt's with the disabled state of an item
// that is not enabled (itself or through a parent), and announce its changes. Called once by
// each process that shows QML, before its first window; calling again does nothing.
namespace AccessibleState {
void install();
}
