import QtQuick
import Brimtel

// A small spinning progress indicator: one arc icon turned by the scene graph, so it costs a
// single texture however long it runs.
Item {
    id: root
    property bool running: true
    property real size: 24
    property color color: AppTheme.primary

    implicitWidth: size
    implicitHeight: size
    visible: running

    Accessible.role: Accessible.Animation
    Accessible.name: "Loading"

    Icon {
        id: arc
        anchors.fill: parent
        name: "spinner"
        color: root.color

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
