import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// The themed on/off switch: a navy track when on, a pale one when off.
Switch {
    id: control
    hoverEnabled: true
    padding: 2
    spacing: 8
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodySize

    Accessible.name: text
    // Enter and Return toggle it as Space does; a screen reader toggles it through its action.
    Keys.onReturnPressed: { toggle(); toggled() }
    Keys.onEnterPressed: { toggle(); toggled() }
    Accessible.onPressAction: if (enabled) { toggle(); toggled() }
    Accessible.onToggleAction: if (enabled) { toggle(); toggled() }

    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 26
        x: control.text !== "" ? control.leftPadding : (control.width - width) / 2
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: !control.enabled ? AppTheme.disabledFill
            : control.checked ? AppTheme.primary : AppTheme.selected
        border.width: control.checked ? 0 : 1
        border.color: AppTheme.border
        Behavior on color { ColorAnimation { duration: 120 } }

        Rectangle {
            width: 20
            height: 20
            radius: 10
            anchors.verticalCenter: parent.verticalCenter
            x: control.checked ? parent.width - width - 3 : 3
            color: AppTheme.surface
            border.width: control.checked ? 0 : 1
            border.color: AppTheme.border
            Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
        }
        FocusRing {
            visible: control.visualFocus
            baseRadius: parent.radius
        }
    }

    contentItem: Text {
        visible: control.text !== ""
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.enabled ? AppTheme.surfaceText : AppTheme.disabledText
        verticalAlignment: Text.AlignVCenter
    }
}
