import QtQuick
import QtQuick.Controls.Basic

// The root of the main window.
ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Brimtel Desktop POS"
    width: 1280
    height: 800
    visible: true
    color: AppTheme.background
    font.family: AppTheme.fontFamily

    Label {
        anchors.centerIn: parent
        text: "Brimtel Desktop POS"
        color: AppTheme.surfaceText
        font.pixelSize: 28
        font.bold: true
    }
}
