import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The customer drop-down. Its list is the customer service's, in order; typing in the field at
// its top keeps only the customers whose name contains the text, so a shop with thousands of
// customers is walked in a few keys.
AbstractButton {
    id: root
    required property CartPanelViewModel vm
    readonly property alias popup: popup

    implicitHeight: AppTheme.fieldHeight
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    text: vm.selectedCustomerName

    Accessible.role: Accessible.ComboBox
    Accessible.name: "Customer"
    Accessible.description: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: clicked()
    onClicked: popup.open()

    background: FieldFrame {
        focused: root.activeFocus || popup.visible
        hovered: root.hovered
        enabledLook: root.enabled
    }

    contentItem: RowLayout {
        spacing: 8
        Icon { Layout.leftMargin: 14; name: "person"; size: 20; color: AppTheme.hint }
        AppText {
            objectName: "customerName"
            Layout.fillWidth: true
            text: root.text !== "" ? root.text : "Walk-in Customer"
            color: root.text !== "" ? AppTheme.surfaceText : AppTheme.hint
            font.pixelSize: 15
            elide: Text.ElideRight
        }
        Icon { Layout.rightMargin: 14; name: "chevron-down"; size: 18; color: AppTheme.hint }
    }

    Popup {
        id: popup
        objectName: "customerPopup"
        y: root.height + 4
        width: root.width
        height: Math.min(420, column.implicitHeight + 12)
        padding: 6
        onOpened: {
            filter.clear()
            root.vm.customerFilter = ""
            filter.forceActiveFocus()
        }

        background: Item {
            Shadow { anchors.fill: parent; radius: 12 }
            Rectangle { anchors.fill: parent; radius: 12; color: AppTheme.surface; border.width: 1; border.color: AppTheme.border }
        }

        contentItem: ColumnLayout {
            id: column
            spacing: 6
            InputField {
                id: filter
                objectName: "customerFilter"
                Layout.fillWidth: true
                placeholderText: "Type to find a customer"
                iconName: "search"
                clearButton: true
                onTextEdited: root.vm.customerFilter = text
                onCleared: root.vm.customerFilter = ""
                onAccepted: if (list.count > 0) list.choose(root.vm.customers[0].id)
            }
            ListView {
                id: list
                objectName: "customerList"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, 340)
                clip: true
                model: root.vm.customers
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { }
                function choose(id) {
                    root.vm.selectCustomer(id)
                    popup.close()
                }
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    required property int index
                    objectName: "customerOption" + index
                    width: list.width
                    height: 40
                    text: modelData.name
                    hoverEnabled: true
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: list.choose(modelData.id)
                    contentItem: Text {
                        text: entry.text
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: entry.modelData.id === root.vm.selectedCustomerId ? Font.DemiBold : Font.Normal
                        color: AppTheme.surfaceText
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    background: Rectangle {
                        radius: 8
                        color: entry.down ? AppTheme.pressed : entry.hovered ? AppTheme.hover
                            : entry.modelData.id === root.vm.selectedCustomerId ? AppTheme.selected : "transparent"
                    }
                }
            }
        }
    }
}
