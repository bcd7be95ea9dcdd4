import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// One sale in full, with its void (not uploaded yet) or its return (uploaded).
AppDialog {
    id: root
    // The history view-model's details of the sale.
    property var sale: ({})
    readonly property bool synced: sale.synced === true

    signal voidRequested(string localId)
    signal returnRequested(string localId)
    signal reprintRequested(string localId)

    title: "Sale Details"
    iconName: "receipt"
    preferredWidth: 500

    component DetailRow: RowLayout {
        property string label: ""
        property string value: ""
        width: parent ? parent.width : 0
        spacing: 8
        AppText {
            text: parent.label + ":"
            font.weight: Font.Bold
        }
        AppText {
            Layout.fillWidth: true
            text: parent.value
            wrapMode: Text.WrapAnywhere
        }
    }

    DetailRow { objectName: "detailSaleId"; label: "Sale ID"; value: root.sale.localId || "" }
    DetailRow { objectName: "detailDate"; label: "Date"; value: root.sale.dateText || "" }
    DetailRow { objectName: "detailCustomer"; label: "Customer"; value: root.sale.customerText || "" }
    Repeater {
        model: root.sale.adjustments || []
        DetailRow {
            required property var modelData
            required property int index
            objectName: "detailAdjustment" + index
            label: modelData.label
            value: modelData.value
        }
    }
    DetailRow { objectName: "detailTotal"; label: "Total"; value: root.sale.totalText || "" }
    DetailRow { objectName: "detailPayment"; label: "Payment"; value: root.sale.paymentText || "" }
    Repeater {
        model: root.sale.payments || []
        DetailRow {
            required property var modelData
            required property int index
            objectName: "detailPaymentLine" + index
            label: "  " + modelData.label
            value: modelData.value
        }
    }
    DetailRow {
        objectName: "detailCashier"
        visible: (root.sale.cashierText || "") !== ""
        label: "Cashier"
        value: root.sale.cashierText || ""
    }
    DetailRow { objectName: "detailStatus"; label: "Status"; value: root.sale.statusText || "" }
    DetailRow {
        objectName: "detailServerId"
        visible: (root.sale.serverIdText || "") !== ""
        label: "Server ID"
        value: root.sale.serverIdText || ""
    }

    AppText {
        topPadding: 6
        text: root.sale.itemsTitle || ""
        font.weight: Font.Bold
    }
    ListView {
        id: detailList
        objectName: "detailItems"
        width: parent.width
        // Seven lines and the rest by scrolling (wheel, drag, the bar); the height follows the
        // lines made so far, so it is bounded by the count rather than by contentHeight.
        height: Math.min(count * 30, 220)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: detailList.count * 30 > 220 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        model: root.sale.items || []
        delegate: RowLayout {
            required property int index
            required property var modelData
            width: ListView.view.width
            height: 30
            AppText {
                Layout.fillWidth: true
                text: modelData.name
                elide: Text.ElideRight
            }
            AppText {
                objectName: "detailReturned" + index
                visible: text !== ""
                text: modelData.returnedText || ""
                color: AppTheme.hint
                font.pixelSize: 13
            }
            AppText {
                text: modelData.amountText
                font.weight: Font.Bold
            }
        }
    }

    actions: [
        TextButton {
            objectName: "detailsClose"
            text: "Close"
            onClicked: root.close()
        },
        OutlinedButton {
            objectName: "detailsReprint"
            text: "Reprint"
            iconName: "print"
            onClicked: root.reprintRequested(root.sale.localId)
        },
        FilledButton {
            objectName: "detailsVoid"
            visible: !root.synced
            text: "Void Sale"
            iconName: "delete"
            danger: true
            onClicked: root.voidRequested(root.sale.localId)
        },
        FilledButton {
            objectName: "detailsReturn"
            visible: root.synced
            text: "Return Items"
            iconName: "undo"
            // Blue, as the return is not a refusal.
            background: Rectangle {
                implicitHeight: AppTheme.buttonHeight
                radius: AppTheme.buttonRadius
                color: parent.down ? Qt.darker(AppTheme.info, 1.2) : parent.hovered ? Qt.darker(AppTheme.info, 1.1) : AppTheme.info
            }
            onClicked: root.returnRequested(root.sale.localId)
        }
    ]
}
