import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// "Quick Add Product": a product that is not in the catalogue yet, created on the server and
// put straight into the cart.
AppDialog {
    id: root
    objectName: "quickAddProductDialog"
    property AppServices services: null
    readonly property alias viewModel: vm

    title: "Quick Add Product"
    iconName: "add-box"
    preferredWidth: 398
    closePolicy: vm.isSaving ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    onOpened: nameField.forceActiveFocus()

    QuickAddProductViewModel {
        id: vm
        services: root.services
        nameText: nameField.text
        priceText: priceField.text
        skuText: skuField.text
        onCreated: root.close()
    }

    InputField {
        id: nameField
        objectName: "productNameField"
        width: 350
        label: "Product Name *"
    }
    InputField {
        id: priceField
        objectName: "productPriceField"
        width: 350
        label: "Selling Price *"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }
    InputField {
        id: skuField
        objectName: "productSkuField"
        width: 350
        label: "SKU (Optional)"
        placeholderText: "Auto-generates if empty"
        onAccepted: createButton.clicked()
    }

    actions: [
        TextButton {
            text: "Cancel"
            enabled: !vm.isSaving
            onClicked: root.close()
        },
        FilledButton {
            id: createButton
            objectName: "createAndSellButton"
            text: "Create & Sell"
            busy: vm.isSaving
            enabled: !vm.isSaving
            onClicked: vm.submit()
        }
    ]
}
