import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The catalogue side of the selling screen: the category/brand filters, the search bar and the
// product grid with its loading, empty and no-result states.
Item {
    id: root
    required property PosViewModel vm
    property PosScanner scanner: null
    property AppServices services: null
    readonly property alias grid: grid

    function focusSearch() {
        searchField.forceActiveFocus()
        searchField.selectAll()
    }
    // Down from the search: the keyboard walks the cards with the arrows, Enter adds one.
    function focusGrid() {
        if (!grid.visible || grid.count === 0)
            return
        if (grid.currentIndex < 0 || grid.currentIndex >= grid.count)
            grid.currentIndex = 0
        grid.forceActiveFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        // The server offered an empty catalogue: the terminal sells what it holds until the
        // cashier says otherwise.
        AlertBox {
            objectName: "emptyCatalogueQuestion"
            Layout.fillWidth: true
            visible: root.vm.emptyCatalogueOffered
            title: "Empty product list"
            text: root.vm.emptyCatalogueText
            tone: AppTheme.warning
            iconName: "info"
            RowLayout {
                spacing: 8
                FilledButton {
                    objectName: "keepCatalogueButton"
                    text: "Keep products"
                    onClicked: root.vm.keepCatalogue()
                }
                OutlinedButton {
                    objectName: "emptyCatalogueButton"
                    text: "Empty catalogue"
                    onClicked: root.vm.emptyCatalogue()
                }
            }
        }

        // Filters: hidden while there are no products.
        ColumnLayout {
            objectName: "catalogueFilters"
            Layout.fillWidth: true
            visible: root.vm.hasProducts
            spacing: 10

            Row {
                spacing: 8
                Chip {
                    objectName: "categoriesSegment"
                    text: "Categories"
                    selected: !root.vm.showBrands
                    onClicked: root.vm.showBrands = false
                }
                Chip {
                    objectName: "brandsSegment"
                    text: "Brands"
                    selected: root.vm.showBrands
                    onClicked: root.vm.showBrands = true
                }
            }

            ListView {
                id: chipRow
                objectName: "chipRow"
                Layout.fillWidth: true
                Layout.preferredHeight: 34
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                header: Item {
                    width: allChip.implicitWidth + 8
                    height: 34
                    Chip {
                        id: allChip
                        objectName: "allChip"
                        text: root.vm.allChipText
                        soft: true
                        selected: (root.vm.showBrands ? root.vm.selectedBrandId : root.vm.selectedCategoryId) == null
                        onClicked: root.vm.selectChip(null)
                    }
                }
                model: root.vm.chips
                delegate: Chip {
                    required property var modelData
                    objectName: "chip_" + modelData.name
                    text: modelData.name
                    soft: true
                    selected: (root.vm.showBrands ? root.vm.selectedBrandId : root.vm.selectedCategoryId) === modelData.id
                    onClicked: root.vm.selectChip(modelData.id)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            InputField {
                id: searchField
                objectName: "posSearchField"
                Layout.fillWidth: true
                placeholderText: "Search by product name, SKU, or barcode..."
                iconName: "search"
                clearButton: true
                text: root.vm.searchText
                onTextEdited: root.vm.searchText = text
                // In scanner mode Enter on a product's code adds it and empties the field.
                onAccepted: if (root.scanner && root.scanner.submitSearch(text)) root.vm.clearSearch()
                onCleared: root.vm.clearSearch()
                Keys.onDownPressed: root.focusGrid()
            }
            IconButton {
                objectName: "quickAddProductButton"
                iconName: "add-box"
                toolTip: "Quick Add Product"
                variant: "outlined"
                size: AppTheme.fieldHeight
                iconSize: 24
                onClicked: root.vm.navigate("quickAddProduct")
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            GridView {
                id: grid
                objectName: "productGrid"
                anchors.fill: parent
                visible: root.vm.hasProducts && !root.vm.noResults
                clip: true
                model: root.vm.products
                // As many columns as fit with cards at most 220 wide, 14 apart; width 0.72 of height.
                readonly property real gap: 14
                readonly property int columns: Math.max(1, Math.ceil((width + gap) / (220 + gap)))
                cellWidth: Math.floor(width / columns)
                cellHeight: (cellWidth - gap) / 0.72 + gap
                cacheBuffer: cellHeight
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                keyNavigationEnabled: true
                currentIndex: 0
                highlightFollowsCurrentItem: true
                // The keyboard's card: a ring around the card itself (a cell holds the gap too).
                highlight: Item {
                    z: 2
                    Rectangle {
                        visible: grid.activeFocus
                        x: -3
                        y: -3
                        width: grid.cellWidth - grid.gap + 6
                        height: grid.cellHeight - grid.gap + 6
                        color: "transparent"
                        radius: 18
                        border.width: 3
                        border.color: AppTheme.primary
                    }
                }
                Keys.onReturnPressed: root.vm.addToCart(currentIndex)
                Keys.onEnterPressed: root.vm.addToCart(currentIndex)
                Keys.onSpacePressed: root.vm.addToCart(currentIndex)
                Keys.onEscapePressed: root.focusSearch()
                Keys.onUpPressed: event => {
                    if (currentIndex < columns)
                        root.focusSearch()
                    else
                        moveCurrentIndexUp()
                }
                ScrollBar.vertical: ScrollBar { }

                delegate: Item {
                    id: cell
                    required property int index
                    required property string name
                    required property string sku
                    required property url imageUrl
                    required property string priceText
                    required property string stockText
                    required property int stockState
                    width: grid.cellWidth
                    height: grid.cellHeight

                    PosProductCard {
                        objectName: "posProductCard"
                        width: parent.width - grid.gap
                        height: parent.height - grid.gap
                        name: cell.name
                        sku: cell.sku
                        imageUrl: cell.imageUrl
                        priceText: cell.priceText
                        stockText: cell.stockText
                        stockState: cell.stockState
                        onClicked: root.vm.addToCart(cell.index)
                    }
                }
            }

            Spinner {
                objectName: "catalogueSpinner"
                anchors.centerIn: parent
                running: root.vm.isLoading
                visible: running
                size: 40
            }

            EmptyState {
                objectName: "catalogueEmpty"
                anchors.centerIn: parent
                visible: !root.vm.hasProducts && !root.vm.isLoading
                iconName: "inventory"
                text: "No products found"
                actionText: "Refresh"
                actionIconName: "refresh"
                onActionClicked: root.vm.refresh()
            }

            EmptyState {
                objectName: "catalogueNoResults"
                anchors.centerIn: parent
                visible: root.vm.noResults
                iconName: "search-off"
                text: root.vm.noResultsText
            }
        }
    }
}
