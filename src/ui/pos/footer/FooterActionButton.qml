import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A small footer action: a picture over its label. Drawn faded (30 %, grey) while disabled.
AbstractButton {
    id: control
    property string iconName: ""
    property bool compact: false

    implicitWidth: Math.max(compact ? 56 : 76, label.implicitWidth + 16)
    implicitHeight: compact ? 52 : 60
    opacity: enabled ? 1 : 0.3
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: if (enabled) clicked()

    readonly property color tint: enabled ? AppTheme.primary : AppTheme.disabledText

    contentItem: Column {
        spacing: 4
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: control.iconName
            color: control.tint
            size: control.compact ? 20 : 22
        }
        AppText {
            id: label
            anchors.horizontalCenter: parent.horizontalCenter
            text: control.text
            color: control.tint
            font.pixelSize: control.compact ? AppTheme.overlineSize : AppTheme.captionSize
            font.weight: Font.DemiBold
        }
    }

    background: Rectangle {
        radius: AppTheme.textButtonRadius
        color: control.down ? AppTheme.pressed : control.hovered && control.enabled ? AppTheme.hover : "transparent"
        FocusRing {
            visible: control.visualFocus
            baseRadius: AppTheme.textButtonRadius
        }
    }
}
