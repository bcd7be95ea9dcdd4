import QtQuick
import Brimtel

// The main window's root, loaded as qrc:/Brimtel/Main.qml by the program.
BrimtelDesktopApp {
}
