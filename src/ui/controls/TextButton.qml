import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A quiet action: navy text (the error colour when danger) on a wash that shows on hover.
Button {
    id: control
    property bool danger: false
    property bool busy: false
    property string iconName: ""

    readonly property color inkColor: !enabled ? AppTheme.disabledText
        : danger ? AppTheme.error : AppTheme.primary

    implicitHeight: AppTheme.buttonHeight
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: 14
    rightPadding: 14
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
    }

    background: Rectangle {
        implicitHeight: AppTheme.buttonHeight
        radius: AppTheme.textButtonRadius
        color: control.down ? Qt.rgba(control.inkColor.r, control.inkColor.g, control.inkColor.b, 0.12)
            : control.hovered ? Qt.rgba(control.inkColor.r, control.inkColor.g, control.inkColor.b, 0.06)
            : "transparent"

        FocusRing {
            visible: control.visualFocus
            baseRadius: AppTheme.textButtonRadius
        }
    }
}
