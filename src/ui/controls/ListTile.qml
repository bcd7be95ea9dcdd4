import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// A row of a list or settings card: a leading icon, a title with an optional subtitle, and
// trailing items (children go there). Set clickable to make the whole row a button.
Control {
    id: root
    property string iconName: ""
    property color iconColor: AppTheme.primary
    property string title: ""
    property string subtitle: ""
    property bool clickable: false
    default property alias trailing: trailingRow.data

    signal clicked()

    implicitWidth: 360
    implicitHeight: Math.max(56, layout.implicitHeight + topPadding + bottomPadding)
    padding: 8
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: clickable

    Accessible.role: clickable ? Accessible.Button : Accessible.ListItem
    Accessible.name: title
    Accessible.description: subtitle
    // A clickable row is a button for the keyboard and for screen readers too.
    focusPolicy: clickable ? Qt.StrongFocus : Qt.NoFocus
    Keys.onReturnPressed: if (clickable) clicked()
    Keys.onEnterPressed: if (clickable) clicked()
    Keys.onSpacePressed: if (clickable) clicked()
    Accessible.onPressAction: if (clickable && enabled) clicked()

    background: Rectangle {
        radius: 12
        color: !root.clickable ? "transparent"
            : tap.pressed ? AppTheme.pressed
            : root.hovered ? AppTheme.hover : "transparent"
    }

    // Under the content, so trailing controls keep their own clicks.
    MouseArea {
        id: tap
        anchors.fill: parent
        z: -1
        enabled: root.clickable && root.enabled
        onClicked: root.clicked()
    }

    contentItem: RowLayout {
        id: layout
        spacing: 14

        Rectangle {
            visible: root.iconName !== ""
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 12
            color: Qt.rgba(root.iconColor.r, root.iconColor.g, root.iconColor.b, 0.08)
            Icon {
                anchors.centerIn: parent
                name: root.iconName
                size: 22
                color: root.iconColor
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 15
                font.weight: Font.Medium
                color: root.enabled ? AppTheme.surfaceText : AppTheme.disabledText
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                font.pixelSize: 13
                color: AppTheme.hint
                wrapMode: Text.Wrap
            }
        }
        Row {
            id: trailingRow
            spacing: 8
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
