import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The bottom of the cart panel: the line count and total, then discount, order tax and
// shipping, each opening its dialog from its amount.
ColumnLayout {
    id: root
    required property CartPanelViewModel vm
    signal discountClicked()
    signal taxClicked()
    signal shippingClicked()
    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        AppText { objectName: "itemsText"; text: root.vm.itemsText; font.weight: Font.DemiBold }
        Item { Layout.fillWidth: true }
        AppText { objectName: "cartTotalText"; text: root.vm.totalText; font.weight: Font.Bold; font.pixelSize: AppTheme.subtitleSize }
    }
    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.border }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: [
                { key: "discount", title: "Discounts", marker: "(-)", amount: root.vm.discountText },
                { key: "tax", title: "Order Tax", marker: "(+)", amount: root.vm.taxText },
                { key: "shipping", title: "Shipping", marker: "(+)", amount: root.vm.shippingText }
            ]
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 2
                Row {
                    spacing: 4
                    AppText { text: modelData.title; font.weight: Font.Bold }
                    Icon { anchors.verticalCenter: parent.verticalCenter; name: "info"; size: 14; color: AppTheme.hint }
                    AppText { text: modelData.marker; color: AppTheme.hint; font.pixelSize: AppTheme.captionSize; anchors.verticalCenter: parent.verticalCenter }
                }
                AbstractButton {
                    id: amountButton
                    objectName: modelData.key + "Amount"
                    Layout.fillWidth: true
                    text: modelData.amount
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Accessible.description: text
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    Accessible.onPressAction: clicked()
                    onClicked: {
                        if (modelData.key === "discount") root.discountClicked()
                        else if (modelData.key === "tax") root.taxClicked()
                        else root.shippingClicked()
                    }
                    contentItem: Row {
                        spacing: 4
                        Icon { anchors.verticalCenter: parent.verticalCenter; name: "edit"; size: 14; color: AppTheme.primary }
                        AppText { objectName: modelData.key + "AmountText"; text: amountButton.text; font.weight: Font.DemiBold }
                    }
                    background: Rectangle {
                        radius: 6
                        color: amountButton.hovered ? AppTheme.hover : "transparent"
                    }
                }
            }
        }
    }
}
