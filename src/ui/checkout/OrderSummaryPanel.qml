import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// The order: a row per cart line, then the totals. With fillHeight the lines scroll inside
// the panel; otherwise the panel is as tall as all its rows.
Card {
    id: root
    property CheckoutViewModel viewModel: null
    property bool fillHeight: false

    padding: 20
    implicitHeight: topPadding + bottomPadding + heading.height + 12 + lines.contentHeight + 12 + totals.implicitHeight

    Item {
        anchors.fill: parent

        Row {
            id: heading
            width: parent.width
            height: 32
            spacing: 10
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "receipt"
                color: AppTheme.primary
                size: 22
            }
            AppText {
                objectName: "orderHeader"
                anchors.verticalCenter: parent.verticalCenter
                text: root.viewModel ? root.viewModel.orderHeader : ""
                font.pixelSize: AppTheme.subtitleSize + 1
                font.weight: Font.Bold
            }
        }

        ListView {
            id: lines
            objectName: "orderLines"
            anchors.top: heading.bottom
            anchors.topMargin: 12
            width: parent.width
            height: root.fillHeight ? parent.height - heading.height - 24 - totals.implicitHeight : contentHeight
            interactive: root.fillHeight
            clip: true
            model: root.viewModel ? root.viewModel.orderLines : []
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            delegate: Item {
                required property var modelData
                required property int index
                width: lines.width
                height: 56

                Rectangle {
                    id: badge
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(36, quantity.implicitWidth + 14)
                    height: 30
                    radius: 8
                    color: AppTheme.selected
                    AppText {
                        id: quantity
                        anchors.centerIn: parent
                        text: modelData.quantityText
                        font.weight: Font.Bold
                        font.pixelSize: AppTheme.captionSize + 1
                    }
                }
                Column {
                    anchors.left: badge.right
                    anchors.leftMargin: 12
                    anchors.right: lineTotal.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    AppText {
                        width: parent.width
                        text: modelData.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.weight: Font.DemiBold
                    }
                    AppText {
                        width: parent.width
                        text: modelData.unitPriceText
                        color: AppTheme.hint
                        font.pixelSize: AppTheme.captionSize
                    }
                }
                AppText {
                    id: lineTotal
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.lineTotalText
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: AppTheme.divider
                }
            }
        }

        Column {
            id: totals
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 4

            CheckoutSummaryRow {
                objectName: "subtotalRow"
                width: parent.width
                label: "Subtotal"
                amount: root.viewModel ? root.viewModel.subtotalText : ""
            }
            CheckoutSummaryRow {
                objectName: "discountRow"
                width: parent.width
                visible: !!root.viewModel && root.viewModel.showDiscount
                label: "Discount"
                amount: root.viewModel ? root.viewModel.discountText : ""
                color: AppTheme.error
            }
            CheckoutSummaryRow {
                objectName: "taxRow"
                width: parent.width
                visible: !!root.viewModel && root.viewModel.showTax
                label: "Tax"
                amount: root.viewModel ? root.viewModel.taxText : ""
            }
            CheckoutSummaryRow {
                objectName: "shippingRow"
                width: parent.width
                visible: !!root.viewModel && root.viewModel.showShipping
                label: "Shipping"
                amount: root.viewModel ? root.viewModel.shippingText : ""
            }
            Rectangle {
                width: parent.width
                height: 1
                color: AppTheme.border
            }
            CheckoutSummaryRow {
                objectName: "totalRow"
                width: parent.width
                label: "TOTAL PAYABLE"
                amount: root.viewModel ? root.viewModel.totalText : ""
                color: AppTheme.primary
                pixelSize: AppTheme.headlineSize
                weight: Font.Bold
            }
        }
    }
}
