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

    // Three equal columns with fixed widths: the row keeps its shape whatever the texts are
    // (a layout of recreated delegates once piled them up at the left after a sale).
    Item {
        id: adjustments
        Layout.fillWidth: true
        implicitHeight: discountColumn.implicitHeight
        readonly property real columnWidth: Math.max(0, (width - 16) / 3)
        AdjustmentColumn {
            id: discountColumn
            objectName: "discountColumn"
            x: 0
            width: adjustments.columnWidth
            key: "discount"; title: "Discounts"; marker: "(-)"; amount: root.vm.discountText
            onActivated: root.discountClicked()
        }
        AdjustmentColumn {
            objectName: "taxColumn"
            x: adjustments.columnWidth + 8
            width: adjustments.columnWidth
            key: "tax"; title: "Order Tax"; marker: "(+)"; amount: root.vm.taxText
            onActivated: root.taxClicked()
        }
        AdjustmentColumn {
            objectName: "shippingColumn"
            x: 2 * (adjustments.columnWidth + 8)
            width: adjustments.columnWidth
            key: "shipping"; title: "Shipping"; marker: "(+)"; amount: root.vm.shippingText
            onActivated: root.shippingClicked()
        }
    }
}
