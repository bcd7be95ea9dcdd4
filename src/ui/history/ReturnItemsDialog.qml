import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// Chooses how much of each line of one sale goes back, then returns it in one request.
AppDialog {
    id: root
    objectName: "returnItemsDialog"
    property AppServices services: null
    property var sale
    readonly property alias viewModel: vm

    title: vm.title
    iconName: "undo"
    preferredWidth: 560
    // Busy cannot be left but by the answer.
    closePolicy: vm.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)

    ReturnItemsViewModel {
        id: vm
        sale: root.sale
        services: root.services
        onFinished: root.close()
    }

    Component.onCompleted: vm.opened()

    Item {
        width: parent.width
        implicitHeight: 80
        visible: vm.busy
        Spinner {
            objectName: "returnBusy"
            anchors.centerIn: parent
            size: 36
            running: vm.busy
        }
    }

    ListView {
        id: lines
        objectName: "returnLines"
        width: parent.width
        height: Math.min(contentHeight, 360)
        visible: !vm.busy
        clip: true
        interactive: contentHeight > height
        model: vm.lines
        spacing: 6
        delegate: RowLayout {
            id: line
            required property int index
            required property var modelData
            objectName: "returnLine" + index
            width: ListView.view.width
            spacing: 8
            CheckOption {
                objectName: "returnCheck" + line.index
                enabled: line.modelData.checkable
                checked: line.modelData.checked
                text: ""
                Accessible.name: line.modelData.name
                onToggled: vm.setChecked(line.index, checked)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    Layout.fillWidth: true
                    text: line.modelData.name
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                AppText {
                    objectName: "returnLineDetail" + line.index
                    Layout.fillWidth: true
                    text: line.modelData.detailText
                    color: AppTheme.hint
                    font.pixelSize: 13
                }
            }
            IconButton {
                objectName: "returnMinus" + line.index
                iconName: "remove"
                toolTip: "Decrease " + line.modelData.name
                enabled: line.modelData.canDecrease
                onClicked: vm.decrease(line.index)
            }
            AppText {
                objectName: "returnQuantity" + line.index
                Layout.preferredWidth: 28
                horizontalAlignment: Text.AlignHCenter
                text: line.modelData.quantity
                font.weight: Font.Bold
                font.pixelSize: AppTheme.subtitleSize
            }
            IconButton {
                objectName: "returnPlus" + line.index
                iconName: "add"
                toolTip: "Increase " + line.modelData.name
                enabled: line.modelData.canIncrease
                onClicked: vm.increase(line.index)
            }
        }
    }

    DropDownField {
        objectName: "refundMethod"
        width: parent.width
        visible: !vm.busy
        label: "Refund Method"
        model: vm.refundMethods
        textRole: "label"
        valueRole: "id"
        Component.onCompleted: selectValue(vm.refundMethod)
        onActivated: vm.refundMethod = currentValue
    }

    CheckOption {
        objectName: "printReturnReceipt"
        visible: !vm.busy
        text: "Print return receipt"
        checked: vm.printReceipt
        onToggled: vm.printReceipt = checked
    }

    actions: [
        TextButton {
            objectName: "returnCancel"
            text: "Cancel"
            enabled: !vm.busy
            onClicked: root.close()
        },
        FilledButton {
            objectName: "returnConfirm"
            text: "Confirm Return"
            enabled: vm.canConfirm
            onClicked: vm.confirm()
        }
    ]
}
