import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Brimtel

// Finds a past sale on the server by its invoice number and opens its return.
AppDialog {
    id: root
    objectName: "returnSaleDialog"
    property AppServices services: null
    readonly property alias viewModel: vm

    title: "Return Sale"
    iconName: "undo"
    preferredWidth: 460

    ReturnSaleViewModel {
        id: vm
        services: root.services
        onFound: root.close()
    }

    Component.onCompleted: {
        vm.opened()
        Qt.callLater(() => invoiceField.forceActiveFocus())
    }

    IconButton {
        objectName: "returnSaleClose"
        parent: root.header
        anchors.right: parent ? parent.right : undefined
        anchors.rightMargin: 16
        y: 16
        iconName: "close"
        toolTip: "Close"
        onClicked: root.close()
    }

    AppText {
        width: parent.width
        text: "Enter Invoice Number to lookup the sale record."
        color: AppTheme.hint
        wrapMode: Text.Wrap
    }
    InputField {
        id: invoiceField
        objectName: "invoiceNumberField"
        width: parent.width
        label: "Invoice Number"
        text: vm.invoiceText
        onTextEdited: vm.invoiceText = text
        onAccepted: vm.lookup()
    }

    actions: [
        TextButton {
            objectName: "returnSaleCancel"
            text: "Cancel"
            onClicked: root.close()
        },
        FilledButton {
            objectName: "lookupButton"
            text: "Lookup & Return"
            onClicked: vm.lookup()
        }
    ]

    // While the server is asked: nothing can be pressed or dismissed.
    Popup {
        objectName: "lookupProgress"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        visible: vm.busy
        modal: true
        closePolicy: Popup.NoAutoClose
        padding: 24
        background: Rectangle { radius: 16; color: AppTheme.surface }
        contentItem: Spinner { size: 40; running: vm.busy }
    }
}
