import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Brimtel

// The themed modal dialog: white, radius 24, a title in 20 bold, centred over the window with
// the content dimmed behind it. Put the buttons in `actions` (laid out right to left order as
// given, at the bottom right); Escape or a press outside closes it as a rejection.
Dialog {
    id: control
    property string iconName: ""
    default property alias content: body.data
    property alias actions: actionRow.data
    property real preferredWidth: 440
    // Set for dialogs created on demand (the window's routes): they go once closed.
    property bool destroyOnClose: false
    onClosed: if (destroyOnClose) control.destroy()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(preferredWidth, parent ? parent.width - 48 : preferredWidth)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 12
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodySize

    header: Item {
        implicitHeight: titleRow.implicitHeight + 24
        visible: control.title !== ""
        Row {
            id: titleRow
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 10
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName !== ""
                name: control.iconName
                color: AppTheme.primary
                size: 24
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (control.iconName !== "" ? 34 : 0)
                text: control.title
                color: AppTheme.dialogTitle
                font.pixelSize: AppTheme.dialogTitleSize
                font.weight: AppTheme.dialogTitleWeight
                wrapMode: Text.Wrap
            }
        }
    }

    contentItem: Item {
        implicitWidth: body.implicitWidth
        implicitHeight: body.implicitHeight
        Column {
            id: body
            width: parent.width
            spacing: 12
        }
    }

    footer: Item {
        implicitHeight: actionRow.children.length > 0 ? actionRow.implicitHeight + 24 : 8
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            spacing: 8
        }
    }

    background: Item {
        Shadow {
            anchors.fill: parent
            radius: AppTheme.dialogRadius
            strength: 2
        }
        Rectangle {
            anchors.fill: parent
            radius: AppTheme.dialogRadius
            color: AppTheme.surface
        }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.45)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
            NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 150; easing.type: Easing.OutCubic }
        }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }
}
