import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brimtel

// The selling screen's footer: the actions that end or park the cart, "Clear", the total and
// the sales history, with their function keys. The selling screen puts it in its footer region
// and binds `active` (true while it is on top). Scrolls sideways when the window is too narrow.
Rectangle {
    id: root
    objectName: "posFooter"
    property AppServices services: null
    property alias active: vm.active
    readonly property alias viewModel: vm
    readonly property alias quotationViewModel: quotationVm

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool compact: windowWidth < 1100

    color: AppTheme.surface
    implicitHeight: (compact ? 72 : 84)

    FooterViewModel {
        id: vm
        services: root.services
        compact: root.compact
        onQuotationRequested: {
            quotationVm.reset()
            quotationDialog.open()
        }
        onSuspendConfirmationRequested: suspendDialog.open()
    }

    QuotationViewModel {
        id: quotationVm
        services: root.services
        onQuotationSaved: {
            quotationDialog.close()
            printPrompt.open()
        }
    }

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: AppTheme.divider
    }

    // A dialog of the window holds the keyboard (its focus lies in the overlay): the function
    // keys then belong to it.
    function dialogOpen() {
        if (suspendDialog.visible || quotationDialog.visible || printPrompt.visible)
            return true
        const overlay = T.Overlay.overlay
        let item = Window.window ? Window.window.activeFocusItem : null
        while (item) {
            if (item === overlay)
                return true
            item = item.parent
        }
        return false
    }
    function functionKey(key) {
        return !dialogOpen() && vm.functionKey(key)
    }

    Shortcut { sequence: "F4"; enabled: vm.active; onActivated: root.functionKey(Qt.Key_F4) }
    Shortcut { sequence: "F8"; enabled: vm.active; onActivated: root.functionKey(Qt.Key_F8) }
    Shortcut { sequence: "F9"; enabled: vm.active; onActivated: root.functionKey(Qt.Key_F9) }
    Shortcut { sequence: "F10"; enabled: vm.active; onActivated: root.functionKey(Qt.Key_F10) }
    Shortcut { sequence: "F12"; enabled: vm.active; onActivated: root.functionKey(Qt.Key_F12) }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.topMargin: 1
        readonly property real margin: root.compact ? 8 : 16
        contentWidth: Math.max(width, actions.implicitWidth + summary.implicitWidth + 2 * margin + 24)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.horizontal: ScrollBar { policy: scroller.contentWidth > scroller.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Row {
            id: actions
            x: scroller.margin
            height: scroller.height
            spacing: root.compact ? 4 : 8

            FooterActionButton {
                objectName: "draftButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.canDraft
                enabled: vm.draftReady
                compact: root.compact
                text: vm.draftLabel
                iconName: "document"
                onClicked: vm.saveDraft()
            }
            FooterActionButton {
                objectName: "quotationButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.canQuote
                enabled: vm.quotationReady
                compact: root.compact
                text: "Quotation"
                iconName: "receipt"
                onClicked: vm.openQuotation()
            }
            FooterActionButton {
                objectName: "suspendButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.canSell
                enabled: vm.suspendReady
                compact: root.compact
                text: "Suspend"
                iconName: "pause"
                onClicked: vm.askSuspend()
            }
            FooterActionButton {
                objectName: "creditButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.canSell
                enabled: vm.creditReady
                compact: root.compact
                text: vm.creditLabel
                iconName: "wallet"
                onClicked: vm.creditSale()
            }
            FooterActionButton {
                objectName: "cardButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.canSell
                enabled: vm.cardReady
                compact: root.compact
                text: vm.cardLabel
                iconName: "credit-card"
                onClicked: vm.cardOnly()
            }
            Rectangle {
                objectName: "footerSeparator"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.canSell
                width: 1
                height: parent.height * 0.55
                color: AppTheme.border
            }
            FilledButton {
                objectName: "multiplePayButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.canSell
                implicitHeight: root.compact ? 44 : 52
                leftPadding: root.compact ? 12 : 20
                rightPadding: root.compact ? 12 : 20
                text: vm.multiLabel
                iconName: "calculator"
                onClicked: vm.multiplePay()
            }
            FilledButton {
                objectName: "directCashButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.canSell
                implicitHeight: root.compact ? 44 : 52
                leftPadding: root.compact ? 12 : 20
                rightPadding: root.compact ? 12 : 20
                text: vm.cashLabel
                iconName: "cash"
                onClicked: vm.directCash()
            }
            FilledButton {
                objectName: "clearButton"
                anchors.verticalCenter: parent.verticalCenter
                danger: true
                implicitHeight: root.compact ? 44 : 52
                leftPadding: root.compact ? 12 : 20
                rightPadding: root.compact ? 12 : 20
                text: "Clear"
                iconName: "close"
                onClicked: vm.clear()
            }
        }

        // The total and the history, at the right end.
        Row {
            id: summary
            x: scroller.contentWidth - width - scroller.margin
            height: scroller.height
            spacing: root.compact ? 8 : 16

            Column {
                anchors.verticalCenter: parent.verticalCenter
                AppText {
                    anchors.right: parent.right
                    text: "TOTAL PAYABLE"
                    color: AppTheme.hint
                    font.pixelSize: AppTheme.overlineSize
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.8
                }
                AppText {
                    objectName: "footerTotal"
                    anchors.right: parent.right
                    // A long total (seven digits and more) gets smaller type rather than
                    // pushing "Recent Sales" off the window's edge.
                    width: Math.min(implicitWidth, Math.max(120, scroller.width - actions.implicitWidth
                        - (historyButton.visible ? historyButton.width : 0) - 2 * scroller.margin - summary.spacing - 24))
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 14
                    horizontalAlignment: Text.AlignRight
                    text: vm.totalText
                    color: AppTheme.primary
                    font.pixelSize: root.compact ? AppTheme.titleSize : AppTheme.headlineSize + 4
                    font.weight: Font.Bold
                }
            }
            OutlinedButton {
                id: historyButton
                objectName: "historyButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: vm.canViewSales
                text: vm.historyLabel
                iconName: "history"
                onClicked: vm.openHistory()
            }
        }
    }

    ConfirmDialog {
        id: suspendDialog
        objectName: "suspendDialog"
        title: "Suspend Sale"
        text: "Are you sure you want to suspend this sale for later?"
        cancelText: "Cancel"
        confirmText: "Suspend"
        onConfirmed: vm.suspend()
    }

    QuotationDialog {
        id: quotationDialog
        viewModel: quotationVm
    }

    ConfirmDialog {
        id: printPrompt
        objectName: "printQuotationPrompt"
        title: "Print Quotation?"
        text: "Do you want to print this quotation now?"
        cancelText: "NO"
        confirmText: "PRINT"
        onConfirmed: quotationVm.printSaved()
    }
}
