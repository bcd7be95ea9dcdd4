import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// One cart line: name and the unit price as a link, the quantity box with minus and plus, the
// line total, and a cross that removes the line.
Item {
    id: root
    property var line: ({})
    signal priceClicked()
    signal minusClicked()
    signal plusClicked()
    signal removeClicked()
    // The quantity typed on the line (Enter or leaving the field).
    signal quantityEntered(string text)
    // Keys on the quantity field that move through the cart.
    signal previousLine()
    signal nextLine()
    signal leaveCart()
    signal quantityFocused()

    function focusQuantity() {
        quantityField.forceActiveFocus()
        quantityField.selectAll()
    }

    implicitHeight: Math.max(56, layout.implicitHeight + 12)
    objectName: "cartLine_" + line.productName

    RowLayout {
        id: layout
        anchors.fill: parent
        spacing: 6
        readonly property real share: Math.max(0, width - 40 - 3 * spacing) / 5

        Column {
            Layout.preferredWidth: layout.share * 2
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            AppText {
                objectName: "lineName"
                width: parent.width
                text: root.line.productName
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            AbstractButton {
                id: priceLink
                objectName: "linePrice"
                text: root.line.priceText
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Link
                Accessible.name: text
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Accessible.onPressAction: clicked()
                onClicked: root.priceClicked()
                contentItem: AppText {
                    text: priceLink.text
                    color: AppTheme.info
                    font.underline: true
                    font.pixelSize: AppTheme.captionSize
                }
                background: null
            }
        }

        Item {
            Layout.preferredWidth: layout.share * 2
            Layout.fillHeight: true
            Rectangle {
                anchors.centerIn: parent
                width: Math.min(parent.width, 116)
                height: 34
                radius: 10
                border.width: 1
                border.color: AppTheme.border
                color: AppTheme.surface
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 2
                    spacing: 0
                    IconButton {
                        objectName: "lineMinus"
                        iconName: "remove"
                        toolTip: "Decrease"
                        size: 30
                        iconSize: 16
                        onClicked: root.minusClicked()
                    }
                    // Typed whole numbers set the quantity; + and - step it, Delete removes the
                    // line, Up and Down move to the next line, Escape goes back to the search.
                    TextInput {
                        id: quantityField
                        objectName: "lineQuantity"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: root.line.quantity
                        font.family: AppTheme.fontFamily
                        font.pixelSize: AppTheme.bodySize
                        font.weight: Font.Bold
                        color: AppTheme.surfaceText
                        selectByMouse: true
                        activeFocusOnTab: true
                        maximumLength: 5
                        validator: IntValidator { bottom: 1; top: 99999 }
                        inputMethodHints: Qt.ImhDigitsOnly
                        Accessible.role: Accessible.EditableText
                        Accessible.name: "Quantity of " + root.line.productName
                        Accessible.description: text
                        function commit() {
                            if (text !== String(root.line.quantity))
                                root.quantityEntered(text)
                        }
                        onActiveFocusChanged: {
                            if (activeFocus) {
                                selectAll()
                                root.quantityFocused()
                            } else {
                                commit()
                            }
                        }
                        onAccepted: commit()
                        Keys.onUpPressed: root.previousLine()
                        Keys.onDownPressed: root.nextLine()
                        Keys.onDeletePressed: root.removeClicked()
                        Keys.onEscapePressed: {
                            text = root.line.quantity
                            root.leaveCart()
                        }
                        Keys.onPressed: event => {
                            if (event.text === "+") { root.plusClicked(); event.accepted = true }
                            else if (event.text === "-") { root.minusClicked(); event.accepted = true }
                        }
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -2
                            z: -1
                            radius: 4
                            color: quantityField.activeFocus ? AppTheme.hover : "transparent"
                            border.width: quantityField.activeFocus ? 2 : 0
                            border.color: AppTheme.primary
                        }
                    }
                    IconButton {
                        objectName: "linePlus"
                        iconName: "add"
                        toolTip: "Increase"
                        size: 30
                        iconSize: 16
                        onClicked: root.plusClicked()
                    }
                }
            }
        }

        AppText {
            objectName: "lineTotal"
            Layout.preferredWidth: layout.share
            horizontalAlignment: Text.AlignRight
            text: root.line.lineTotalText
            font.weight: Font.DemiBold
        }

        Item {
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            IconButton {
                objectName: "lineRemove"
                anchors.centerIn: parent
                iconName: "close"
                toolTip: "Remove"
                danger: true
                size: 32
                iconSize: 16
                onClicked: root.removeClicked()
            }
        }
    }

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.divider }
}
