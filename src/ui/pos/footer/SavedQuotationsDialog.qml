import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// "Saved Quotations": every stored quotation, the newest first, each loaded into the cart,
// turned into a sale (loaded, then the checkout) or printed with its own heading and note.
AppDialog {
    id: control
    objectName: "savedQuotationsDialog"
    property AppServices services: null
    readonly property alias viewModel: vm

    title: "Saved Quotations"
    iconName: "document"
    preferredWidth: 640

    SavedQuotationsViewModel {
        id: vm
        services: control.services
        onLoaded: control.close()
    }

    Item {
        width: parent.width
        height: 420

        ListView {
            id: list
            objectName: "savedQuotationsList"
            anchors.fill: parent
            visible: !vm.isEmpty
            clip: true
            model: vm.quotations
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            delegate: Column {
                id: entry
                required property var modelData
                required property int index
                width: list.width
                spacing: 6
                topPadding: 8
                bottomPadding: 8

                RowLayout {
                    width: parent.width
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            objectName: "quotationTitle" + entry.index
                            text: entry.modelData.title
                            font.weight: Font.Bold
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: entry.modelData.subtitle
                            color: AppTheme.hint
                            elide: Text.ElideRight
                        }
                        AppText {
                            Layout.fillWidth: true
                            visible: entry.modelData.note !== ""
                            text: "Note: " + entry.modelData.note
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    AppText {
                        text: entry.modelData.totalText
                        font.weight: Font.Bold
                        color: AppTheme.primary
                    }
                }
                Row {
                    spacing: 8
                    OutlinedButton {
                        objectName: "quotationLoad" + entry.index
                        text: "Load"
                        Accessible.name: "Load " + entry.modelData.title + " into the cart"
                        onClicked: vm.load(entry.modelData.localId)
                    }
                    FilledButton {
                        objectName: "quotationConvert" + entry.index
                        text: "Convert to Sale"
                        iconName: "point-of-sale"
                        enabled: !entry.modelData.converted
                        Accessible.name: "Convert " + entry.modelData.title + " to a sale"
                        onClicked: vm.convert(entry.modelData.localId)
                    }
                    TextButton {
                        objectName: "quotationPrint" + entry.index
                        text: "Print"
                        Accessible.name: "Print " + entry.modelData.title
                        onClicked: vm.print(entry.modelData.localId)
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 1
                    color: AppTheme.divider
                    visible: entry.index < list.count - 1
                }
            }
        }

        EmptyState {
            objectName: "savedQuotationsEmpty"
            anchors.fill: parent
            visible: vm.isEmpty
            iconName: "document"
            text: "No saved quotations"
        }
    }

    actions: [
        TextButton {
            objectName: "savedQuotationsClose"
            text: "Close"
            onClicked: control.close()
        }
    ]
}
