import QtQuick
import Brimtel
import QtQuick.Layouts

// One cart line: name, variation and quantity on the left, the line's amount on the right.
Item {
    id: line
    objectName: "cartLine" + index

    required property int index
    required property string name
    required property string variation
    required property bool hasVariation
    required property string quantityText
    required property string subtotalText
    property bool last: false

    implicitHeight: content.implicitHeight + 28

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 14
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 4

            AppText {
                objectName: "lineName"
                Layout.fillWidth: true
                text: line.name
                color: AppTheme.surfaceText
                wrapMode: Text.Wrap
                font.family: AppTheme.fontFamily
                font.pixelSize: 18
                font.bold: true
            }

            AppText {
                objectName: "lineVariation"
                Layout.fillWidth: true
                visible: line.hasVariation
                text: line.variation
                color: AppTheme.hint
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 14
            }

            AppText {
                objectName: "lineQuantity"
                Layout.fillWidth: true
                text: line.quantityText
                color: AppTheme.hint
                elide: Text.ElideRight
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
            }
        }

        AppText {
            objectName: "lineSubtotal"
            Layout.alignment: Qt.AlignTop | Qt.AlignRight
            text: line.subtotalText
            color: AppTheme.primary
            font.family: AppTheme.fontFamily
            font.pixelSize: 18
            font.bold: true
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        height: 1
        visible: !line.last
        color: AppTheme.divider
    }
}
