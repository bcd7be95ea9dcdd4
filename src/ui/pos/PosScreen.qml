import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The selling screen: the top bar, then the cart panel (45 %) beside the catalogue (55 %).
// Below 900 pixels of width the middle row keeps 900 and scrolls sideways. The footer's
// actions sit in footerRegion along the bottom.
Page {
    id: root
    objectName: "posScreen"
    Accessible.name: "Point of Sale"
    property AppServices services: null
    readonly property alias viewModel: posVm
    readonly property alias cartViewModel: cartVm
    readonly property alias scanner: scanner
    readonly property alias footerRegion: footerRegion

    background: Rectangle { color: AppTheme.background }

    PosViewModel {
        id: posVm
        services: root.services
    }
    CartPanelViewModel {
        id: cartVm
        services: root.services
    }
    // Scanner mode: codes caught anywhere on the window add their product.
    PosScanner {
        id: scanner
        services: root.services
        window: root.Window.window
        onTop: root.StackView.status === StackView.Active || root.StackView.view === null
    }

    Component.onCompleted: posVm.opened()

    // The three loads start once the screen has been drawn.
    Connections {
        id: firstFrame
        target: root.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            posVm.startLoads()
        }
    }

    // F2 focuses the search bar, as the shortcuts card says.
    Shortcut {
        sequence: "F2"
        enabled: root.StackView.status === StackView.Active
        onActivated: catalogue.focusSearch()
    }

    // F6 puts the keyboard on the cart's selected line (its quantity).
    Shortcut {
        sequence: "F6"
        enabled: root.StackView.status === StackView.Active
        onActivated: cartPanel.focusCart()
    }

    header: PosTopBar {
        id: topBar
        services: root.services
    }

    // The actions that end or park the sale, across the whole width; their keys work only
    // while this screen is on top.
    footer: PosFooter {
        id: footerRegion
        objectName: "footerRegion"
        services: root.services
        active: root.StackView.status === StackView.Active
    }

    Flickable {
        id: middle
        objectName: "middleRow"
        anchors.fill: parent
        contentWidth: Math.max(width, 900)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: contentWidth > width
        ScrollBar.horizontal: ScrollBar { policy: middle.interactive ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        RowLayout {
            id: row
            objectName: "middleRowContent"
            width: middle.contentWidth
            height: middle.height
            spacing: 0

            ColumnLayout {
                Layout.preferredWidth: row.width * 0.45
                Layout.maximumWidth: row.width * 0.45
                Layout.fillHeight: true
                spacing: 0

                CartPanel {
                    id: cartPanel
                    objectName: "cartPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    vm: cartVm
                    onLeaveCart: catalogue.focusSearch()
                }

            }

            Rectangle {
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: AppTheme.border
            }

            CataloguePane {
                id: catalogue
                objectName: "catalogue"
                Layout.fillWidth: true
                Layout.fillHeight: true
                vm: posVm
                scanner: scanner
                services: root.services
            }
        }
    }
}
