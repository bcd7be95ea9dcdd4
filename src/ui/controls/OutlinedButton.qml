import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A secondary action: navy outline 1.5 wide on a white ground (the error colour when danger).
Button {
    id: control
    property bool danger: false
    property bool busy: false
    property string iconName: ""

    readonly property color inkColor: !enabled ? AppTheme.disabledText
        : danger ? AppTheme.error : AppTheme.primary

    implicitHeight: AppTheme.buttonHeight
    implicitWidth: Math.max(96, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: 20
    rightPadding: 20
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.buttonTextSize
    font.weight: AppTheme.buttonTextWeight
    hoverEnabled: true

    Accessible.name: text
    // Enter and Return press a focused button as Space does, so screens add no key handlers;
    // a screen reader presses it through its accessible action.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: if (enabled) clicked()

    Binding on enabled {
        when: control.busy
        value: false
    }

    contentItem: ButtonContent {
        text: control.text
        iconName: control.iconName
        font: control.font
        busy: control.busy
        color: control.inkColor
        spinnerColor: control.danger ? AppTheme.error : AppTheme.primary
    }

    background: Rectangle {
        implicitHeight: AppTheme.buttonHeight
        radius: AppTheme.buttonRadius
        color: !control.enabled ? AppTheme.surface
            : control.down ? Qt.rgba(control.inkColor.r, control.inkColor.g, control.inkColor.b, 0.10)
            : control.hovered ? Qt.rgba(control.inkColor.r, control.inkColor.g, control.inkColor.b, 0.05)
            : AppTheme.surface
        border.width: AppTheme.outlineWidth
        border.color: control.enabled ? control.inkColor : AppTheme.border

        FocusRing {
            visible: control.visualFocus
            baseRadius: AppTheme.buttonRadius
        }
    }
}
