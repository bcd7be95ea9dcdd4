import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// "Override Price for <name>": a new unit price for one line. Text that is not a number keeps
// the dialog open and the price as it was.
AppDialog {
    id: root
    objectName: "priceOverrideDialog"
    required property CartPanelViewModel vm
    property var lineKey: null
    property string productName: ""

    function openFor(key, name) {
        lineKey = key
        productName = name
        priceField.text = vm.unitPriceText(key)
        open()
    }

    title: "Override Price for " + productName
    onOpened: { priceField.forceActiveFocus(); priceField.selectAll() }

    InputField {
        id: priceField
        objectName: "unitPriceField"
        width: parent.width
        label: "Unit Price"
        prefixText: root.vm.currency
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onAccepted: applyButton.clicked()
    }

    actions: [
        TextButton { text: "Cancel"; onClicked: root.close() },
        FilledButton {
            id: applyButton
            objectName: "applyPriceButton"
            text: "Apply"
            onClicked: if (root.vm.applyPrice(root.lineKey, priceField.text)) root.close()
        }
    ]
}
