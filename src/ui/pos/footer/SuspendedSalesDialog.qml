import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// "Suspended Sales": the parked carts, the latest first, following the box while open.
// Pressing one recalls it into the cart and closes the dialog.
AppDialog {
    id: control
    // The keyboard starts on the latest entry: Enter recalls it, Tab walks the others.
    onOpened: Qt.callLater(() => {
        const first = list.itemAtIndex(0)
        if (first)
            first.children[0].forceActiveFocus()
    })
    objectName: "suspendedSalesDialog"
    property AppServices services: null
    readonly property alias viewModel: vm

    title: "Suspended Sales"
    iconName: "pause"
    preferredWidth: 548

    SuspendedSalesViewModel {
        id: vm
        services: control.services
        // The list is rebuilt by the recall itself, taking the pressed row with it: the
        // dialog closes from here, not from the row.
        onRecalled: control.close()
    }

    Item {
        width: Math.min(500, parent.width)
        height: 400

        ListView {
            id: list
            objectName: "suspendedSalesList"
            anchors.fill: parent
            visible: !vm.isEmpty
            clip: true
            model: vm.sales
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            delegate: Column {
                id: entry
                required property var modelData
                required property int index
                width: list.width

                ListTile {
                    objectName: "suspendedSale" + entry.index
                    width: parent.width
                    clickable: true
                    iconName: "receipt"
                    title: entry.modelData.title
                    subtitle: entry.modelData.subtitle
                    onClicked: vm.recall(entry.modelData.key)
                    Accessible.description: entry.modelData.subtitle + ", " + entry.modelData.totalText

                    AppText {
                        text: entry.modelData.totalText
                        font.weight: Font.Bold
                        color: AppTheme.primary
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppTheme.divider
                    visible: entry.index < list.count - 1
                }
            }
        }

        EmptyState {
            objectName: "suspendedSalesEmpty"
            anchors.fill: parent
            visible: vm.isEmpty
            iconName: "pause"
            text: "No suspended sales found"
        }
    }

    actions: [
        TextButton {
            objectName: "suspendedSalesClose"
            text: "Close"
            onClicked: control.close()
        }
    ]
}
