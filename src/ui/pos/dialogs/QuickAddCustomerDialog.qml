import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// "Quick Add Customer": creates the customer (on the server, or a temporary one offline) and
// selects it. A blank name does nothing; a failed creation keeps the dialog open.
AppDialog {
    id: root
    objectName: "quickAddCustomerDialog"
    required property CartPanelViewModel vm

    title: "Quick Add Customer"
    iconName: "person-add"
    onAboutToShow: {
        nameField.clear()
        phoneField.clear()
        emailField.clear()
        creditField.clear()
    }
    onOpened: nameField.forceActiveFocus()

    Connections {
        target: root.vm
        function onCustomerAdded() { root.close() }
    }

    InputField {
        id: nameField
        objectName: "customerNameField"
        width: parent.width
        label: "Customer Name *"
    }
    InputField {
        id: phoneField
        objectName: "customerPhoneField"
        width: parent.width
        label: "Phone Number *"
        inputMethodHints: Qt.ImhDialableCharactersOnly
    }
    InputField {
        id: emailField
        objectName: "customerEmailField"
        width: parent.width
        label: "Email Address"
        inputMethodHints: Qt.ImhEmailCharactersOnly
    }
    InputField {
        id: creditField
        objectName: "customerCreditField"
        width: parent.width
        label: "Credit Limit"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
    }

    actions: [
        TextButton { text: "Cancel"; onClicked: root.close() },
        FilledButton {
            objectName: "addCustomerButton"
            text: "Add & Select"
            busy: root.vm.addingCustomer
            onClicked: root.vm.addCustomer(nameField.text, phoneField.text, emailField.text, creditField.text)
        }
    ]
}
