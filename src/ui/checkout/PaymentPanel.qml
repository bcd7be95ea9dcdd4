import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// The payments: the quick-add chips, a card per payment line, the balance, the receipt switch
// and the confirm button. With fillHeight the cards scroll between the chips and the strip.
Card {
    id: root
    property CheckoutViewModel viewModel: null
    property bool fillHeight: false

    // The first card may not be made yet (the list makes its cards when it lays out): it
    // takes the keyboard when it comes.
    property bool firstAmountWantsFocus: false
    function focusFirstAmount() {
        const card = cards.itemAtIndex(0)
        if (card) {
            firstAmountWantsFocus = false
            card.focusAmount()
        } else {
            firstAmountWantsFocus = true
        }
    }
    // Scrolls the cards so the field being typed in is wholly in view, above the balance.
    function ensureVisible(field) {
        if (!field || !cards.contentItem)
            return
        const top = field.mapToItem(cards.contentItem, 0, 0).y - 8
        const bottomEdge = top + field.height + 16
        if (top < cards.contentY)
            cards.contentY = Math.max(0, top)
        else if (bottomEdge > cards.contentY + cards.height)
            cards.contentY = Math.min(Math.max(0, cards.contentHeight - cards.height), bottomEdge - cards.height)
    }

    padding: 20
    implicitHeight: topPadding + bottomPadding + quickAdd.implicitHeight + 12 + cards.contentHeight + 12 + bottom.implicitHeight

    Item {
        anchors.fill: parent

        Column {
            id: quickAdd
            width: parent.width
            spacing: 10
            AppText {
                text: "Quick Add Payment"
                font.pixelSize: AppTheme.subtitleSize
                font.weight: Font.Bold
            }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: root.viewModel ? root.viewModel.paymentMethods : []
                    Chip {
                        required property var modelData
                        objectName: "chip-" + modelData.id
                        text: modelData.label
                        iconName: modelData.icon
                        onClicked: root.viewModel.addLine(modelData.id)
                    }
                }
            }
        }

        ListView {
            id: cards
            objectName: "paymentCards"
            anchors.top: quickAdd.bottom
            anchors.topMargin: 12
            width: parent.width
            height: root.fillHeight ? parent.height - quickAdd.height - 24 - bottom.implicitHeight : contentHeight
            interactive: root.fillHeight
            clip: true
            spacing: 12
            model: root.viewModel ? root.viewModel.paymentLines : null
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            // Keeps the card being typed in alive while it scrolls out of sight.
            cacheBuffer: 2000

            delegate: PaymentCard {
                width: cards.width
                viewModel: root.viewModel
                onFieldFocused: field => Qt.callLater(root.ensureVisible, field)
                Component.onCompleted: {
                    if (index === 0 && root.firstAmountWantsFocus) {
                        root.firstAmountWantsFocus = false
                        Qt.callLater(focusAmount)
                    }
                }
            }
        }

        Column {
            id: bottom
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 12

            Rectangle {
                objectName: "balanceStrip"
                visible: !!root.viewModel && root.viewModel.showBalance
                width: parent.width
                height: 56
                radius: 12
                readonly property bool owed: !!root.viewModel && root.viewModel.balanceOwed
                color: owed ? AppTheme.dangerSurface : AppTheme.background
                AppText {
                    objectName: "balanceLabel"
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.viewModel ? root.viewModel.balanceLabel : ""
                    color: parent.owed ? AppTheme.error : AppTheme.primary
                    font.weight: Font.DemiBold
                    font.pixelSize: AppTheme.subtitleSize
                }
                AppText {
                    objectName: "balanceAmount"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.viewModel ? root.viewModel.balanceText : ""
                    color: parent.owed ? AppTheme.error : AppTheme.primary
                    font.weight: Font.Bold
                    font.pixelSize: AppTheme.titleSize
                }
            }

            SwitchTile {
                objectName: "autoSaveReceipt"
                width: parent.width
                iconName: "print"
                title: "Auto-save Receipt (PDF)"
                checked: root.viewModel ? root.viewModel.autoSaveReceipt : true
                onToggled: root.viewModel.autoSaveReceipt = checked
            }

            FilledButton {
                objectName: "confirmButton"
                width: parent.width
                implicitHeight: 56
                enabled: !!root.viewModel && root.viewModel.canConfirm
                text: !!root.viewModel && root.viewModel.isProcessing ? "Processing..." : "CONFIRM TRANSACTION"
                iconName: !!root.viewModel && root.viewModel.isProcessing ? "spinner" : "check"
                onClicked: root.viewModel.confirm()
                // Its state says it is disabled; the description says why.
                Accessible.description: !enabled && root.viewModel ? root.viewModel.confirmHint : ""
            }

            AppText {
                objectName: "confirmHint"
                width: parent.width
                visible: text !== ""
                text: root.viewModel ? root.viewModel.confirmHint : ""
                color: AppTheme.error
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
}
