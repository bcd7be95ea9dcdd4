import QtQuick
import QtQuick.Layouts
import Brimtel

// A label at the left and its value at the right, as the register summaries show them.
RowLayout {
    id: root
    property string label: ""
    property string value: ""
    property bool bold: false

    Layout.fillWidth: true
    spacing: 12

    AppText {
        Layout.fillWidth: true
        text: root.label
        color: root.bold ? AppTheme.surfaceText : AppTheme.hint
        font.weight: root.bold ? Font.Bold : Font.Normal
        // One line: a label that wraps changes its height with its width, which the layout does
        // not follow, and the values then stand on the wrong rows.
        elide: Text.ElideRight
    }
    AppText {
        objectName: root.objectName !== "" ? root.objectName + "Value" : ""
        text: root.value
        font.weight: root.bold ? Font.Bold : Font.DemiBold
        font.pixelSize: root.bold ? AppTheme.subtitleSize : AppTheme.bodySize
    }
}
