import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// One payment line: method, "Fill Remaining", remove (while more than one line), the amount,
// the reference for a cheque or a bank transfer, the bank account, and a note.
Card {
    id: root
    required property int index
    required property string method
    required property string label
    required property string iconName
    required property string amountText
    required property string referenceLabel
    required property string reference
    required property string note
    required property var accountId
    required property bool isBankTransfer
    property CheckoutViewModel viewModel: null
    // A field of this card took the keyboard: the list scrolls it into view.
    signal fieldFocused(Item field)

    function focusAmount() {
        amountField.forceActiveFocus()
        amountField.selectAll()
    }

    objectName: "paymentCard" + index
    padding: 16
    elevated: false
    color: AppTheme.background

    Connections {
        target: root.viewModel ? root.viewModel.paymentLines : null
        function onAmountReset(row, text) {
            if (row === root.index)
                amountField.text = text
        }
    }

    Column {
        width: parent.width
        spacing: 10

        Row {
            width: parent.width
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                color: AppTheme.primary
                size: 22
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 30 - fill.width - remove.width - 24
                text: root.label
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            TextButton {
                id: fill
                objectName: "fillRemaining" + root.index
                anchors.verticalCenter: parent.verticalCenter
                text: "Fill Remaining"
                onClicked: root.viewModel.fillRemaining(root.index)
            }
            IconButton {
                id: remove
                objectName: "removePayment" + root.index
                anchors.verticalCenter: parent.verticalCenter
                visible: !!root.viewModel && root.viewModel.canRemoveLines
                width: visible ? implicitWidth : 0
                iconName: "close"
                toolTip: "Remove payment"
                danger: true
                onClicked: root.viewModel.removeLine(root.index)
            }
        }

        InputField {
            id: amountField
            objectName: "paymentAmount" + root.index
            width: parent.width
            prefixText: root.viewModel ? root.viewModel.currencyPrefix : ""
            placeholderText: "0.00"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Accessible.name: root.label + " amount"
            Component.onCompleted: text = root.amountText
            onTextEdited: root.viewModel.setAmountText(root.index, text)
            // Enter confirms the sale when it can be confirmed, else says why not.
            onAccepted: root.viewModel.confirmFromKeyboard()
            onActiveFocusChanged: if (activeFocus) root.fieldFocused(amountField)
        }

        InputField {
            objectName: "paymentReference" + root.index
            width: parent.width
            visible: root.referenceLabel !== ""
            label: root.referenceLabel
            Component.onCompleted: text = root.reference
            onTextEdited: root.viewModel.setReference(root.index, text)
            onAccepted: root.viewModel.confirmFromKeyboard()
            onActiveFocusChanged: if (activeFocus) root.fieldFocused(this)
        }

        DropDownField {
            objectName: "paymentAccount" + root.index
            width: parent.width
            visible: root.isBankTransfer && !!root.viewModel && root.viewModel.accounts.length > 0
            label: "Select Bank Account"
            model: root.viewModel ? root.viewModel.accounts : []
            textRole: "text"
            valueRole: "id"
            currentIndex: {
                const list = root.viewModel ? root.viewModel.accounts : []
                for (let i = 0; i < list.length; ++i)
                    if (list[i].id === root.accountId)
                        return i
                return -1
            }
            onActivated: (i) => root.viewModel.setAccount(root.index, root.viewModel.accounts[i].id)
        }

        AppText {
            objectName: "noAccounts" + root.index
            width: parent.width
            visible: root.isBankTransfer && !!root.viewModel && root.viewModel.accounts.length === 0
            text: "No payment accounts found. Please sync."
            color: AppTheme.error
            wrapMode: Text.Wrap
        }

        InputField {
            objectName: "paymentNote" + root.index
            width: parent.width
            placeholderText: "Payment note (optional)"
            Component.onCompleted: text = root.note
            onTextEdited: root.viewModel.setNote(root.index, text)
            onAccepted: root.viewModel.confirmFromKeyboard()
            onActiveFocusChanged: if (activeFocus) root.fieldFocused(this)
        }
    }
}
