import QtQuick
import Brimtel

// What an empty list shows: a large muted icon, a message and an optional action button.
Item {
    id: root
    property string iconName: "inventory"
    property string text: ""
    property string actionText: ""
    property string actionIconName: ""

    signal actionClicked()

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 14

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 96
            height: 96
            radius: 48
            color: AppTheme.selected
            Icon {
                anchors.centerIn: parent
                name: root.iconName
                size: 48
                color: AppTheme.hint
            }
        }
        AppText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.text
            font.pixelSize: AppTheme.subtitleSize
            font.weight: Font.Medium
            color: AppTheme.hint
        }
        FilledButton {
            objectName: root.objectName !== "" ? root.objectName + "Action" : ""
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.actionText !== ""
            text: root.actionText
            iconName: root.actionIconName
            onClicked: root.actionClicked()
        }
    }
}
