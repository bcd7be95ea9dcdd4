import QtQuick
import Brimtel
import QtQuick.Controls.Basic

// What the display window shows when it was started without its arguments.
ApplicationWindow {
    objectName: "displayStartFailure"
    title: "Customer Display"
    width: 800
    height: 500
    visible: true
    color: AppTheme.background
    font.family: AppTheme.fontFamily

    AppText {
        objectName: "failureText"
        anchors.centerIn: parent
        width: parent.width - 64
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: "Failed to initialize Customer Display. Invalid arguments."
        color: AppTheme.surfaceText
        font.family: AppTheme.fontFamily
        font.pixelSize: 20
    }
}
