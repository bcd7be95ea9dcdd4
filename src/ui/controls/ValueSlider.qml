import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A slider whose value shows in a bubble over the handle while it is dragged. valueText is what
// the bubble says; by default the whole value.
Slider {
    id: control
    property string valueText: String(Math.round(value))

    implicitWidth: 320
    implicitHeight: 40
    hoverEnabled: true
    snapMode: Slider.SnapAlways
    live: true

    Accessible.name: valueText

    // Dragging snaps to the steps already; a key press from a value off the grid (one stored
    // earlier, say 45) lands back on it too.
    onMoved: {
        if (stepSize > 0 && snapMode !== Slider.NoSnap) {
            const snapped = from + Math.round((value - from) / stepSize) * stepSize
            value = Math.max(Math.min(from, to), Math.min(Math.max(from, to), snapped))
        }
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
            value = event.key === Qt.Key_Home ? from : to
            moved()
            event.accepted = true
        }
    }

    background: Item {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 200
        implicitHeight: 6
        width: control.availableWidth
        height: implicitHeight

        Rectangle {
            anchors.fill: parent
            radius: 3
            color: AppTheme.selected
        }
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 3
            color: control.enabled ? AppTheme.primary : AppTheme.disabledText
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: 10
        color: control.enabled ? AppTheme.primary : AppTheme.disabledText
        border.width: 3
        border.color: AppTheme.surface
        scale: control.pressed ? 1.15 : control.hovered ? 1.05 : 1
        Behavior on scale { NumberAnimation { duration: 100 } }

        FocusRing {
            visible: control.visualFocus
            baseRadius: 10
        }

        Rectangle {
            id: bubble
            objectName: "valueBubble"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: 8
            visible: control.pressed
            width: Math.max(36, bubbleText.implicitWidth + 16)
            height: 26
            radius: 8
            color: AppTheme.primary
            AppText {
                id: bubbleText
                anchors.centerIn: parent
                text: control.valueText
                color: AppTheme.primaryText
                font.pixelSize: AppTheme.captionSize
                font.weight: Font.DemiBold
            }
        }
    }
}
