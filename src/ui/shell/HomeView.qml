import QtQuick
import QtQuick.Controls.Basic

// The bottom of the screen stack: shows `screen`, built afresh whenever it changes. The root
// binds it to the dashboard or the login screen; hold keeps the current screen while a login
// made on that screen finishes its own steps.
Item {
    id: root
    objectName: "homeView"
    property Component screen: null
    property bool hold: false
    readonly property alias item: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        Component.onCompleted: sourceComponent = root.screen
    }

    onScreenChanged: {
        if (!hold)
            loader.sourceComponent = screen
    }
    onHoldChanged: {
        if (!hold && loader.sourceComponent !== screen)
            loader.sourceComponent = screen
    }
}
