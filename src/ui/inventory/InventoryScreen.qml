import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The stored catalogue as a grid of cards with price and stock, searched by name or SKU and
// refreshed from the server on request. Cards are made only for what is on screen.
Page {
    id: root
    objectName: "inventoryScreen"
    Accessible.name: "Inventory"
    property AppServices services: null
    readonly property alias viewModel: vm
    readonly property alias grid: grid

    background: Rectangle { color: AppTheme.background }

    InventoryViewModel {
        id: vm
        services: root.services
    }

    Component.onCompleted: {
        vm.opened()
        Qt.callLater(() => searchField.forceActiveFocus())
    }

    header: AppBar {
        title: "Inventory"
        showBack: true
        onBackClicked: vm.back()

        IconButton {
            objectName: "refreshButton"
            iconName: "refresh"
            toolTip: "Sync Inventory"
            busy: vm.busy
            onClicked: vm.refresh()
        }

        bottomContent: InputField {
            id: searchField
            objectName: "searchField"
            width: parent.width
            placeholderText: "Search products..."
            iconName: "search"
            clearButton: true
            onTextEdited: vm.searchText = text
            onCleared: vm.searchText = ""
        }
    }

    GridView {
        id: grid
        objectName: "productGrid"
        anchors.fill: parent
        anchors.margins: 24
        anchors.rightMargin: 8
        visible: !vm.isEmpty
        clip: true
        model: vm.products
        // Cards at most 300 wide, 16 apart, three wide for four high.
        readonly property real gap: 16
        readonly property int columns: Math.max(1, Math.ceil((width - 16 + gap) / (300 + gap)))
        cellWidth: Math.floor((width - 16) / columns)
        cellHeight: (cellWidth - gap) * 4 / 3 + gap
        cacheBuffer: cellHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }

        delegate: Item {
            required property string name
            required property string skuText
            required property url imageUrl
            required property string priceText
            required property string stockText
            required property bool lowStock
            width: grid.cellWidth
            height: grid.cellHeight

            ProductCard {
                objectName: "productCard"
                x: 0
                y: 0
                width: parent.width - grid.gap
                height: parent.height - grid.gap
                name: parent.name
                skuText: parent.skuText
                imageUrl: parent.imageUrl
                priceText: parent.priceText
                stockText: parent.stockText
                lowStock: parent.lowStock
            }
        }
    }

    EmptyState {
        objectName: "inventoryEmpty"
        anchors.centerIn: parent
        visible: vm.isEmpty
        iconName: "inventory"
        text: vm.emptyText
        actionText: vm.showSyncButton ? "Sync from server" : ""
        actionIconName: "sync"
        onActionClicked: vm.refresh()
    }
}
