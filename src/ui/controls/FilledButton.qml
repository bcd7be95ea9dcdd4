import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// The main call to action: dark navy (or the error colour when danger), white text, no
// elevation. While busy it shows a spinner and takes no clicks.
Button {
    id: control
    property bool danger: false
    property bool busy: false
    property string iconName: ""

    readonly property color fillColor: !enabled ? AppTheme.disabledFill
        : danger ? (down ? AppTheme.errorPressed : hovered ? AppTheme.errorHover : AppTheme.error)
        : (down ? AppTheme.primaryPressed : hovered ? AppTheme.primaryHover : AppTheme.primary)

    implicitHeight: AppTheme.buttonHeight
    implicitWidth: Math.max(96, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: 20
    rightPadding: 20
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.buttonTextSize
    font.weight: AppTheme.buttonTextWeight
    hoverEnabled: true

    Accessible.name: text
    // A disabled button is reported as such by its state (controls/accessiblestate.h).
    // Enter and Return press a focused button as Space does, so screens add no key handlers;
    // a screen reader presses it through its accessible action.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: if (enabled) clicked()

    // Busy overrides whatever the caller bound to enabled, and gives it back afterwards.
    Binding on enabled {
        when: control.busy
        value: false
    }

    contentItem: ButtonContent {
        text: control.text
        iconName: control.iconName
        font: control.font
        busy: control.busy
        color: control.enabled ? AppTheme.primaryText : AppTheme.disabledText
        spinnerColor: control.danger ? AppTheme.error : AppTheme.primary
    }

    background: Rectangle {
        implicitHeight: AppTheme.buttonHeight
        radius: AppTheme.buttonRadius
        color: control.fillColor
        Behavior on color { ColorAnimation { duration: 120 } }

        FocusRing {
            visible: control.visualFocus
            baseRadius: AppTheme.buttonRadius
        }
    }
}
