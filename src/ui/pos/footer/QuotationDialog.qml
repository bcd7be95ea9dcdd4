import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// "Create Quotation": a note of three lines and the expiry date, picked on a calendar.
AppDialog {
    id: control
    objectName: "quotationDialog"
    property QuotationViewModel viewModel: null

    title: "Create Quotation"
    iconName: "receipt"
    preferredWidth: 480

    onOpened: noteField.text = viewModel ? viewModel.note : ""

    MultiLineField {
        id: noteField
        objectName: "quotationNote"
        width: parent.width
        label: "Quotation Note"
        placeholderText: "Add terms, conditions or special instructions..."
        lines: 3
        onTextEdited: control.viewModel.note = text
    }

    ListTile {
        objectName: "expiryRow"
        width: parent.width
        clickable: true
        iconName: "calendar"
        title: "Expiry Date"
        subtitle: control.viewModel ? control.viewModel.expiryText : ""
        onClicked: picker.openAt(control.viewModel.pickerYear, control.viewModel.pickerMonth)
    }

    actions: [
        TextButton {
            objectName: "quotationCancel"
            text: "CANCEL"
            onClicked: control.close()
        },
        FilledButton {
            objectName: "saveQuotation"
            text: "SAVE QUOTATION"
            busy: control.viewModel ? control.viewModel.saving : false
            onClicked: control.viewModel.save()
        }
    ]

    ExpiryPicker {
        id: picker
        viewModel: control.viewModel
    }
}
