import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// One product of the inventory grid: its picture (or a placeholder), name, SKU, price and a
// stock badge that turns red below ten.
Card {
    id: card
    property string name: ""
    property string skuText: ""
    property url imageUrl: ""
    property string priceText: ""
    property string stockText: ""
    property bool lowStock: false
    readonly property alias picture: picture

    padding: 12

    Accessible.role: Accessible.ListItem
    Accessible.name: name
    Accessible.description: priceText + ", " + stockText

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        Rectangle {
            id: frame
            Layout.fillWidth: true
            Layout.preferredHeight: width
            radius: 12
            color: AppTheme.background
            clip: true

            Image {
                id: picture
                objectName: "productImage"
                anchors.fill: parent
                source: card.imageUrl
                visible: card.imageUrl.toString() !== "" && status === Image.Ready
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                // Decoded at the size drawn: a grid of large photos stays light.
                sourceSize.width: 320
                sourceSize.height: 320
            }
            Spinner {
                objectName: "imageSpinner"
                anchors.centerIn: parent
                running: card.imageUrl.toString() !== "" && picture.status === Image.Loading
            }
            Icon {
                objectName: "imageBroken"
                anchors.centerIn: parent
                visible: card.imageUrl.toString() !== "" && picture.status === Image.Error
                name: "broken-image"
                size: 40
                color: AppTheme.hint
            }
            Icon {
                objectName: "imageNone"
                anchors.centerIn: parent
                visible: card.imageUrl.toString() === ""
                name: "inventory"
                size: 48
                color: AppTheme.hint
            }
        }

        AppText {
            objectName: "productName"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: card.name
            font.pixelSize: 15
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppText {
            objectName: "productSku"
            Layout.fillWidth: true
            text: card.skuText
            font.pixelSize: AppTheme.captionSize
            color: AppTheme.hint
            elide: Text.ElideRight
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppText {
                objectName: "productPrice"
                Layout.fillWidth: true
                text: card.priceText
                font.pixelSize: 15
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            Badge {
                objectName: "stockBadge"
                iconName: "inventory"
                text: card.stockText
                tone: card.lowStock ? AppTheme.error : AppTheme.success
            }
        }
    }
}
