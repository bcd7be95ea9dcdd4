import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The selling screen: the top bar, then the cart panel (45 %) beside the catalogue (55 %).
// Below 900 pixels of width the middle row keeps 900 and scrolls sideways. The footer's
// actions sit in footerRegion at the bottom of the cart side.
Page {
    id: root
    objectName: "posScreen"
    property AppServices services: null
    readonly property alias viewModel: posVm
    readonly property alias cartViewModel: cartVm
    readonly property alias footerRegion: footerRegion

    background: Rectangle { color: AppTheme.background }

    PosViewModel {
        id: posVm
        services: root.services
    }
    CartPanelViewModel {
        id: cartVm
        services: root.services
    }

    Component.onCompleted: posVm.opened()

    // The three loads start once the screen has been drawn.
    Connections {
        id: firstFrame
        target: root.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            posVm.startLoads()
        }
    }

    // F2 focuses the search bar, as the shortcuts card says.
    Shortcut {
        sequence: "F2"
        enabled: root.StackView.status === StackView.Active
        onActivated: catalogue.focusSearch()
    }

    header: PosTopBar {
        id: topBar
        services: root.services
    }

    Flickable {
        id: middle
        objectName: "middleRow"
        anchors.fill: parent
        contentWidth: Math.max(width, 900)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: contentWidth > width
        ScrollBar.horizontal: ScrollBar { policy: middle.interactive ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        RowLayout {
            id: row
            objectName: "middleRowContent"
            width: middle.contentWidth
            height: middle.height
            spacing: 0

            ColumnLayout {
                Layout.preferredWidth: row.width * 0.45
                Layout.maximumWidth: row.width * 0.45
                Layout.fillHeight: true
                spacing: 0

                CartPanel {
                    id: cartPanel
                    objectName: "cartPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    vm: cartVm
                }

                // The footer's place; its actions arrive with the checkout work. For now it
                // holds "Clear" and the total payable.
                Item {
                    id: footerRegion
                    objectName: "footerRegion"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 76

                    Rectangle {
                        anchors.fill: parent
                        color: AppTheme.surface
                        Rectangle { width: parent.width; height: 1; color: AppTheme.border }
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12
                        FilledButton {
                            objectName: "clearCartButton"
                            text: "Clear"
                            danger: true
                            onClicked: cartVm.clearCart()
                        }
                        Item { Layout.fillWidth: true }
                        ColumnLayout {
                            spacing: 0
                            AppText {
                                Layout.alignment: Qt.AlignRight
                                text: "TOTAL PAYABLE"
                                font.pixelSize: AppTheme.captionSize
                                font.weight: Font.DemiBold
                                color: AppTheme.hint
                            }
                            AppText {
                                objectName: "totalPayable"
                                Layout.alignment: Qt.AlignRight
                                text: cartVm.totalPayableText
                                font.pixelSize: 26
                                font.weight: Font.Bold
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: AppTheme.border
            }

            CataloguePane {
                id: catalogue
                objectName: "catalogue"
                Layout.fillWidth: true
                Layout.fillHeight: true
                vm: posVm
                services: root.services
            }
        }
    }
}
