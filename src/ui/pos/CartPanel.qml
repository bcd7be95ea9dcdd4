import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The cart panel: customer and reference choices, the lines, and the order summary with its
// three adjustment dialogs. Every change is one call of the cart through the view-model.
Rectangle {
    id: root
    required property CartPanelViewModel vm
    color: AppTheme.surface
    // The line the keyboard is on, by line key; kept across the cart's redraws.
    property var selectedKey: null
    property bool keyboardInCart: false
    signal leaveCart()

    // F6: the keyboard goes to the selected line's quantity, the last line when none is.
    function focusCart() {
        const list = root.vm.lines
        if (list.length === 0)
            return false
        let at = list.findIndex(l => l.lineKey === root.selectedKey)
        if (at < 0)
            at = list.length - 1
        focusLine(at)
        return true
    }
    function focusLine(at) {
        const list = root.vm.lines
        if (at < 0 || at >= list.length)
            return
        root.selectedKey = list[at].lineKey
        root.keyboardInCart = true
        lines.currentIndex = at
        lines.positionViewAtIndex(at, ListView.Contain)
        const row = lines.itemAtIndex(at)
        if (row)
            row.focusQuantity()
    }
    function indexOfSelected() {
        return root.vm.lines.findIndex(l => l.lineKey === root.selectedKey)
    }
    // The lines are drawn anew on every change: the keyboard stays on its line (or the one
    // that took the place of a removed one).
    Connections {
        target: root.vm
        function onCartChanged() {
            if (root.keyboardInCart)
                Qt.callLater(root.restoreFocus)
        }
    }
    // Focus taken elsewhere (a click, F2) ends the keyboard's stay in the cart.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            let item = root.Window.window ? root.Window.window.activeFocusItem : null
            if (!item)
                return
            let inside = false
            for (let p = item; p; p = p.parent)
                if (p === lines) { inside = true; break }
            if (!inside)
                root.keyboardInCart = false
        }
    }
    property int lastSelectedIndex: -1
    function restoreFocus() {
        if (!root.keyboardInCart)
            return
        const list = root.vm.lines
        if (list.length === 0) {
            root.keyboardInCart = false
            root.leaveCart()
            return
        }
        let at = indexOfSelected()
        if (at < 0)
            at = Math.min(Math.max(0, root.lastSelectedIndex), list.length - 1)
        focusLine(at)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            CustomerPicker {
                id: customerPicker
                objectName: "customerPicker"
                Layout.fillWidth: true
                vm: root.vm
            }
            IconButton {
                objectName: "quickAddCustomerButton"
                iconName: "person-add"
                toolTip: "Quick Add Customer"
                variant: "outlined"
                size: AppTheme.fieldHeight
                onClicked: quickAddCustomer.open()
            }
        }

        Flow {
            id: referenceFlow
            objectName: "referenceRow"
            Layout.fillWidth: true
            visible: root.vm.referenceLists.length > 0
            spacing: 8
            Repeater {
                model: root.vm.referenceLists
                delegate: DropDownField {
                    required property var modelData
                    objectName: "reference_" + modelData.kind
                    // Two a row, wide enough for "Select a Service Staff" uncut.
                    width: Math.max(160, Math.floor((referenceFlow.width - referenceFlow.spacing) / 2))
                    hint: modelData.label
                    iconName: modelData.iconName
                    model: modelData.entries
                    currentIndex: modelData.currentIndex
                    onActivated: index => root.vm.setReference(modelData.kind, index)
                }
            }
        }

        // Header row; the lines use the same columns: 2 : 2 : 1 and 40 pixels.
        // The row sits in a plain item: its column widths follow its width without feeding
        // back into the panel's layout.
        Item {
            Layout.fillWidth: true
            Layout.topMargin: 4
            Layout.preferredHeight: 24
            RowLayout {
                id: header
                objectName: "cartHeader"
                anchors.fill: parent
                spacing: 6
                readonly property real share: Math.max(0, width - 40 - 3 * spacing) / 5
                AppText { Layout.preferredWidth: header.share * 2; text: "Product"; font.weight: Font.Bold; color: AppTheme.hint }
                AppText { Layout.preferredWidth: header.share * 2; text: "Quantity"; horizontalAlignment: Text.AlignHCenter; font.weight: Font.Bold; color: AppTheme.hint }
                AppText { Layout.preferredWidth: header.share; text: "Subtotal"; horizontalAlignment: Text.AlignRight; font.weight: Font.Bold; color: AppTheme.hint }
                Item {
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 20
                    Icon { anchors.centerIn: parent; name: "close"; size: 16; color: AppTheme.hint }
                }
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppTheme.divider }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: lines
                objectName: "cartLines"
                anchors.fill: parent
                clip: true
                visible: !root.vm.isEmpty
                model: root.vm.lines
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { }
                delegate: CartLineRow {
                    required property var modelData
                    width: lines.width
                    line: modelData
                    onPriceClicked: {
                        if (root.vm.mayOverridePrice())
                            priceOverride.openFor(modelData.lineKey, modelData.productName)
                    }
                    required property int index
                    onMinusClicked: root.vm.decrease(modelData.lineKey)
                    onPlusClicked: root.vm.increase(modelData.lineKey)
                    onRemoveClicked: {
                        root.lastSelectedIndex = index
                        root.vm.remove(modelData.lineKey)
                    }
                    onQuantityEntered: text => root.vm.setQuantity(modelData.lineKey, text)
                    onQuantityFocused: {
                        root.selectedKey = modelData.lineKey
                        root.lastSelectedIndex = index
                        root.keyboardInCart = true
                    }
                    onPreviousLine: root.focusLine(Math.max(0, index - 1))
                    onNextLine: root.focusLine(Math.min(root.vm.lines.length - 1, index + 1))
                    onLeaveCart: {
                        root.keyboardInCart = false
                        root.leaveCart()
                    }
                }
            }

            Column {
                objectName: "cartEmpty"
                anchors.centerIn: parent
                visible: root.vm.isEmpty
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "shopping-cart"
                    size: 56
                    color: AppTheme.border
                }
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "No items in cart"
                    font.pixelSize: AppTheme.subtitleSize
                    font.weight: Font.DemiBold
                    color: AppTheme.hint
                }
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Click on a product to add it"
                    font.pixelSize: AppTheme.captionSize
                    color: AppTheme.hint
                }
            }
        }

        OrderSummary {
            Layout.fillWidth: true
            vm: root.vm
            onDiscountClicked: if (root.vm.mayDiscount()) discount.open()
            onTaxClicked: tax.open()
            onShippingClicked: shipping.open()
        }
    }

    PriceOverrideDialog { id: priceOverride; vm: root.vm }
    DiscountDialog { id: discount; vm: root.vm }
    TaxDialog { id: tax; vm: root.vm }
    ShippingDialog { id: shipping; vm: root.vm }
    QuickAddCustomerDialog { id: quickAddCustomer; vm: root.vm }
}
