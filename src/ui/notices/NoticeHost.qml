import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brimtel

// Draws the notice a NoticeCenter holds: a short message floating at the bottom centre of the
// window, above the content and above open dialogs, faded in and out. All timing is the
// center's; this item only follows it.
Item {
    id: root
    property NoticeCenter center: null
    property real bottomMargin: 24
    readonly property alias bubble: bubble

    // Only as large as the bubble: an item over the whole window but outside an open modal
    // dialog would take the dialog's wheel turns (the overlay blocks them outside the dialog).
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - bottomMargin : 0
    width: bubble.width
    height: bubble.height
    z: 10000

    // Float above popups too: the overlay is the top layer of the window.
    Component.onCompleted: {
        if (T.Overlay.overlay)
            parent = T.Overlay.overlay
    }

    function toneFor(kind) {
        switch (kind) {
        case NoticeCenter.Red: return AppTheme.noticeRed
        case NoticeCenter.Blue: return AppTheme.noticeBlue
        case NoticeCenter.Green: return AppTheme.noticeGreen
        default: return AppTheme.noticeBackground
        }
    }
    function iconFor(kind) {
        switch (kind) {
        case NoticeCenter.Red: return "error"
        case NoticeCenter.Blue: return "info"
        default: return "check"
        }
    }

    Rectangle {
        id: bubble
        objectName: "noticeBubble"
        readonly property bool shown: root.center !== null && root.center.visible
        readonly property string text: root.center ? root.center.text : ""

        y: shown ? 0 : 16
        width: Math.min(Math.max(label.implicitWidth + 76, 280), Math.min(640, (root.parent ? root.parent.width : 688) - 48))
        height: Math.max(48, label.implicitHeight + 28)
        radius: AppTheme.noticeRadius
        color: root.center ? root.toneFor(root.center.kind) : AppTheme.noticeBackground
        opacity: shown ? 1 : 0
        visible: opacity > 0

        Behavior on opacity { NumberAnimation { duration: 180 } }
        Behavior on y { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

        Accessible.role: Accessible.AlertMessage
        Accessible.name: text

        Shadow {
            anchors.fill: parent
            z: -1
            radius: AppTheme.noticeRadius
            strength: 2.5
        }

        Icon {
            id: glyph
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: root.center ? root.iconFor(root.center.kind) : "check"
            size: 20
            color: AppTheme.noticeText
        }

        AppText {
            id: label
            objectName: "noticeText"
            anchors.left: glyph.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            // The picture is the tick already: a text that starts with its own is not ticked twice.
            text: bubble.text.replace(/^✓\s*/, "")
            color: AppTheme.noticeText
            font.pixelSize: AppTheme.bodySize
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
}
