import QtQuick
import QtQuick.Layouts
import Brimtel

// Every themed control in its states, for the controls test and for people to look at.
Rectangle {
    id: gallery
    width: 1360
    height: grid.implicitHeight + 48
    color: AppTheme.background

    property string lastClicked: ""
    property int clicks: 0
    property int toggles: 0
    property int confirms: 0
    property int cancels: 0
    property bool busy: true
    property bool userEnabled: true
    readonly property alias notices: noticeCenter

    function hit(name) {
        lastClicked = name
        clicks++
    }

    NoticeCenter { id: noticeCenter; objectName: "galleryNotices" }

    GridLayout {
        id: grid
        x: 24
        y: 24
        width: parent.width - 48
        columns: 3
        columnSpacing: 20
        rowSpacing: 20

        // Buttons
        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            ColumnLayout {
                anchors.fill: parent
                spacing: 12
                SectionHeading { text: "Buttons" }
                Flow {
                    Layout.fillWidth: true
                    spacing: 10
                    FilledButton { objectName: "filled"; text: "Sync Now"; iconName: "sync"; onClicked: gallery.hit(objectName) }
                    FilledButton { objectName: "filledDanger"; text: "Reset Now"; danger: true; onClicked: gallery.hit(objectName) }
                    FilledButton { objectName: "filledDisabled"; text: "Disabled"; enabled: false; onClicked: gallery.hit(objectName) }
                    FilledButton {
                        objectName: "filledBusy"; text: "LOGIN TO ACCOUNT"; busy: gallery.busy
                        enabled: gallery.userEnabled
                        onClicked: gallery.hit(objectName)
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 10
                    OutlinedButton { objectName: "outlined"; text: "Logout"; iconName: "logout"; onClicked: gallery.hit(objectName) }
                    OutlinedButton { objectName: "outlinedDanger"; text: "Reset Cache"; danger: true; onClicked: gallery.hit(objectName) }
                    OutlinedButton { objectName: "outlinedDisabled"; text: "Disabled"; enabled: false; onClicked: gallery.hit(objectName) }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 10
                    TextButton { objectName: "text"; text: "Cancel"; onClicked: gallery.hit(objectName) }
                    TextButton { objectName: "textDanger"; text: "Add Expense"; danger: true; onClicked: gallery.hit(objectName) }
                    TextButton { objectName: "textDisabled"; text: "Disabled"; enabled: false; onClicked: gallery.hit(objectName) }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    IconButton { objectName: "iconFlat"; iconName: "arrow-back"; toolTip: "Back"; onClicked: gallery.hit(objectName) }
                    IconButton { objectName: "iconOutlined"; iconName: "monitor"; toolTip: "Customer Display"; variant: "outlined"; onClicked: gallery.hit(objectName) }
                    IconButton { objectName: "iconFilled"; iconName: "add-box"; toolTip: "Quick Add Product"; variant: "filled"; onClicked: gallery.hit(objectName) }
                    IconButton { objectName: "iconBusy"; iconName: "refresh"; toolTip: "Sync Inventory"; variant: "outlined"; busy: true; onClicked: gallery.hit(objectName) }
                    IconButton { objectName: "iconDisabled"; iconName: "calculator"; toolTip: "Calculator"; variant: "outlined"; enabled: false; onClicked: gallery.hit(objectName) }
                }
                SectionHeading { text: "Chips and badges" }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Chip { objectName: "chipAll"; text: "All Categories"; selected: true; onClicked: gallery.hit(objectName) }
                    Chip { objectName: "chipDrinks"; text: "Drinks"; onClicked: gallery.hit(objectName) }
                    Chip { objectName: "chipCash"; text: "Cash"; iconName: "cash"; onClicked: gallery.hit(objectName) }
                    Chip { objectName: "chipSoft"; text: "Brands"; selected: true; soft: true; onClicked: gallery.hit(objectName) }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Badge { text: "9"; iconName: "inventory"; tone: AppTheme.error }
                    Badge { text: "12"; iconName: "inventory"; tone: AppTheme.success }
                    Badge { text: "OUT OF STOCK"; tone: AppTheme.error; filled: true }
                    Badge { text: "Stock: 5"; tone: AppTheme.warning }
                }
                SectionHeading { text: "Progress" }
                LinearProgress { objectName: "progressLow"; Layout.fillWidth: true; value: 0.02 }
                LinearProgress { objectName: "progress"; Layout.fillWidth: true; value: 0.6 }
                RowLayout {
                    spacing: 12
                    Spinner { running: true }
                    Spinner { running: true; size: 16; color: AppTheme.secondary }
                    AppText { text: "Syncing..."; color: AppTheme.hint }
                }
                Item { Layout.fillHeight: true }
            }
        }

        // Fields and choices
        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            ColumnLayout {
                anchors.fill: parent
                spacing: 12
                SectionHeading { text: "Fields" }
                InputField { objectName: "username"; Layout.fillWidth: true; label: "Username"; iconName: "person" }
                InputField { objectName: "password"; Layout.fillWidth: true; label: "Password"; iconName: "lock"; password: true; text: "secret" }
                InputField {
                    objectName: "businessName"; Layout.fillWidth: true; label: "Business Name"; iconName: "business"
                    errorText: "Please enter business name"
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    InputField { objectName: "amount"; Layout.fillWidth: true; label: "Amount"; prefixText: "₦ "; placeholderText: "0.00" }
                    InputField { objectName: "percentage"; Layout.fillWidth: true; label: "Percentage"; suffixText: "%"; text: "12.5" }
                }
                InputField {
                    objectName: "search"; Layout.fillWidth: true; iconName: "search"; clearButton: true
                    placeholderText: "Search by product name, SKU, or barcode..."
                }
                InputField { objectName: "disabledField"; Layout.fillWidth: true; label: "Read only"; text: "Headquarter"; enabled: false }
                SectionHeading { text: "Choices" }
                CheckOption { objectName: "remember"; text: "Remember Me" }
                CheckOption { objectName: "rememberChecked"; text: "Checked"; checked: true }
                DropDownField {
                    objectName: "branch"; Layout.fillWidth: true
                    label: "Active Branch / Location"; iconName: "store"; hint: "Choose a location"
                    model: [ { name: "Headquarter", id: 1 }, { name: "Ikeja Branch", id: 4 }, { name: "Lekki Branch", id: 7 } ]
                    textRole: "name"; valueRole: "id"
                    currentIndex: -1
                }
                Item { Layout.fillHeight: true }
            }
        }

        // Cards, tiles and the rest
        Card {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            ColumnLayout {
                anchors.fill: parent
                spacing: 10
                SectionHeading { text: "Tiles" }
                ListTile {
                    objectName: "accountTile"; Layout.fillWidth: true
                    iconName: "person"; title: "User Account"; subtitle: "Logged in"
                    OutlinedButton { objectName: "tileLogout"; text: "Logout"; iconName: "logout"; danger: true; onClicked: gallery.hit(objectName) }
                }
                ListTile { objectName: "versionTile"; Layout.fillWidth: true; iconName: "info"; title: "Version"; subtitle: "1.0.0"; clickable: true; onClicked: gallery.hit(objectName) }
                SwitchTile {
                    objectName: "thermal"; Layout.fillWidth: true
                    iconName: "print"; title: "Use Thermal Printer"
                    subtitle: "Optimizes receipts for 80mm rolls and prints directly."
                    checked: true
                    onToggled: gallery.toggles++
                }
                AppText { objectName: "intervalText"; text: "Sync Interval: " + interval.value + "s"; color: AppTheme.surfaceText }
                ValueSlider {
                    id: interval
                    objectName: "interval"; Layout.fillWidth: true
                    from: 30; to: 300; stepSize: 10; value: 60
                    valueText: Math.round(value) + "s"
                }
                AlertBox { objectName: "loginError"; Layout.fillWidth: true; text: "Login failed: Invalid user credentials" }
                AlertBox {
                    objectName: "syncFailed"; Layout.fillWidth: true; centered: true
                    title: "Sync Failed"; text: "Internet connection required for initial sync."
                    FilledButton { Layout.alignment: Qt.AlignHCenter; objectName: "tryAgain"; text: "Try Again"; iconName: "refresh"; onClicked: gallery.hit(objectName) }
                }
                Item { Layout.fillHeight: true }
            }
        }

        // Status cards and quick actions across the bottom
        RowLayout {
            Layout.columnSpan: 3
            Layout.fillWidth: true
            spacing: 20
            StatusCard {
                objectName: "totalSales"; Layout.fillWidth: true; Layout.preferredWidth: 1; Layout.alignment: Qt.AlignTop
                iconName: "wallet"; accent: AppTheme.primary; label: "Total Sales"; value: "₦12,450.00"; caption: "Cumulative Revenue"
            }
            StatusCard {
                objectName: "syncCard"; Layout.fillWidth: true; Layout.preferredWidth: 1; Layout.alignment: Qt.AlignTop
                iconName: "cloud-upload"; accent: AppTheme.warning; label: "Synchronization"; value: "3"; caption: "Pending Sales"
                FilledButton { objectName: "syncNow"; Layout.fillWidth: true; text: "Sync Now"; onClicked: gallery.hit(objectName) }
            }
            StatusCard {
                objectName: "connectionCard"; Layout.fillWidth: true; Layout.preferredWidth: 1; Layout.alignment: Qt.AlignTop
                iconName: "cloud-off"; accent: AppTheme.error; label: "Connection"; value: "Offline"; caption: "Working Offline"
            }
            StatusCard {
                objectName: "syncingCard"; Layout.fillWidth: true; Layout.preferredWidth: 1; Layout.alignment: Qt.AlignTop
                iconName: "cloud-done"; accent: AppTheme.success; label: "Synchronization"; busy: true
                value: "Syncing..."; caption: "Processing local data"
            }
        }
        RowLayout {
            Layout.columnSpan: 3
            Layout.fillWidth: true
            spacing: 16
            QuickActionButton { objectName: "actionPos"; text: "Point of Sale"; iconName: "point-of-sale"; accent: AppTheme.secondary; onClicked: gallery.hit(objectName) }
            QuickActionButton { objectName: "actionHistory"; text: "Sales History"; iconName: "history"; onClicked: gallery.hit(objectName) }
            QuickActionButton { objectName: "actionInventory"; text: "Inventory"; iconName: "inventory"; onClicked: gallery.hit(objectName) }
            QuickActionButton { objectName: "actionSettings"; text: "Settings"; iconName: "settings"; onClicked: gallery.hit(objectName) }
            QuickActionButton { objectName: "actionDisplay"; text: "Customer Display"; iconName: "monitor"; onClicked: gallery.hit(objectName) }
            QuickActionButton { objectName: "actionClose"; text: "Close Register"; iconName: "cash"; accent: AppTheme.error; onClicked: gallery.hit(objectName) }
            EmptyState {
                Layout.fillWidth: true
                objectName: "emptyState"
                iconName: "inventory"; text: "No products in inventory"
                actionText: "Sync from server"; actionIconName: "sync"
                onActionClicked: gallery.hit(objectName)
            }
        }
    }

    ConfirmDialog {
        id: confirm
        objectName: "resetDialog"
        title: "Reset Sales Cache?"
        text: "This will delete all unsynced sales currently stored on this device. Use this only if you want to clear data from other accounts."
        cancelText: "Cancel"
        confirmText: "Reset Now"
        destructive: true
        onConfirmed: gallery.confirms++
        onCancelled: gallery.cancels++
    }

    NoticeHost {
        objectName: "galleryNoticeHost"
        center: noticeCenter
    }
}
