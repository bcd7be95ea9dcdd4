import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// One stored sale in the history: its upload badge, total, line count, date and short id.
ItemDelegate {
    id: root
    objectName: "saleCard"
    required property string localId
    required property string totalText
    required property string itemsText
    required property string dateText
    required property string idText
    required property bool synced

    implicitHeight: 76
    padding: 14
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: totalText + ", " + idText
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: clicked()

    background: Rectangle {
        radius: AppTheme.cardRadius
        color: root.down ? AppTheme.pressed : root.hovered ? AppTheme.hover : AppTheme.surface
        border.width: 1
        border.color: AppTheme.cardBorder
        FocusRing {
            visible: root.visualFocus
            baseRadius: AppTheme.cardRadius
        }
    }

    contentItem: RowLayout {
        spacing: 14
        Rectangle {
            objectName: "syncBadge"
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 22
            readonly property color tone: root.synced ? AppTheme.success : AppTheme.warning
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
            Icon {
                anchors.centerIn: parent
                name: root.synced ? "cloud-done" : "cloud-upload"
                size: 22
                color: parent.tone
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                spacing: 8
                AppText {
                    text: root.totalText
                    font.pixelSize: AppTheme.subtitleSize
                    font.weight: Font.Bold
                }
                Badge {
                    text: root.itemsText
                    tone: AppTheme.hint
                }
            }
            AppText {
                Layout.fillWidth: true
                text: root.dateText + "   " + root.idText
                color: AppTheme.hint
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }
        Icon {
            name: "chevron-right"
            size: 20
            color: AppTheme.hint
        }
    }
}
