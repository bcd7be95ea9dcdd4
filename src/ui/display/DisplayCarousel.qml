import QtQuick
import Brimtel

// The left area: the business's pictures, one page each, turned by the view-model's timer; or a
// welcome message when there are none.
Rectangle {
    id: root

    required property CustomerDisplayModel viewModel

    color: "#E9EEEE"
    clip: true

    ListView {
        id: pages
        objectName: "carouselView"
        anchors.fill: parent
        visible: root.viewModel.hasImages
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: Math.max(0, width * 2)
        model: root.viewModel.imageUrls

        delegate: DisplayCarouselPage {
            width: pages.width
            height: pages.height
        }

        NumberAnimation {
            id: turn
            target: pages
            property: "contentX"
            duration: 500
            easing.type: Easing.InOutQuad
        }

        function pageX(page) {
            return originX + page * width
        }

        function turnTo(page) {
            turn.stop()
            if (!visible || width <= 0)
                return
            turn.from = contentX
            turn.to = pageX(page)
            turn.start()
        }

        // Someone dragged the pictures: the page number follows.
        onMovementEnded: root.viewModel.currentPage = Math.round((contentX - originX) / Math.max(1, width))
        onWidthChanged: if (!turn.running) contentX = pageX(root.viewModel.currentPage)

        Connections {
            target: root.viewModel
            function onCurrentPageChanged() { pages.turnTo(root.viewModel.currentPage) }
        }
    }

    Column {
        objectName: "welcome"
        visible: !root.viewModel.hasImages
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 24

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "icons/shopping_bag.svg"
            sourceSize: Qt.size(160, 160)
            width: 160
            height: 160
        }

        AppText {
            objectName: "welcomeText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.viewModel.welcomeText
            color: "#7A8A8A"
            font.family: AppTheme.fontFamily
            font.pixelSize: 32
            font.bold: true
        }
    }
}
