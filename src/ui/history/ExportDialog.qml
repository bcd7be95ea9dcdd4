import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The accountant's export: two days, both included, and the four CSV files written from the
// terminal's own records, offline.
AppDialog {
    id: root
    property var viewModel: null
    readonly property alias fromField: fromField
    readonly property alias toField: toField

    title: "Export for Accountant"
    iconName: "receipt"
    preferredWidth: 420

    onAboutToShow: {
        const period = viewModel ? viewModel.exportPeriod() : ({})
        fromField.text = period.from || ""
        toField.text = period.to || ""
    }

    AppText {
        width: parent.width
        wrapMode: Text.WordWrap
        text: "Sales, sale lines, payments and expenses as CSV files, saved in the Exports folder of your documents."
    }
    InputField {
        id: fromField
        objectName: "exportFrom"
        width: parent.width
        label: "From (YYYY-MM-DD)"
        onAccepted: toField.forceActiveFocus()
    }
    InputField {
        id: toField
        objectName: "exportTo"
        width: parent.width
        label: "To (YYYY-MM-DD)"
        onAccepted: exportButton.clicked()
    }

    actions: [
        TextButton {
            objectName: "exportCancel"
            text: "Cancel"
            onClicked: root.close()
        },
        FilledButton {
            id: exportButton
            objectName: "exportConfirm"
            text: "Export"
            iconName: "document"
            onClicked: if (root.viewModel && root.viewModel.exportBooks(fromField.text, toField.text)) root.close()
        }
    ]
}
