import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// One key of the calculator: white for digits, light grey for operators, dark for "=".
AbstractButton {
    id: control
    property string key: ""
    property string keyName: key
    property bool grey: false
    property bool dark: false
    property color ink: dark ? AppTheme.primaryText : AppTheme.surfaceText

    objectName: "calcKey_" + keyName
    text: key
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.preferredWidth: 1
    Layout.preferredHeight: 1
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    Accessible.role: Accessible.Button
    Accessible.name: keyName
    Accessible.onPressAction: clicked()

    contentItem: AppText {
        text: control.key
        color: control.ink
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
    background: Rectangle {
        radius: 12
        color: control.dark ? (control.down ? AppTheme.primaryPressed : AppTheme.primary)
            : control.down ? AppTheme.pressed
            : control.grey ? AppTheme.selected : AppTheme.surface
        border.width: control.dark ? 0 : 1
        border.color: AppTheme.border
    }
}
