import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The keyboard shortcuts card: help text only (F2 focuses the search; the others come with
// the footer's actions).
AppDialog {
    id: root
    objectName: "shortcutsDialog"
    property AppServices services: null

    preferredWidth: 400

    header: Item {
        implicitHeight: 64
        Row {
            x: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "keyboard"; size: 24; color: AppTheme.primary }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Keyboard Shortcuts"
                color: AppTheme.dialogTitle
                font.pixelSize: AppTheme.dialogTitleSize
                font.weight: AppTheme.dialogTitleWeight
            }
        }
        IconButton {
            objectName: "shortcutsClose"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            toolTip: "Close"
            onClicked: root.close()
        }
    }

    Repeater {
        model: [
            { key: "F2", text: "Focus Search Bar" },
            { key: "F4", text: "Recall Suspended Sales" },
            { key: "F8", text: "Suspend Sale" },
            { key: "F9", text: "Save as Quotation" },
            { key: "F10", text: "Cash Payment" },
            { key: "F12", text: "Multiple Pay Methods" }
        ]
        delegate: RowLayout {
            required property var modelData
            width: parent.width
            AppText { Layout.fillWidth: true; text: modelData.text }
            Rectangle {
                Layout.preferredWidth: Math.max(40, keyText.implicitWidth + 16)
                Layout.preferredHeight: 28
                radius: 6
                color: AppTheme.background
                border.width: 1
                border.color: AppTheme.border
                AppText { id: keyText; anchors.centerIn: parent; text: modelData.key; font.weight: Font.Bold; font.pixelSize: AppTheme.captionSize }
            }
        }
    }
    AppText {
        width: parent.width
        topPadding: 6
        text: "Note: Some shortcuts may require further configuration depending on the OS."
        color: AppTheme.hint
        font.pixelSize: AppTheme.captionSize
        wrapMode: Text.Wrap
    }
}
