import QtQuick
import Brimtel
import QtQuick.Controls.Basic

// The cart lines as the terminal last sent them, or an empty-cart message.
Item {
    id: root

    required property CustomerDisplayModel viewModel

    Column {
        objectName: "emptyCart"
        visible: root.viewModel.cartEmpty
        anchors.centerIn: parent
        spacing: 16

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "icons/shopping_cart.svg"
            sourceSize: Qt.size(88, 88)
            width: 88
            height: 88
        }

        AppText {
            objectName: "emptyCartText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Shopping Cart is Empty"
            color: AppTheme.hint
            font.family: AppTheme.fontFamily
            font.pixelSize: 20
        }
    }

    ListView {
        id: lines
        objectName: "cartList"
        anchors.fill: parent
        visible: !root.viewModel.cartEmpty
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.viewModel.lines

        delegate: DisplayCartLine {
            width: lines.width
            last: index === lines.count - 1
        }

        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // New lines are added at the end: keep the newest one in view.
        onCountChanged: Qt.callLater(positionViewAtEnd)
    }
}
