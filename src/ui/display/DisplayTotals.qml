import QtQuick
import Brimtel
import QtQuick.Layouts

// The totals box under the cart: subtotal, discount and tax when there are any, and what the
// customer has to pay.
Rectangle {
    id: root

    required property CustomerDisplayModel viewModel

    implicitHeight: rows.implicitHeight + 48
    color: "#F8FAFA"

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: AppTheme.border
    }

    ColumnLayout {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 10

        DisplayTotalsRow {
            objectName: "subtotalRow"
            Layout.fillWidth: true
            label: "Subtotal"
            amount: root.viewModel.subtotalText
        }

        DisplayTotalsRow {
            objectName: "discountRow"
            Layout.fillWidth: true
            visible: root.viewModel.discountVisible
            label: "Discount"
            amount: root.viewModel.discountText
            amountColor: AppTheme.error
        }

        DisplayTotalsRow {
            objectName: "taxRow"
            Layout.fillWidth: true
            visible: root.viewModel.taxVisible
            label: "Tax"
            amount: root.viewModel.taxText
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            implicitHeight: 1
            color: AppTheme.border
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            AppText {
                Layout.fillWidth: true
                text: "Total Payable"
                color: AppTheme.surfaceText
                font.family: AppTheme.fontFamily
                font.pixelSize: 24
                font.bold: true
            }

            AppText {
                objectName: "totalAmount"
                text: root.viewModel.totalText
                color: AppTheme.success
                font.family: AppTheme.fontFamily
                font.pixelSize: 32
                font.bold: true
            }
        }
    }
}
