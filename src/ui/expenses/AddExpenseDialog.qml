import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// Records money paid out of the till: stored at once, uploaded when the terminal is online.
AppDialog {
    id: root
    objectName: "addExpenseDialog"
    property AppServices services: null
    readonly property alias viewModel: vm

    title: "Add New Expense"
    iconName: "wallet"
    preferredWidth: 560

    AddExpenseViewModel {
        id: vm
        services: root.services
        onAdded: root.close()
    }

    Component.onCompleted: vm.opened()

    DropDownField {
        objectName: "expenseLocation"
        width: parent.width
        label: "Location *"
        hint: "Select Location"
        iconName: "location"
        model: vm.locations
        textRole: "name"
        valueRole: "id"
        currentIndex: vm.locationIndex
        errorText: vm.locationError
        onActivated: index => vm.locationIndex = index
    }

    RowLayout {
        width: parent.width
        spacing: 12
        DropDownField {
            objectName: "expenseCategory"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Category"
            hint: "Select Category"
            model: vm.categories
            textRole: "name"
            valueRole: "id"
            currentIndex: vm.categoryIndex
            onActivated: index => vm.categoryIndex = index
        }
        DropDownField {
            objectName: "expenseSubCategory"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Sub-Category"
            hint: vm.subCategoryEnabled ? "Select Sub-Category" : "N/A"
            enabled: vm.subCategoryEnabled
            model: vm.subCategories
            textRole: "name"
            valueRole: "id"
            currentIndex: vm.subCategoryIndex
            onActivated: index => vm.subCategoryIndex = index
        }
    }

    InputField {
        objectName: "expenseAmount"
        width: parent.width
        label: "Amount *"
        placeholderText: "0.00"
        prefixText: vm.amountPrefix
        errorText: vm.amountError
        text: vm.amountText
        onTextEdited: vm.amountText = text
        onAccepted: vm.submit()
    }

    RowLayout {
        width: parent.width
        spacing: 12
        DropDownField {
            objectName: "expenseTax"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Tax"
            hint: "No Tax"
            model: vm.taxes
            textRole: "name"
            valueRole: "id"
            currentIndex: vm.taxIndex
            onActivated: index => vm.taxIndex = index
        }
        DropDownField {
            objectName: "expensePaymentMethod"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Payment Method"
            model: vm.paymentMethods
            currentIndex: vm.paymentIndex
            onActivated: index => vm.paymentIndex = index
        }
    }

    MultiLineField {
        objectName: "expenseNotes"
        width: parent.width
        label: "Notes"
        lines: 2
        input.placeholderText: "Additional details..."
        text: vm.noteText
        onTextEdited: vm.noteText = text
    }

    actions: [
        TextButton {
            objectName: "expenseCancel"
            text: "CANCEL"
            onClicked: root.close()
        },
        FilledButton {
            objectName: "expenseSubmit"
            text: "ADD EXPENSE"
            busy: vm.busy
            onClicked: vm.submit()
        }
    ]
}
