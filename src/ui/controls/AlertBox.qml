import QtQuick
import QtQuick.Layouts
import Brimtel

// A box in a state colour (the error colour by default) with an icon, an optional bold title
// and the message. Children go under the message (for example a "Try Again" button).
Rectangle {
    id: root
    property string title: ""
    property string text: ""
    property string iconName: "error"
    property color tone: AppTheme.error
    property bool centered: false
    default property alias extra: extraColumn.data

    implicitWidth: 360
    implicitHeight: layout.implicitHeight + 28
    radius: 12
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
    border.width: 1
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.35)

    Accessible.role: Accessible.AlertMessage
    Accessible.name: title !== "" ? title + ": " + text : text

    ColumnLayout {
        id: layout
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            visible: !root.centered
            Icon {
                Layout.alignment: Qt.AlignTop
                name: root.iconName
                size: 20
                color: root.tone
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    Layout.fillWidth: true
                    visible: root.title !== ""
                    text: root.title
                    font.pixelSize: 15
                    font.weight: Font.Bold
                    color: Qt.darker(root.tone, 1.35)
                    wrapMode: Text.Wrap
                }
                AppText {
                    Layout.fillWidth: true
                    text: root.text
                    font.pixelSize: AppTheme.bodySize
                    color: Qt.darker(root.tone, 1.35)
                    wrapMode: Text.Wrap
                }
            }
        }

        // The centred form: icon, title and message stacked, for a failure view.
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            visible: root.centered
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: root.iconName
                size: 32
                color: root.tone
            }
            AppText {
                Layout.fillWidth: true
                visible: root.title !== ""
                text: root.title
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 16
                font.weight: Font.Bold
                color: Qt.darker(root.tone, 1.35)
                wrapMode: Text.Wrap
            }
            AppText {
                Layout.fillWidth: true
                text: root.text
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: AppTheme.bodySize
                color: Qt.darker(root.tone, 1.35)
                wrapMode: Text.Wrap
            }
        }

        ColumnLayout {
            id: extraColumn
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignHCenter
            visible: children.length > 0
            spacing: 8
        }
    }
}
