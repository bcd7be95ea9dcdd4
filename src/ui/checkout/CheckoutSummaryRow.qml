import QtQuick
import Brimtel

// A label on the left and its amount on the right.
Item {
    id: root
    property string label: ""
    property string amount: ""
    property color color: AppTheme.surfaceText
    property int pixelSize: AppTheme.bodySize + 1
    property int weight: Font.Normal

    implicitHeight: Math.max(labelText.implicitHeight, amountText.implicitHeight) + 6

    AppText {
        id: labelText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        color: root.color
        font.pixelSize: root.pixelSize
        font.weight: root.weight
    }
    AppText {
        id: amountText
        objectName: root.objectName !== "" ? root.objectName + "Amount" : ""
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.amount
        color: root.color
        font.pixelSize: root.pixelSize
        font.weight: root.weight
    }
}
