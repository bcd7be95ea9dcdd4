import QtQuick
import Brimtel
import QtQuick.Layouts

// The band at the top of the panel: a storefront and the business name, white on the accent.
Rectangle {
    id: header

    required property string businessName

    implicitHeight: 88
    color: AppTheme.primary

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        spacing: 16

        Image {
            source: "icons/storefront.svg"
            sourceSize: Qt.size(36, 36)
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
        }

        AppText {
            objectName: "businessName"
            Layout.fillWidth: true
            text: header.businessName
            color: "#FFFFFF"
            elide: Text.ElideRight
            font.family: AppTheme.fontFamily
            font.pixelSize: 24
            font.bold: true
        }
    }
}
