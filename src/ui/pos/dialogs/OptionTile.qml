import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// A choice tile of the order dialogs: optional radio mark, a name and a trailing text; the
// active one is outlined thicker and darker.
AbstractButton {
    id: control
    property bool active: false
    property bool radio: false
    property string trailingText: ""

    implicitHeight: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: 14
    rightPadding: 14
    font.family: AppTheme.fontFamily
    font.pixelSize: 15

    Accessible.role: control.radio ? Accessible.RadioButton : Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: active
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: RowLayout {
        spacing: 10
        Rectangle {
            visible: control.radio
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            radius: 9
            border.width: 2
            border.color: control.active ? AppTheme.primary : AppTheme.hint
            color: "transparent"
            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                color: AppTheme.primary
                visible: control.active
            }
        }
        AppText {
            Layout.fillWidth: true
            text: control.text
            font: control.font
            horizontalAlignment: control.radio ? Text.AlignLeft : Text.AlignHCenter
            elide: Text.ElideRight
        }
        AppText {
            visible: control.trailingText !== ""
            text: control.trailingText
            color: AppTheme.hint
        }
    }

    background: Rectangle {
        radius: 12
        color: control.active ? AppTheme.selected : control.hovered ? AppTheme.hover : AppTheme.surface
        border.width: control.active ? 2 : 1
        border.color: control.active ? AppTheme.primary : AppTheme.border
        FocusRing { visible: control.visualFocus; baseRadius: 12 }
    }
}
