import QtQuick
import Brimtel
import QtQuick.Layouts

// A label on the left and its amount on the right, as in the totals box.
RowLayout {
    id: row

    property string label
    property string amount
    property color amountColor: AppTheme.surfaceText

    spacing: 12

    AppText {
        Layout.fillWidth: true
        text: row.label
        color: AppTheme.surfaceText
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
    }

    AppText {
        objectName: row.objectName + "Amount"
        text: row.amount
        color: row.amountColor
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        font.bold: true
    }
}
