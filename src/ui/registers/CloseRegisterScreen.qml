import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// Closes the shift: what the drawer should hold, worked out once on opening, beside the cash
// the cashier counts out.
Page {
    id: root
    objectName: "closeRegisterScreen"
    Accessible.name: "Close Register"
    property AppServices services: null
    readonly property alias viewModel: vm

    background: Rectangle { color: AppTheme.background }

    CloseRegisterViewModel {
        id: vm
        services: root.services
    }

    Component.onCompleted: {
        vm.opened()
        if (vm.hasRegister)
            Qt.callLater(() => countField.forceActiveFocus())
    }

    header: AppBar {
        title: "Close Register"
        showBack: true
        onBackClicked: vm.back()
    }

    AppText {
        objectName: "noActiveRegister"
        anchors.centerIn: parent
        visible: !vm.hasRegister
        text: "No active register"
        font.pixelSize: AppTheme.subtitleSize
        color: AppTheme.hint
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        // Set here rather than taken from the content, which centres itself in the view.
        contentHeight: Math.max(card.implicitHeight + 48, availableHeight)
        visible: vm.hasRegister

        Item {
            width: scroller.availableWidth
            height: scroller.contentHeight

            Card {
                id: card
                objectName: "closeRegisterCard"
                anchors.centerIn: parent
                width: Math.min(480, parent.width - 48)
                padding: 28

                ColumnLayout {
                    width: parent.width
                    spacing: 14

                    Icon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "lock"
                        size: 56
                        color: AppTheme.error
                    }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: "Close Cash Drawer"
                        font.pixelSize: AppTheme.headlineSize
                        font.weight: Font.Bold
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: summary.implicitHeight + 32
                        radius: 12
                        color: AppTheme.background
                        border.width: 1
                        border.color: AppTheme.border

                        ColumnLayout {
                            id: summary
                            x: 16
                            y: 16
                            width: parent.width - 32
                            spacing: 10
                            SummaryRow { objectName: "openedAtRow"; label: "Opened At:"; value: vm.openedAtText }
                            SummaryRow { objectName: "startingCashRow"; label: "Starting Cash:"; value: vm.startingCashText }
                            SummaryRow { objectName: "totalShiftSalesRow"; label: "Total Shift Sales (All Methods):"; value: vm.totalSalesText }
                            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.border }
                            SummaryRow { objectName: "expectedCashRow"; label: "Expected Cash in Drawer:"; value: vm.expectedCashText; bold: true }
                        }
                    }

                    InputField {
                        id: countField
                        objectName: "actualCashField"
                        Layout.fillWidth: true
                        label: "Actual Cash Count"
                        prefixText: vm.amountPrefix
                        placeholderText: "0.00"
                        text: vm.countText
                        onTextEdited: vm.countText = text
                    }
                    MultiLineField {
                        objectName: "closingNoteField"
                        Layout.fillWidth: true
                        label: "Closing Note (Optional)"
                        lines: 3
                        input.placeholderText: "Explain any discrepancies here..."
                        text: vm.noteText
                        onTextEdited: vm.noteText = text
                    }
                    FilledButton {
                        objectName: "closeTerminalButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        text: "Close Terminal"
                        danger: true
                        busy: vm.busy
                        onClicked: vm.closeRegister()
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
