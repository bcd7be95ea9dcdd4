import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The first-run setup: which server this terminal works with and its OAuth client, tested
// against the server before they are kept. The rules are the view-model's.
Page {
    id: root
    objectName: "setupScreen"
    Accessible.name: "Set up this terminal"
    property AppServices services: null
    readonly property alias viewModel: vm

    background: Rectangle { color: AppTheme.background }

    SetupViewModel {
        id: vm
        services: root.services
    }
    Component.onCompleted: vm.opened()

    header: AppBar {
        title: "Set up this terminal"
        showBack: true
        onBackClicked: vm.back()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 64
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            x: (parent.width - width) / 2
            y: 32
            width: Math.min(520, scroller.width - 48)
            spacing: 16

            AppText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: AppTheme.hint
                text: "The back office's administrator gives you the server address, a client id and a client "
                      + "secret. They are kept for this account. To set up every account of this computer at once, "
                      + "put them in " + vm.machineDefaultsFile + " (see the brimtel-pos manual page)."
            }

            Card {
                Layout.fillWidth: true
                padding: 24
                ColumnLayout {
                    width: parent.width
                    spacing: 16

                    AlertBox {
                        objectName: "setupError"
                        Layout.fillWidth: true
                        visible: vm.errorMessage !== ""
                        text: vm.errorMessage
                    }
                    InputField {
                        objectName: "setupServerUrl"
                        Layout.fillWidth: true
                        label: "Server address"
                        placeholderText: "https://pos.example.com"
                        iconName: "store"
                        text: vm.serverUrl
                        onTextEdited: vm.serverUrl = text
                    }
                    InputField {
                        objectName: "setupClientId"
                        Layout.fillWidth: true
                        label: "Client id"
                        text: vm.clientId
                        onTextEdited: vm.clientId = text
                    }
                    InputField {
                        objectName: "setupClientSecret"
                        Layout.fillWidth: true
                        label: "Client secret"
                        iconName: "lock"
                        password: true
                        text: vm.clientSecret
                        onTextEdited: vm.clientSecret = text
                    }
                    AppText {
                        objectName: "setupTestResult"
                        Layout.fillWidth: true
                        visible: vm.testMessage !== ""
                        wrapMode: Text.Wrap
                        text: vm.testMessage
                        color: vm.testPassed ? AppTheme.success : AppTheme.error
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        visible: !vm.saved
                        OutlinedButton {
                            objectName: "setupTestButton"
                            Layout.fillWidth: true
                            text: "Test connection"
                            busy: vm.isTesting
                            onClicked: vm.testConnection()
                        }
                        FilledButton {
                            objectName: "setupSaveButton"
                            Layout.fillWidth: true
                            text: "SAVE"
                            busy: vm.isTesting
                            onClicked: vm.save()
                        }
                    }
                    AppText {
                        objectName: "setupSaved"
                        Layout.fillWidth: true
                        visible: vm.saved
                        wrapMode: Text.Wrap
                        text: "Saved. Brimtel POS starts again to work with this server."
                    }
                    FilledButton {
                        objectName: "setupRestartButton"
                        Layout.fillWidth: true
                        visible: vm.saved
                        text: "START AGAIN"
                        onClicked: vm.restart()
                    }
                }
            }
        }
    }
}
