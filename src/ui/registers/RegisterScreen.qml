import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// Opens a shift: the cash counted into the drawer, then the selling screen takes this place.
Page {
    id: root
    objectName: "registerScreen"
    Accessible.name: "Open Register"
    property AppServices services: null
    readonly property alias viewModel: vm

    background: Rectangle { color: AppTheme.background }

    OpenRegisterViewModel {
        id: vm
        services: root.services
    }

    Component.onCompleted: {
        vm.opened()
        Qt.callLater(() => amountField.forceActiveFocus())
    }

    header: AppBar {
        title: "Open Register"
        showBack: true
        onBackClicked: vm.back()
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        // Set here rather than taken from the content, which centres itself in the view.
        contentHeight: Math.max(card.implicitHeight + 48, availableHeight)

        Item {
            width: scroller.availableWidth
            height: scroller.contentHeight

            Card {
                id: card
                objectName: "openRegisterCard"
                anchors.centerIn: parent
                width: Math.min(440, parent.width - 48)
                padding: 32

                ColumnLayout {
                    width: parent.width
                    spacing: 16

                    Icon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "point-of-sale"
                        size: 64
                        color: AppTheme.primary
                    }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: "Open Cash Drawer"
                        font.pixelSize: AppTheme.headlineSize
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: "Please enter the exact cash amount currently in the register to start your shift."
                        color: AppTheme.hint
                        wrapMode: Text.Wrap
                    }
                    InputField {
                        id: amountField
                        objectName: "startingCashField"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        label: "Starting Cash"
                        // Fixed, whatever the business currency.
                        prefixText: "₦ "
                        placeholderText: "0.00"
                        text: vm.amountText
                        onTextEdited: vm.amountText = text
                        onAccepted: vm.openRegister()
                    }
                    FilledButton {
                        objectName: "openRegisterButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        text: "Open Register & Start Selling"
                        busy: vm.busy
                        onClicked: vm.openRegister()
                    }
                    ShiftReportsPanel {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        services: root.services
                    }
                }
            }
        }
    }
}
