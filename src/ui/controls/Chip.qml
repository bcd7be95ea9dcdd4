import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A rounded choice: outlined when idle, dark navy with white text when selected (or the pale
// selection colour with soft).
AbstractButton {
    id: control
    property bool selected: false
    property bool soft: false
    property string iconName: ""

    readonly property color inkColor: !enabled ? AppTheme.disabledText
        : selected && !soft ? AppTheme.primaryText : AppTheme.primary

    implicitHeight: 34
    implicitWidth: row.implicitWidth + 28
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.family: AppTheme.fontFamily
    font.pixelSize: 13
    font.weight: Font.DemiBold

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected
    // Enter and Return press a focused button as Space does, so screens add no key handlers;
    // a screen reader presses it through its accessible action.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName !== ""
                name: control.iconName
                size: 16
                color: control.inkColor
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.inkColor
            }
        }
    }

    background: Rectangle {
        radius: height / 2
        color: control.selected ? (control.soft ? AppTheme.selected : AppTheme.primary)
            : control.down ? AppTheme.pressed
            : control.hovered ? AppTheme.hover : AppTheme.surface
        border.width: control.selected ? 0 : 1
        border.color: AppTheme.border
        Behavior on color { ColorAnimation { duration: 100 } }

        FocusRing {
            visible: control.visualFocus
            baseRadius: parent.radius
        }
    }
}
