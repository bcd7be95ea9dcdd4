import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// One product of the selling grid: a round picture, name, SKU, the price text as stored and a
// stock pill. Out-of-stock cards are tinted red and take no press.
AbstractButton {
    id: card
    property string name: ""
    property string sku: ""
    property url imageUrl: ""
    property string priceText: ""
    property string stockText: ""
    property int stockState: PosProductModel.InStock
    readonly property bool outOfStock: stockState === PosProductModel.OutOfStock
    readonly property color stockColor: outOfStock ? AppTheme.error
        : stockState === PosProductModel.LowStock ? AppTheme.warning : AppTheme.surfaceText

    enabled: !outOfStock
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 10

    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: priceText + ", " + stockText
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: if (enabled) clicked()

    background: Rectangle {
        radius: AppTheme.cardRadius
        color: card.down ? AppTheme.pressed : card.hovered ? AppTheme.hover : AppTheme.surface
        border.width: card.outOfStock ? 1.5 : 1
        border.color: card.outOfStock ? Qt.rgba(AppTheme.error.r, AppTheme.error.g, AppTheme.error.b, 0.6)
                                      : AppTheme.cardBorder
        FocusRing {
            visible: card.visualFocus
            baseRadius: AppTheme.cardRadius
        }
    }

    contentItem: ColumnLayout {
        spacing: 4

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 76
            Layout.preferredHeight: 76
            radius: 38
            color: AppTheme.background
            clip: true

            Image {
                id: picture
                anchors.fill: parent
                source: card.imageUrl
                visible: card.imageUrl.toString() !== "" && status === Image.Ready
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                sourceSize.width: 152
                sourceSize.height: 152
            }
            // Rounds the picture off: the corners outside the circle take the card's colour.
            Canvas {
                id: corners
                anchors.fill: parent
                visible: picture.visible
                property color ground: card.background.color
                onGroundChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.fillStyle = ground
                    ctx.beginPath()
                    ctx.rect(0, 0, width, height)
                    ctx.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI, true)
                    ctx.closePath()
                    ctx.fill()
                }
            }
            Spinner {
                anchors.centerIn: parent
                size: 20
                running: card.imageUrl.toString() !== "" && picture.status === Image.Loading
                visible: running
            }
            Icon {
                anchors.centerIn: parent
                visible: card.imageUrl.toString() !== "" && picture.status === Image.Error
                name: "image"
                size: 32
                color: AppTheme.hint
            }
            Icon {
                anchors.centerIn: parent
                visible: card.imageUrl.toString() === ""
                name: "inventory"
                size: 36
                color: AppTheme.hint
            }
        }

        AppText {
            objectName: "cardName"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: card.name
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppText {
            Layout.fillWidth: true
            text: card.sku
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: AppTheme.captionSize
            color: AppTheme.hint
            elide: Text.ElideRight
        }
        Item { Layout.fillHeight: true }
        AppText {
            objectName: "cardPrice"
            Layout.fillWidth: true
            text: card.priceText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 15
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        Rectangle {
            objectName: "stockPill"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: 24
            Layout.preferredWidth: pill.implicitWidth + 16
            radius: 12
            color: Qt.rgba(card.stockColor.r, card.stockColor.g, card.stockColor.b, 0.12)
            AppText {
                id: pill
                objectName: "stockText"
                anchors.centerIn: parent
                text: card.stockText
                color: card.stockColor
                font.pixelSize: AppTheme.captionSize
                font.weight: Font.Bold
            }
        }
    }
}
