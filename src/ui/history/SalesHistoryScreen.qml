import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The sales stored on the terminal, newest first: filtered by upload state, searched by local
// id or contact id, each opening its details, its void or its return.
Page {
    id: root
    objectName: "salesHistoryScreen"
    Accessible.name: "Sales History"
    property AppServices services: null
    readonly property alias viewModel: vm
    readonly property alias detailsDialog: detailsDialog
    readonly property alias voidDialog: voidDialog
    readonly property alias exportDialog: exportDialog

    background: Rectangle { color: AppTheme.background }

    SalesHistoryViewModel {
        id: vm
        services: root.services
    }

    Component.onCompleted: {
        vm.opened()
        Qt.callLater(() => searchField.forceActiveFocus())
    }

    header: AppBar {
        title: "Sales History"
        showBack: true
        onBackClicked: vm.back()

        OutlinedButton {
            objectName: "historyExport"
            text: "Export"
            iconName: "document"
            onClicked: exportDialog.open()
        }

        bottomContent: InputField {
            id: searchField
            objectName: "historySearchField"
            width: parent.width
            placeholderText: "Search by ID or customer..."
            iconName: "search"
            clearButton: true
            onTextEdited: vm.searchText = text
            onCleared: vm.searchText = ""
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 8
            spacing: 8
            Chip {
                objectName: "allChip"
                text: vm.allText
                selected: vm.filter === "all"
                onClicked: vm.filter = "all"
            }
            Chip {
                objectName: "syncedChip"
                text: vm.syncedText
                selected: vm.filter === "synced"
                onClicked: vm.filter = "synced"
            }
            Chip {
                objectName: "unsyncedChip"
                text: vm.unsyncedText
                selected: vm.filter === "unsynced"
                onClicked: vm.filter = "unsynced"
            }
        }

        ListView {
            id: list
            objectName: "salesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !vm.isEmpty
            clip: true
            model: vm.sales
            spacing: 10
            topMargin: 8
            bottomMargin: 16
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            delegate: SaleCard {
                x: 16
                width: list.width - 32
                onClicked: detailsDialog.showSale(localId)
            }
        }

        EmptyState {
            objectName: "historyEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: vm.isEmpty
            iconName: "receipt"
            text: "No sales found"
        }
    }

    SaleDetailsDialog {
        id: detailsDialog
        objectName: "saleDetailsDialog"
        onVoidRequested: localId => {
            if (vm.mayVoid()) {
                detailsDialog.close()
                voidDialog.localId = localId
                voidDialog.open()
            }
        }
        onReturnRequested: localId => {
            if (vm.startReturn(localId))
                detailsDialog.close()
        }
        onReprintRequested: localId => vm.reprint(localId)
        function showSale(localId) {
            sale = vm.details(localId)
            open()
        }
    }

    ConfirmDialog {
        id: voidDialog
        objectName: "voidDialog"
        property string localId: ""
        title: "Void Sale"
        text: "This sale is not synced yet. Do you want to void it? \n\nThis will delete the sale record and REVERT the stock levels."
        cancelText: "Cancel"
        confirmText: "Void Sale"
        destructive: true
        onConfirmed: vm.voidSale(localId)
    }

    ExportDialog {
        id: exportDialog
        objectName: "exportDialog"
        viewModel: vm
    }
}
