import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A white card: radius 16, hairline border and a soft elevation-2 shadow.
Pane {
    id: control
    property real radius: AppTheme.cardRadius
    property color color: AppTheme.surface
    property color borderColor: AppTheme.cardBorder
    property bool elevated: true

    padding: 20

    background: Item {
        Shadow {
            anchors.fill: parent
            visible: control.elevated
            radius: control.radius
        }
        Rectangle {
            anchors.fill: parent
            radius: control.radius
            color: control.color
            border.width: 1
            border.color: control.borderColor
        }
    }
}
