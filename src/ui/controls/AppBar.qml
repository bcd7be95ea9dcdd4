import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The bar at the top of a full-window screen: an optional back button, the title, and trailing
// actions (children go there). It can hold a second row under the title (bottomContent).
ToolBar {
    id: root
    property string title: ""
    property bool showBack: false
    default property alias actions: actionRow.data
    property alias bottomContent: bottomSlot.data

    signal backClicked()

    leftPadding: 20
    rightPadding: 20
    topPadding: 0
    bottomPadding: 0

    background: Rectangle {
        color: AppTheme.surface
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: AppTheme.divider
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            spacing: 8
            IconButton {
                objectName: "appBarBack"
                visible: root.showBack
                iconName: "arrow-back"
                toolTip: "Back"
                onClicked: root.backClicked()
            }
            AppText {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: AppTheme.titleSize
                font.weight: Font.Bold
                color: AppTheme.surfaceText
                elide: Text.ElideRight
                Accessible.role: Accessible.TitleBar
                Accessible.name: text
            }
            Row {
                id: actionRow
                spacing: 8
                Layout.alignment: Qt.AlignVCenter
            }
        }
        Item {
            id: bottomSlot
            Layout.fillWidth: true
            Layout.preferredHeight: childrenRect.height + (children.length > 0 ? 12 : 0)
            visible: children.length > 0
        }
    }
}
