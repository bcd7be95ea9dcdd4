import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The home screen of a logged-in terminal: the greeting, the figures at a glance, the sync and
// connection cards and the ways to the other screens. Every figure is the view-model's.
Page {
    id: root
    objectName: "dashboardScreen"
    Accessible.name: "Dashboard"
    property AppServices services: null
    readonly property alias viewModel: vm
    readonly property alias resetDialog: resetDialog

    background: Rectangle { color: AppTheme.background }

    DashboardViewModel {
        id: vm
        services: root.services
    }

    Component.onCompleted: {
        vm.opened()
        vm.logWhenDrawn(Window.window)
    }
    // The first frame that shows the screen is logged for the start-up measurement and the tour.
    readonly property QtObject shownIn: Window.window
    onShownInChanged: vm.logWhenDrawn(shownIn)

    header: AppBar {
        title: "Brimtel POS"
        SessionMark {
            id: session
            objectName: "sessionMark"
            services: root.services
        }
        IconButton {
            objectName: "logoutButton"
            iconName: "logout"
            toolTip: "Logout"
            onClicked: vm.logout()
        }
    }

    ConfirmDialog {
        id: resetDialog
        objectName: "resetDialog"
        title: "Reset Sales Cache?"
        text: "This will delete all unsynced sales currently stored on this device. Use this only if you want to clear data from other accounts."
        cancelText: "Cancel"
        confirmText: "Reset Now"
        destructive: true
        onConfirmed: vm.resetCache()
    }

    // The quick actions: after the figures on a tall window; right under the greeting on a
    // short one (1024x768, 1280x800), so "Point of Sale" is whole on the first view.
    readonly property bool shortWindow: (root.Window.window ? root.Window.window.height : height) < 900
    Component {
        id: quickActionsComponent
        ColumnLayout {
            spacing: 0
            SectionHeading {
                Layout.topMargin: 16
                text: "Quick Actions"
                font.pixelSize: AppTheme.titleSize
            }

            Flow {
                objectName: "quickActions"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 24
                spacing: 16

                QuickActionButton {
                    objectName: "posAction"
                    text: "Point of Sale"
                    iconName: "point-of-sale"
                    accent: AppTheme.primary
                    onClicked: vm.openPointOfSale()
                }
                QuickActionButton {
                    objectName: "salesHistoryAction"
                    text: "Sales History"
                    iconName: "history"
                    accent: AppTheme.info
                    onClicked: vm.navigate("salesHistory")
                }
                QuickActionButton {
                    objectName: "inventoryAction"
                    text: "Inventory"
                    iconName: "inventory"
                    accent: AppTheme.primary
                    onClicked: vm.navigate("inventory")
                }
                QuickActionButton {
                    objectName: "settingsAction"
                    text: "Settings"
                    iconName: "settings"
                    accent: AppTheme.hint
                    onClicked: vm.navigate("settings")
                }
                QuickActionButton {
                    objectName: "customerDisplayAction"
                    text: "Customer Display"
                    iconName: "monitor"
                    accent: AppTheme.secondary
                    onClicked: vm.openCustomerDisplay()
                }
                QuickActionButton {
                    objectName: "switchCashierAction"
                    text: "Switch Cashier"
                    iconName: "person"
                    accent: AppTheme.primary
                    onClicked: session.viewModel.switchCashier()
                }
                QuickActionButton {
                    objectName: "closeRegisterAction"
                    visible: vm.hasOpenRegister
                    text: "Close Register"
                    iconName: "lock"
                    accent: AppTheme.error
                    onClicked: vm.navigate("closeRegister")
                }
            }
        }
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        // Keyboard users Tab down to the quick actions: bring the focused control into view.
        readonly property Item focusedItem: root.Window.activeFocusItem
        onFocusedItemChanged: {
            let item = focusedItem
            for (let p = item; p; p = p.parent) {
                if (p === content) {
                    const flick = scroller.contentItem
                    const top = item.mapToItem(content, 0, 0).y
                    const bottom = top + item.height
                    if (bottom > flick.contentY + flick.height)
                        flick.contentY = Math.min(bottom + 24 - flick.height, Math.max(0, flick.contentHeight - flick.height))
                    else if (top < flick.contentY)
                        flick.contentY = Math.max(0, top - 24)
                    return
                }
            }
        }

        ColumnLayout {
            id: content
            x: 32
            width: scroller.availableWidth - 64
            spacing: 0

            // Greeting
            AppText {
                objectName: "greeting"
                Layout.topMargin: 20
                text: vm.greeting
                font.pixelSize: AppTheme.subtitleSize
                color: AppTheme.hint
            }
            AppText {
                objectName: "businessName"
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: vm.businessName
                font.pixelSize: AppTheme.displaySize
                font.weight: Font.Bold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Loader {
                Layout.fillWidth: true
                Layout.topMargin: 4
                active: root.shortWindow
                visible: active
                sourceComponent: quickActionsComponent
            }

            // Status row
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 20

                StatusCard {
                    objectName: "totalSalesCard"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    label: "Total Sales"
                    iconName: "wallet"
                    accent: AppTheme.secondary
                    value: vm.totalSalesText
                    caption: "Cumulative Revenue"
                }
                StatusCard {
                    objectName: "salesTodayCard"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    label: "Sales Today"
                    iconName: "receipt"
                    accent: AppTheme.info
                    value: vm.salesTodayText
                    caption: vm.todayText
                }
                StatusCard {
                    objectName: "inventoryCard"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    label: "Inventory"
                    iconName: "inventory"
                    accent: AppTheme.primary
                    value: vm.productCountText
                    caption: "Products in Catalog"
                }
            }

            // Synchronisation and connection
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 20
                spacing: 20

                StatusCard {
                    id: syncCard
                    objectName: "syncCard"
                    readonly property bool healthy: vm.pendingSales === 0
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    label: "SYNCHRONIZATION"
                    accent: healthy ? AppTheme.success : AppTheme.warning
                    iconName: healthy ? "cloud-done" : "cloud-upload"
                    busy: vm.isSyncing
                    value: vm.isSyncing ? "Syncing..." : String(vm.pendingSales)
                    caption: vm.isSyncing ? "Processing local data" : "Pending Sales"

                    FilledButton {
                        objectName: "syncNowButton"
                        Layout.fillWidth: true
                        text: vm.isSyncing ? "Syncing..." : "Sync Now"
                        iconName: vm.isSyncing ? "" : "sync"
                        enabled: !vm.isSyncing
                        onClicked: vm.syncNow()
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        implicitHeight: 1
                        color: AppTheme.divider
                    }
                    TextButton {
                        objectName: "resetCacheButton"
                        Layout.fillWidth: true
                        text: "Reset Cache"
                        danger: true
                        onClicked: resetDialog.open()
                    }
                }

                StatusCard {
                    objectName: "connectionCard"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    label: "Connection"
                    accent: vm.isOnline ? AppTheme.success : AppTheme.error
                    iconName: vm.isOnline ? "cloud-done" : "cloud-off"
                    value: vm.isOnline ? "Online" : "Offline"
                    caption: vm.isOnline ? "Terminal Connected" : "Working Offline"
                }

                Item {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                }
            }

            Loader {
                Layout.fillWidth: true
                active: !root.shortWindow
                visible: active
                sourceComponent: quickActionsComponent
            }
        }
    }
}
