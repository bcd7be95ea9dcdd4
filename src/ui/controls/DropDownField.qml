import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A drop-down list in the text-field style, with its label above and a hint shown while
// nothing is chosen (currentIndex -1).
FocusScope {
    id: root
    property string label: ""
    property string hint: ""
    property string iconName: ""
    property string errorText: ""

    property alias model: combo.model
    property alias textRole: combo.textRole
    property alias valueRole: combo.valueRole
    property alias currentIndex: combo.currentIndex
    readonly property alias currentValue: combo.currentValue
    readonly property alias currentText: combo.currentText
    readonly property alias count: combo.count
    readonly property alias popup: combo.popup
    readonly property alias combo: combo

    signal activated(int index)

    function indexOfValue(value) { return combo.indexOfValue(value) }
    // Shows the entry holding value, or nothing when no entry holds it.
    function selectValue(value) { combo.currentIndex = combo.indexOfValue(value) }

    implicitWidth: 320
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true

    Accessible.role: Accessible.ComboBox
    Accessible.name: label !== "" ? label : hint
    // A screen reader opens the list through the field's action.
    Accessible.onPressAction: if (enabled) combo.popup.open()

    Column {
        id: column
        width: parent.width
        spacing: 6

        FieldLabel {
            width: parent.width
            visible: root.label !== ""
            text: root.label
            color: root.enabled ? AppTheme.surfaceText : AppTheme.disabledText
        }

        ComboBox {
            id: combo
            objectName: root.objectName !== "" ? root.objectName + "Combo" : ""
            width: parent.width
            height: AppTheme.fieldHeight
            focus: true
            hoverEnabled: true
            leftPadding: 14
            rightPadding: 40
            font.family: AppTheme.fontFamily
            font.pixelSize: 15

            Accessible.name: root.Accessible.name
            Accessible.onPressAction: if (enabled) popup.open()

            onActivated: index => root.activated(index)

            background: FieldFrame {
                focused: combo.activeFocus || combo.popup.visible
                error: root.errorText !== ""
                hovered: combo.hovered
                enabledLook: combo.enabled
            }

            contentItem: Row {
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.iconName !== ""
                    name: root.iconName
                    size: 20
                    color: combo.activeFocus ? AppTheme.primary : AppTheme.hint
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (root.iconName !== "" ? 28 : 0)
                    text: combo.currentIndex >= 0 ? combo.displayText : root.hint
                    font: combo.font
                    color: !combo.enabled ? AppTheme.disabledText
                        : combo.currentIndex >= 0 ? AppTheme.surfaceText : AppTheme.hint
                    elide: Text.ElideRight
                }
            }

            indicator: Icon {
                x: combo.width - width - 14
                y: (combo.height - height) / 2
                name: "chevron-down"
                size: 18
                color: combo.enabled ? AppTheme.hint : AppTheme.disabledText
                rotation: combo.popup.visible ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 120 } }
            }

            delegate: ItemDelegate {
                id: entry
                readonly property int entryIndex: index
                objectName: (root.objectName !== "" ? root.objectName : "dropDown") + "Option" + index
                width: ListView.view ? ListView.view.width : combo.width
                height: 40
                highlighted: combo.highlightedIndex === entry.entryIndex
                hoverEnabled: true
                leftPadding: 12
                text: combo.textRole !== ""
                    ? (Array.isArray(combo.model) ? modelData[combo.textRole] : model[combo.textRole])
                    : modelData
                Accessible.name: text

                contentItem: Text {
                    text: entry.text
                    font.pixelSize: 15
                    font.weight: combo.currentIndex === entry.entryIndex ? Font.DemiBold : Font.Normal
                    color: AppTheme.surfaceText
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    radius: 8
                    color: entry.down ? AppTheme.pressed
                        : entry.highlighted || entry.hovered ? AppTheme.hover
                        : combo.currentIndex === entry.entryIndex ? AppTheme.selected : "transparent"
                }
            }

            popup: Popup {
                y: combo.height + 4
                width: combo.width
                implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
                padding: 6

                contentItem: ListView {
                    clip: true
                    implicitHeight: contentHeight
                    model: combo.popup.visible ? combo.delegateModel : null
                    currentIndex: combo.highlightedIndex
                    spacing: 2
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollIndicator.vertical: ScrollIndicator {}
                }

                background: Item {
                    Shadow { anchors.fill: parent; radius: 12 }
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        color: AppTheme.surface
                        border.width: 1
                        border.color: AppTheme.border
                    }
                }

                enter: Transition {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 }
                }
            }
        }

        AppText {
            width: parent.width
            visible: root.errorText !== ""
            text: root.errorText
            color: AppTheme.error
            font.pixelSize: AppTheme.captionSize
            leftPadding: 4
            wrapMode: Text.Wrap
        }
    }
}
