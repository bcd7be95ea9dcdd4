import QtQuick
import Brimtel

// One picture of the carousel, cropped to cover the page; a grey box with a broken-picture
// icon when it cannot be loaded.
Item {
    id: page
    objectName: "carouselPage" + index

    required property int index
    required property string modelData
    readonly property alias status: picture.status

    clip: true

    Image {
        id: picture
        anchors.fill: parent
        source: page.modelData
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        smooth: true
        mipmap: true
    }

    Rectangle {
        objectName: "brokenPicture"
        anchors.fill: parent
        visible: picture.status === Image.Error
        color: "#E2E8E8"

        Image {
            anchors.centerIn: parent
            source: "icons/broken_image.svg"
            sourceSize: Qt.size(96, 96)
            width: 96
            height: 96
        }
    }

    // Until the picture arrives, a quiet ground rather than an empty hole.
    Rectangle {
        anchors.fill: parent
        visible: picture.status === Image.Loading || picture.status === Image.Null
        color: "#E9EEEE"
    }
}
