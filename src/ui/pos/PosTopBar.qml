import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The selling screen's top bar: the location, the clock pill with the shortcuts picture, and
// the picture buttons the user may use, kept at the right edge and scrolling sideways when
// the window is too narrow.
Rectangle {
    id: root
    property AppServices services: null
    readonly property alias viewModel: vm

    implicitHeight: 64
    color: AppTheme.surface

    TopBarViewModel {
        id: vm
        services: root.services
    }

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppTheme.border }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12

        AppText {
            objectName: "locationText"
            text: vm.locationText
            font.pixelSize: AppTheme.subtitleSize
            font.weight: Font.DemiBold
        }

        Rectangle {
            objectName: "clockPill"
            Layout.preferredHeight: 36
            Layout.preferredWidth: clockRow.implicitWidth + 20
            radius: 18
            color: AppTheme.primary
            Row {
                id: clockRow
                anchors.centerIn: parent
                spacing: 6
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "posClock"
                    text: clock.text
                    color: AppTheme.primaryText
                    font.pixelSize: AppTheme.bodySize
                    font.weight: Font.DemiBold
                    POSClock { id: clock }
                }
                IconButton {
                    objectName: "shortcutsButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "keyboard"
                    toolTip: "Keyboard Shortcuts"
                    size: 28
                    iconSize: 18
                    iconColor: AppTheme.primaryText
                    onClicked: vm.navigate("shortcuts")
                }
            }
        }

        Flickable {
            id: buttonsView
            objectName: "topBarButtons"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: buttonRow.implicitWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // Against the right edge while everything fits.
            leftMargin: Math.max(0, width - contentWidth)

            Row {
                id: buttonRow
                height: parent.height
                spacing: 6

                Repeater {
                    model: vm.buttons
                    delegate: Loader {
                        id: slot
                        required property var modelData
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: slot.modelData.textButton ? textButton : pictureButton
                        Component {
                            id: pictureButton
                            IconButton {
                                objectName: "topBar" + slot.modelData.name.replace(/ /g, "")
                                iconName: slot.modelData.iconName
                                toolTip: slot.modelData.name
                                variant: "outlined"
                                onClicked: vm.press(slot.modelData.name)
                            }
                        }
                        Component {
                            id: textButton
                            FilledButton {
                                objectName: "topBar" + slot.modelData.name.replace(/ /g, "")
                                text: slot.modelData.name
                                danger: true
                                implicitHeight: 40
                                onClicked: vm.press(slot.modelData.name)
                            }
                        }
                    }
                }

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    leftPadding: 6
                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "print"
                        size: 20
                        color: vm.useThermalPrinter ? AppTheme.primary : AppTheme.disabledText
                    }
                    ToggleSwitch {
                        objectName: "thermalSwitch"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Thermal"
                        checked: vm.useThermalPrinter
                        onToggled: vm.useThermalPrinter = checked
                    }
                }
            }
        }
    }
}
