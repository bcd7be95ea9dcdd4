import QtQuick
import Brimtel

// A soft drop shadow under a rounded shape, made of three faint offset rectangles: it reads as
// elevation 2 and costs nothing under the software renderer (no blur pass).
Item {
    id: root
    property real radius: AppTheme.cardRadius
    property real strength: 1.0

    Repeater {
        model: [
            { dy: 1, grow: 0, alpha: 0.07 },
            { dy: 2, grow: 1, alpha: 0.045 },
            { dy: 4, grow: 2, alpha: 0.025 }
        ]
        Rectangle {
            required property var modelData
            x: -modelData.grow
            y: modelData.dy - modelData.grow
            width: root.width + 2 * modelData.grow
            height: root.height + 2 * modelData.grow
            radius: root.radius + modelData.grow
            color: Qt.rgba(AppTheme.shadow.r, AppTheme.shadow.g, AppTheme.shadow.b,
                           modelData.alpha * root.strength)
        }
    }
}
