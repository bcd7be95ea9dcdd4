import QtQuick
import Brimtel

// The inside of the themed buttons: an optional icon and the label, or a spinner while busy.
Item {
    id: root
    property string text
    property string iconName
    property color color
    property font font
    property bool busy: false
    property color spinnerColor: color

    implicitWidth: busy ? Math.max(spinner.implicitWidth, row.implicitWidth) : row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, spinner.implicitHeight)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        // Kept laid out while busy so the button does not change width.
        opacity: root.busy ? 0 : 1

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconName !== ""
            name: root.iconName
            color: root.color
            size: 18
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.text !== ""
            text: root.text
            font: root.font
            color: root.color
            elide: Text.ElideRight
        }
    }

    Spinner {
        id: spinner
        anchors.centerIn: parent
        running: root.busy
        visible: root.busy
        size: 20
        color: root.spinnerColor
    }
}
