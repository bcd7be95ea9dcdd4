import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// A figure at a glance: an icon tinted in the card's colour, a label in capitals at the top
// right, a large value and a caption. Busy swaps the icon for a spinner. Children go under
// the caption (buttons, a rule).
Card {
    id: root
    property string iconName: ""
    property color accent: AppTheme.primary
    property string label: ""
    property string value: ""
    property string caption: ""
    property bool busy: false
    default property alias extra: extraColumn.data

    implicitWidth: 280
    padding: 20

    Accessible.role: Accessible.Grouping
    Accessible.name: label

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.preferredWidth: 44
                Layout.preferredHeight: 44
                radius: 14
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.12)
                Icon {
                    anchors.centerIn: parent
                    visible: !root.busy
                    name: root.iconName
                    size: 24
                    color: root.accent
                }
                Spinner {
                    anchors.centerIn: parent
                    running: root.busy
                    size: 22
                    color: root.accent
                }
            }
            Item { Layout.fillWidth: true }
            AppText {
                Layout.alignment: Qt.AlignTop | Qt.AlignRight
                text: root.label.toUpperCase()
                font.pixelSize: AppTheme.overlineSize
                font.weight: Font.Bold
                font.letterSpacing: 1
                color: AppTheme.hint
            }
        }
        AppText {
            objectName: "statusValue"
            Layout.fillWidth: true
            Layout.topMargin: 18
            text: root.value
            font.pixelSize: 28
            font.weight: Font.Bold
            color: AppTheme.surfaceText
            elide: Text.ElideRight
        }
        AppText {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: root.caption
            visible: root.caption !== ""
            font.pixelSize: 13
            color: AppTheme.hint
            elide: Text.ElideRight
        }
        ColumnLayout {
            id: extraColumn
            Layout.fillWidth: true
            Layout.topMargin: children.length > 0 ? 14 : 0
            spacing: 10
        }
    }
}
