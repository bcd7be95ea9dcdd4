import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// "Shipping": charges and details for the order.
AppDialog {
    id: root
    objectName: "shippingDialog"
    required property CartPanelViewModel vm

    title: "Shipping"
    iconName: "truck"
    onAboutToShow: {
        chargesField.text = vm.shippingChargesText()
        detailsField.text = vm.shippingDetailsText()
    }
    onOpened: chargesField.forceActiveFocus()

    InputField {
        id: chargesField
        objectName: "shippingChargesField"
        width: parent.width
        label: "Shipping Charges"
        prefixText: root.vm.currency + " "
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onAccepted: applyButton.clicked()
    }
    InputField {
        id: detailsField
        objectName: "shippingDetailsField"
        width: parent.width
        label: "Shipping Details"
        placeholderText: "e.g. Express Delivery"
        onAccepted: applyButton.clicked()
    }

    actions: [
        TextButton {
            objectName: "clearShippingButton"
            text: "Clear Shipping"
            onClicked: { root.vm.clearShipping(); root.close() }
        },
        FilledButton {
            id: applyButton
            objectName: "applyShippingButton"
            text: "Apply Shipping"
            onClicked: if (root.vm.applyShipping(chargesField.text, detailsField.text)) root.close()
        }
    ]
}
