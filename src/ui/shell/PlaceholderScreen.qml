import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A neutral first screen until the home screen follows the login state: the product's name and
// nothing that could be mistaken for a working screen.
Page {
    objectName: "placeholderScreen"
    Accessible.name: "Loading"
    background: Rectangle { color: AppTheme.background }

    Column {
        anchors.centerIn: parent
        spacing: 16

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 88
            height: 88
            radius: 44
            color: AppTheme.primary
            Icon {
                anchors.centerIn: parent
                name: "storefront"
                size: 44
                color: AppTheme.primaryText
            }
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Brimtel Desktop POS"
            font.pixelSize: 28
            font.weight: Font.Bold
            color: AppTheme.surfaceText
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "v" + AppInfo.version
            font.pixelSize: AppTheme.captionSize
            color: AppTheme.hint
        }
    }
}
