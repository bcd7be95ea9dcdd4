import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// "Select Tax Rate": no tax, one of the taxes, or a custom amount. A rate is turned into an
// amount from the subtotal once, when applied.
AppDialog {
    id: root
    objectName: "taxDialog"
    required property CartPanelViewModel vm
    property var options: []
    property int choice: 0
    readonly property int customOption: options.length - 1

    title: "Select Tax Rate"
    iconName: "receipt"
    onAboutToShow: {
        options = vm.taxOptions()
        choice = vm.initialTaxOption()
        customField.text = vm.initialCustomTaxText()
    }

    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: root.options
            delegate: OptionTile {
                required property var modelData
                required property int index
                objectName: "taxOption" + index
                width: parent.width
                radio: true
                text: modelData.name
                trailingText: modelData.rateText
                active: root.choice === index
                onClicked: {
                    root.choice = index
                    if (index === root.customOption)
                        customField.forceActiveFocus()
                }
            }
        }
    }
    InputField {
        id: customField
        objectName: "customTaxField"
        width: parent.width
        visible: root.choice === root.customOption
        label: "Custom Tax Amount"
        prefixText: root.vm.currency + " "
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onVisibleChanged: if (visible) forceActiveFocus()
        onAccepted: applyButton.clicked()
    }

    actions: [
        TextButton {
            objectName: "clearTaxButton"
            text: "Clear Tax"
            onClicked: { root.vm.clearTax(); root.close() }
        },
        FilledButton {
            id: applyButton
            objectName: "applyTaxButton"
            text: "Apply Tax"
            onClicked: if (root.vm.applyTax(root.choice, customField.text)) root.close()
        }
    ]
}
