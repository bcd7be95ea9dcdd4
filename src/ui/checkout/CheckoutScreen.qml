import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// The checkout: the order summary (45 %) beside the payment panel (55 %). Under 900 pixels
// wide the two are stacked in one scrolling column; lower than 600 pixels they stay side by
// side inside one scroll; otherwise each fills the height and scrolls its own list.
Page {
    id: root
    objectName: "checkoutScreen"
    Accessible.name: "Checkout"
    property AppServices services: null
    property string initialMethod: "cash"
    property bool multiplePayments: false
    readonly property alias viewModel: vm

    readonly property real windowWidth: Window.window ? Window.window.width : width
    readonly property real windowHeight: Window.window ? Window.window.height : height
    // "stacked", "scrolling" (side by side in one scroll) or "filled".
    readonly property string layoutMode: windowWidth < 900 ? "stacked" : windowHeight < 600 ? "scrolling" : "filled"
    readonly property bool stacked: layoutMode === "stacked"
    readonly property bool filled: layoutMode === "filled"
    readonly property real margin: stacked ? 12 : 20

    background: Rectangle { color: AppTheme.background }

    CheckoutViewModel {
        id: vm
        initialMethod: root.initialMethod
        multiplePayments: root.multiplePayments
        services: root.services
    }

    // The lines are made once the screen has been drawn with none.
    // The keyboard starts in the first amount: Enter there confirms.
    Component.onCompleted: Qt.callLater(() => {
        vm.fillLines()
        Qt.callLater(payment.focusFirstAmount)
    })
    // Escape goes back to the selling screen with the cart as it was.
    Keys.onEscapePressed: vm.back()

    header: AppBar {
        title: "Checkout"
        showBack: true
        onBackClicked: vm.back()
    }

    Flickable {
        id: outer
        objectName: "checkoutScroll"
        anchors.fill: parent
        interactive: !root.filled
        clip: true
        contentWidth: width
        contentHeight: root.filled ? height : body.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { visible: !root.filled }

        Item {
            id: body
            width: outer.width
            height: root.filled ? outer.height : implicitHeight
            readonly property real inner: width - (root.stacked ? 2 : 3) * root.margin
            implicitHeight: root.stacked
                ? summary.implicitHeight + payment.implicitHeight + 3 * root.margin
                : Math.max(summary.implicitHeight, payment.implicitHeight) + 2 * root.margin

            OrderSummaryPanel {
                id: summary
                objectName: "orderSummaryPanel"
                viewModel: vm
                x: root.margin
                y: root.margin
                width: root.stacked ? body.inner : body.inner * 0.45
                height: root.filled ? body.height - 2 * root.margin : implicitHeight
                fillHeight: root.filled
            }

            PaymentPanel {
                id: payment
                objectName: "paymentPanel"
                viewModel: vm
                x: root.stacked ? root.margin : summary.x + summary.width + root.margin
                y: root.stacked ? summary.y + summary.height + root.margin : root.margin
                width: root.stacked ? body.inner : body.inner * 0.55
                height: root.filled ? body.height - 2 * root.margin : implicitHeight
                fillHeight: root.filled
            }
        }
    }
}
