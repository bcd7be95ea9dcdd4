import QtQuick
import Brimtel

// A small pill with an optional icon and a text, tinted in its colour (stock levels, states).
// filled draws it solid with white text.
Rectangle {
    id: root
    property string text: ""
    property string iconName: ""
    property color tone: AppTheme.success
    property bool filled: false
    readonly property color ink: filled ? AppTheme.primaryText : tone

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 24
    radius: height / 2
    color: filled ? tone : Qt.rgba(tone.r, tone.g, tone.b, 0.12)

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName !== ""
            name: root.iconName
            size: 14
            color: root.ink
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.ink
            font.pixelSize: AppTheme.captionSize
            font.weight: Font.DemiBold
        }
    }
}
