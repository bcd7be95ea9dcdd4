import QtQuick
import Brimtel

// A horizontal bar 10 pixels high with rounded ends, filled to value (0 to 1).
Item {
    id: root
    property real value: 0
    property color color: AppTheme.primary
    property color trackColor: AppTheme.selected
    readonly property real clampedValue: Math.max(0, Math.min(1, value))

    implicitWidth: 240
    implicitHeight: 10

    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(clampedValue * 100) + "%"

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.trackColor
    }
    Rectangle {
        id: fill
        objectName: "progressFill"
        height: parent.height
        radius: height / 2
        color: root.color
        // Never thinner than its own rounded ends, so a small value is a dot, not a sliver.
        width: root.clampedValue > 0 ? Math.max(height, root.clampedValue * root.width) : 0
        Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    }
}
