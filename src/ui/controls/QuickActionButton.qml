import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A square action tile for the dashboard: an icon in a tinted square above its label.
AbstractButton {
    id: control
    property string iconName: ""
    property color accent: AppTheme.primary
    property real size: 132

    implicitWidth: size
    implicitHeight: size
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodySize
    font.weight: Font.DemiBold

    Accessible.role: Accessible.Button
    Accessible.name: text
    // Enter and Return press a focused button as Space does, so screens add no key handlers;
    // a screen reader presses it through its accessible action.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Item {
        // Pinned to the top so tiles in a row keep their icons level when a label wraps.
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: Math.max(0, (parent.height - 52 - 12 - 2 * control.font.pixelSize * 1.25) / 2)
            width: parent.width - 16
            spacing: 12
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 52
                height: 52
                radius: 16
                color: Qt.rgba(control.accent.r, control.accent.g, control.accent.b,
                               control.hovered ? 0.14 : 0.08)
                Icon {
                    anchors.centerIn: parent
                    name: control.iconName
                    size: 26
                    color: control.enabled ? control.accent : AppTheme.disabledText
                }
            }
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: control.text
                font: control.font
                color: control.enabled ? AppTheme.surfaceText : AppTheme.disabledText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
    }

    background: Item {
        Shadow {
            anchors.fill: parent
            radius: AppTheme.cardRadius
            strength: control.hovered ? 1.6 : 1
        }
        Rectangle {
            anchors.fill: parent
            radius: AppTheme.cardRadius
            color: control.down ? AppTheme.hover : AppTheme.surface
            border.width: 1
            border.color: control.hovered
                ? Qt.rgba(control.accent.r, control.accent.g, control.accent.b, 0.45)
                : AppTheme.cardBorder
        }
        FocusRing {
            visible: control.visualFocus
            baseRadius: AppTheme.cardRadius
        }
    }
}
