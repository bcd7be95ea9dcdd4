import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A square picture button with a tooltip naming it. Variants: "flat" (wash on hover),
// "outlined" (hairline frame on white) and "filled" (navy). Busy shows a spinner and takes no
// clicks.
AbstractButton {
    id: control
    property string iconName: ""
    property string toolTip: ""
    property string variant: "flat"
    property bool danger: false
    property bool busy: false
    property real size: 40
    property real iconSize: 20
    property color iconColor: !enabled ? AppTheme.disabledText
        : variant === "filled" ? AppTheme.primaryText
        : danger ? AppTheme.error : AppTheme.primary

    implicitWidth: size
    implicitHeight: size
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: toolTip !== "" ? toolTip : iconName
    // Enter and Return press a focused button as Space does, so screens add no key handlers;
    // a screen reader presses it through its accessible action.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: if (enabled) clicked()

    Binding on enabled {
        when: control.busy
        value: false
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            visible: !control.busy
            name: control.iconName
            color: control.iconColor
            size: control.iconSize
        }
        Spinner {
            anchors.centerIn: parent
            running: control.busy
            size: control.iconSize
            color: control.variant === "filled" ? AppTheme.primary
                : control.danger ? AppTheme.error : AppTheme.primary
        }
    }

    background: Rectangle {
        radius: AppTheme.textButtonRadius
        readonly property color ink: control.danger ? AppTheme.error : AppTheme.primary
        color: {
            if (control.variant === "filled") {
                if (!control.enabled)
                    return AppTheme.disabledFill
                return control.down ? AppTheme.primaryPressed
                    : control.hovered ? AppTheme.primaryHover : AppTheme.primary
            }
            if (control.down)
                return Qt.rgba(ink.r, ink.g, ink.b, 0.12)
            if (control.hovered)
                return Qt.rgba(ink.r, ink.g, ink.b, 0.06)
            return control.variant === "outlined" ? AppTheme.surface : "transparent"
        }
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: AppTheme.border

        FocusRing {
            visible: control.visualFocus
            baseRadius: AppTheme.textButtonRadius
        }
    }

    AppToolTip {
        text: control.toolTip
        visible: control.hovered && control.toolTip !== ""
    }
}
