import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// A settings row: an optional icon, a title with its subtitle, and a switch at the end. The
// whole row toggles.
Control {
    id: root
    property string title: ""
    property string subtitle: ""
    property string iconName: ""
    property alias checked: toggle.checked
    readonly property alias toggle: toggle

    // Emitted on a user's toggle only, not when checked is set from outside.
    signal toggled()

    implicitWidth: 360
    implicitHeight: Math.max(56, layout.implicitHeight + topPadding + bottomPadding)
    padding: 8
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true

    Accessible.role: Accessible.CheckBox
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: toggle.checked
    // The row is what a screen reader finds by the title; its action toggles the switch.
    Accessible.onPressAction: if (enabled) { toggle.toggle(); root.toggled() }
    Accessible.onToggleAction: if (enabled) { toggle.toggle(); root.toggled() }

    background: Rectangle {
        radius: 12
        color: rowTap.pressed ? AppTheme.pressed : root.hovered && root.enabled ? AppTheme.hover : "transparent"
    }

    // Under the content, so trailing controls keep their own clicks.
    MouseArea {
        id: rowTap
        anchors.fill: parent
        z: -1
        enabled: root.enabled
        onClicked: {
            toggle.toggle()
            root.toggled()
        }
    }

    contentItem: RowLayout {
        id: layout
        spacing: 14

        Icon {
            visible: root.iconName !== ""
            name: root.iconName
            size: 22
            color: root.enabled ? AppTheme.primary : AppTheme.disabledText
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 15
                font.weight: Font.Medium
                color: root.enabled ? AppTheme.surfaceText : AppTheme.disabledText
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                font.pixelSize: 13
                color: AppTheme.hint
                wrapMode: Text.Wrap
            }
        }
        ToggleSwitch {
            id: toggle
            objectName: root.objectName !== "" ? root.objectName + "Switch" : ""
            Accessible.name: root.title
            onToggled: root.toggled()
        }
    }
}
