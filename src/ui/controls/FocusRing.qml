import QtQuick
import Brimtel

// The keyboard focus mark drawn just outside a control's background.
Rectangle {
    property real baseRadius: 0

    anchors.fill: parent
    anchors.margins: -3
    radius: baseRadius + 3
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(AppTheme.secondary.r, AppTheme.secondary.g, AppTheme.secondary.b, 0.8)
}
