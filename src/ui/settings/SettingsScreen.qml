import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The terminal's own settings: the account, the business facts kept on this terminal, its
// branch, the receipt printer and the sync interval. Only "Save" writes the form; the printer
// switch writes at once.
Page {
    id: root
    objectName: "settingsScreen"
    Accessible.name: "Settings"
    property AppServices services: null
    readonly property alias viewModel: vm

    background: Rectangle { color: AppTheme.background }

    SettingsViewModel {
        id: vm
        services: root.services
    }

    Component.onCompleted: vm.opened()

    header: AppBar {
        title: "Settings"
        showBack: true
        onBackClicked: vm.back()

        FilledButton {
            objectName: "saveButton"
            text: "Save"
            iconName: "save"
            onClicked: vm.save()
        }
    }

    KeepFocusInView { flickable: scroller.contentItem }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            x: (scroller.availableWidth - width) / 2
            width: Math.min(800, scroller.availableWidth - 48)
            spacing: 8

            SectionHeading { Layout.topMargin: 24; text: "Account" }
            Card {
                Layout.fillWidth: true
                padding: 8
                ListTile {
                    width: parent.width
                    iconName: "person"
                    title: "User Account"
                    subtitle: "Logged in"
                    OutlinedButton {
                        objectName: "settingsLogoutButton"
                        text: "Logout"
                        iconName: "logout"
                        danger: true
                        onClicked: vm.logout()
                    }
                }
            }

            SectionHeading { Layout.topMargin: 16; text: "Business Information" }
            Card {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 16
                    InputField {
                        objectName: "businessNameField"
                        Layout.fillWidth: true
                        label: "Business Name"
                        iconName: "business"
                        text: vm.businessName
                        errorText: vm.businessNameError
                        onTextEdited: vm.businessName = text
                    }
                    MultiLineField {
                        objectName: "businessAddressField"
                        Layout.fillWidth: true
                        label: "Business Address"
                        iconName: "location"
                        lines: 2
                        text: vm.businessAddress
                        onTextEdited: vm.businessAddress = text
                    }
                    InputField {
                        objectName: "businessPhoneField"
                        Layout.fillWidth: true
                        label: "Business Phone"
                        iconName: "phone"
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        validator: RegularExpressionValidator { regularExpression: /[0-9+()\- ]*/ }
                        text: vm.businessPhone
                        onTextEdited: vm.businessPhone = text
                    }
                }
            }

            SectionHeading { Layout.topMargin: 16; text: "Terminal Configuration" }
            Card {
                Layout.fillWidth: true
                padding: vm.hasLocations ? 20 : 8
                // One child, so the card takes the height of whichever row is shown.
                Column {
                    width: parent.width
                    ListTile {
                        objectName: "noLocations"
                        width: parent.width
                        visible: !vm.hasLocations
                        iconName: "store"
                        title: "No locations linked."
                        subtitle: "Default location mapping will be used."
                    }
                    DropDownField {
                        id: locationField
                        objectName: "locationField"
                        width: parent.width
                        visible: vm.hasLocations
                        label: "Active Branch / Location"
                        iconName: "store"
                        model: vm.locations
                        textRole: "name"
                        valueRole: "id"
                        currentIndex: vm.selectedLocationIndex
                        onActivated: index => vm.chooseLocationAt(index)
                        // The list can arrive after the choice: show the choice again then.
                        onCountChanged: currentIndex = Qt.binding(() => vm.selectedLocationIndex)
                    }
                }
            }

            SectionHeading { Layout.topMargin: 16; text: "Hardware Configuration" }
            Card {
                Layout.fillWidth: true
                padding: 8
                Column {
                width: parent.width
                spacing: 4
                SwitchTile {
                    id: thermalSwitch
                    objectName: "thermalPrinterSwitch"
                    width: parent.width
                    iconName: "print"
                    title: "Use Thermal Printer"
                    subtitle: "Optimizes receipts for 80mm rolls and prints directly."
                    checked: vm.useThermalPrinter
                    onToggled: {
                        vm.setUseThermalPrinter(checked)
                        // Follow the stored value again, whatever the write did.
                        checked = Qt.binding(() => vm.useThermalPrinter)
                    }
                }
                DropDownField {
                    objectName: "receiptPrinterField"
                    width: parent.width
                    label: "Receipt Printer (Quick Print)"
                    iconName: "print"
                    model: vm.receiptPrinters
                    textRole: "label"
                    valueRole: "name"
                    currentIndex: vm.receiptPrinterIndex
                    onActivated: index => vm.chooseReceiptPrinterAt(index)
                    onCountChanged: currentIndex = Qt.binding(() => vm.receiptPrinterIndex)
                }
                SwitchTile {
                    objectName: "cashDrawerSwitch"
                    width: parent.width
                    iconName: "cash"
                    title: "Open Cash Drawer"
                    subtitle: "Opens the drawer on the receipt printer after a cash sale and on No Sale."
                    checked: vm.cashDrawer
                    onToggled: {
                        vm.setCashDrawer(checked)
                        checked = Qt.binding(() => vm.cashDrawer)
                    }
                }
                SwitchTile {
                    objectName: "scannerModeSwitch"
                    width: parent.width
                    iconName: "search"
                    title: "Scanner Mode"
                    subtitle: "A scanned barcode adds its product to the cart at once."
                    checked: vm.scannerMode
                    onToggled: {
                        vm.setScannerMode(checked)
                        checked = Qt.binding(() => vm.scannerMode)
                    }
                }
                Row {
                    visible: vm.scannerMode
                    width: parent.width
                    leftPadding: 12
                    rightPadding: 12
                    bottomPadding: 8
                    spacing: 16
                    readonly property real fieldWidth: (width - leftPadding - rightPadding - spacing) / 2
                    InputField {
                        objectName: "scanMinLengthField"
                        width: parent.fieldWidth
                        label: "Fewest keys in a scan"
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: vm.scanMinLengthText
                        errorText: vm.scanMinLengthError
                        onTextEdited: vm.scanMinLengthText = text
                    }
                    InputField {
                        objectName: "scanKeyGapField"
                        width: parent.fieldWidth
                        label: "Most time between keys (ms)"
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: vm.scanKeyGapText
                        errorText: vm.scanKeyGapError
                        onTextEdited: vm.scanKeyGapText = text
                    }
                }
                }
            }

            SectionHeading { Layout.topMargin: 16; text: "Synchronization" }
            Card {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    AppText {
                        objectName: "syncIntervalText"
                        text: vm.syncIntervalText
                        font.pixelSize: 15
                        font.weight: Font.Medium
                    }
                    ValueSlider {
                        id: intervalSlider
                        objectName: "syncIntervalSlider"
                        Layout.fillWidth: true
                        from: 30
                        to: 300
                        stepSize: 10
                        value: vm.syncInterval
                        valueText: Math.round(value) + "s"
                        onMoved: vm.moveSyncInterval(value)
                    }
                }
            }

            SectionHeading { Layout.topMargin: 16; text: "About" }
            Card {
                Layout.fillWidth: true
                Layout.bottomMargin: 32
                padding: 8
                ListTile {
                    width: parent.width
                    iconName: "info"
                    title: "Version"
                    subtitle: AppInfo.version
                }
            }
        }
    }
}
