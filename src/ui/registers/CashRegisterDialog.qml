import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The open shift at a glance from the selling screen ("details"), or its closing ("closing").
AppDialog {
    id: root
    objectName: "cashRegisterDialog"
    property AppServices services: null
    property string mode: "details"
    readonly property alias viewModel: vm

    title: vm.hasRegister ? vm.title : "No Active Register"
    iconName: vm.hasRegister ? "point-of-sale" : "info"
    preferredWidth: 460

    CashRegisterDialogModel {
        id: vm
        mode: root.mode
        services: root.services
    }

    Component.onCompleted: vm.opened()

    IconButton {
        objectName: "cashRegisterDialogClose"
        parent: root.header
        anchors.right: parent ? parent.right : undefined
        anchors.rightMargin: 16
        y: 16
        iconName: "close"
        toolTip: "Close"
        visible: vm.hasRegister
        onClicked: root.close()
    }

    AppText {
        objectName: "noRegisterText"
        width: parent.width
        visible: !vm.hasRegister
        text: "There is no currently open register."
        color: AppTheme.hint
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        width: parent.width
        visible: vm.hasRegister
        spacing: 10

        SummaryRow { objectName: "dialogOpenedAtRow"; label: "Opened At:"; value: vm.openedAtText }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
        SummaryRow { objectName: "dialogStartingCashRow"; label: "Starting Cash:"; value: vm.startingCashText }
        SummaryRow { objectName: "dialogTodaySalesRow"; label: "Today Sales:"; value: vm.todaySalesText }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
        SummaryRow { objectName: "dialogExpectedRow"; label: "Expected Amount:"; value: vm.expectedText; bold: true }

        InputField {
            objectName: "closingAmountField"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: vm.closing
            label: "Closing Amount"
            prefixText: vm.amountPrefix
            placeholderText: "0.00"
            text: vm.amountText
            onTextEdited: vm.amountText = text
        }
        MultiLineField {
            objectName: "closingNoteField"
            Layout.fillWidth: true
            visible: vm.closing
            label: "Closing Note"
            lines: 2
            input.placeholderText: "Any discrepancies or notes..."
            text: vm.noteText
            onTextEdited: vm.noteText = text
        }
    }

    actions: [
        TextButton {
            objectName: "cashRegisterCancel"
            visible: vm.hasRegister && vm.closing
            text: "Cancel"
            onClicked: root.close()
        },
        FilledButton {
            objectName: "cashRegisterConfirm"
            visible: vm.hasRegister && vm.closing
            text: "Close Register"
            danger: true
            onClicked: if (vm.closeRegister()) root.close()
        },
        FilledButton {
            objectName: "cashRegisterDismiss"
            visible: !vm.hasRegister || !vm.closing
            text: "Close"
            onClicked: root.close()
        }
    ]
}
