import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A check box with its label after the box.
CheckBox {
    id: control
    hoverEnabled: true
    spacing: 10
    padding: 4
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodySize

    Accessible.name: text
    // Enter and Return toggle it as Space does; a screen reader toggles it through its action.
    Keys.onReturnPressed: { toggle(); toggled() }
    Keys.onEnterPressed: { toggle(); toggled() }
    Accessible.onPressAction: if (enabled) { toggle(); toggled() }
    Accessible.onToggleAction: if (enabled) { toggle(); toggled() }

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 6
        color: control.checked ? (control.enabled ? AppTheme.primary : AppTheme.disabledFill)
            : AppTheme.surface
        border.width: control.checked ? 0 : 1.5
        border.color: !control.enabled ? AppTheme.border
            : control.hovered ? AppTheme.hint : Qt.darker(AppTheme.border, 1.2)
        Behavior on color { ColorAnimation { duration: 100 } }

        Icon {
            anchors.centerIn: parent
            visible: control.checked
            name: "check"
            size: 14
            color: control.enabled ? AppTheme.primaryText : AppTheme.disabledText
        }
        FocusRing {
            visible: control.visualFocus
            baseRadius: 6
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: control.enabled ? AppTheme.surfaceText : AppTheme.disabledText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
