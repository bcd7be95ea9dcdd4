import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// One column of the cart's order adjustments: its title, sign marker, and the amount that
// opens its dialog.
Column {
    id: root
    property string key: ""
    property string title: ""
    property string marker: ""
    property string amount: ""
    signal activated()
    spacing: 2

    Row {
        spacing: 4
        AppText { text: root.title; font.weight: Font.Bold }
        Icon { anchors.verticalCenter: parent.verticalCenter; name: "info"; size: 14; color: AppTheme.hint }
        AppText { text: root.marker; color: AppTheme.hint; font.pixelSize: AppTheme.captionSize; anchors.verticalCenter: parent.verticalCenter }
    }
    AbstractButton {
        id: amountButton
        objectName: root.key + "Amount"
        width: parent.width
        implicitHeight: amountRow.implicitHeight + 4
        text: root.amount
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        Accessible.description: text
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Accessible.onPressAction: clicked()
        onClicked: root.activated()
        contentItem: Row {
            id: amountRow
            spacing: 4
            Icon { anchors.verticalCenter: parent.verticalCenter; name: "edit"; size: 14; color: AppTheme.primary }
            AppText {
                objectName: root.key + "AmountText"
                width: amountButton.width - 22
                text: amountButton.text
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
        background: Rectangle {
            radius: 6
            color: amountButton.hovered || amountButton.activeFocus ? AppTheme.hover : "transparent"
        }
    }
}
