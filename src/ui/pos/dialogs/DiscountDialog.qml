import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// "Order Discount": a fixed amount or a percentage of the subtotal. No range check: the value
// goes to the cart as typed (text that is not a number counts as 0).
AppDialog {
    id: root
    objectName: "discountDialog"
    required property CartPanelViewModel vm
    property string discountType: "fixed"

    title: "Order Discount"
    iconName: "percent"
    onAboutToShow: {
        discountType = vm.discountType()
        valueField.text = vm.discountValueText()
    }
    onOpened: valueField.forceActiveFocus()

    AppText { text: "Discount Type"; font.weight: Font.DemiBold }
    RowLayout {
        width: parent.width
        spacing: 10
        OptionTile {
            objectName: "fixedTile"
            Layout.fillWidth: true
            text: "Fixed (" + root.vm.currency + ")"
            active: root.discountType === "fixed"
            onClicked: root.discountType = "fixed"
        }
        OptionTile {
            objectName: "percentTile"
            Layout.fillWidth: true
            text: "Percent (%)"
            active: root.discountType === "percentage"
            onClicked: root.discountType = "percentage"
        }
    }
    InputField {
        id: valueField
        objectName: "discountValueField"
        width: parent.width
        label: root.discountType === "fixed" ? "Amount" : "Percentage"
        prefixText: root.discountType === "fixed" ? root.vm.currency + " " : ""
        suffixText: root.discountType === "fixed" ? "" : "%"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onAccepted: applyButton.clicked()
    }

    actions: [
        TextButton {
            objectName: "clearDiscountButton"
            text: "Clear"
            onClicked: { root.vm.clearDiscount(); root.close() }
        },
        FilledButton {
            id: applyButton
            objectName: "applyDiscountButton"
            text: "Apply Discount"
            onClicked: if (root.vm.applyDiscount(root.discountType, valueField.text)) root.close()
        }
    ]
}
