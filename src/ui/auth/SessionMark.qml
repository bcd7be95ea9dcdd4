import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The session's mark in the dashboard's bar: "Offline login" while the cashier works without a
// server login, and the password prompt that logs them in online before their sales go up.
Row {
    id: root
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    property AppServices services: null
    readonly property alias viewModel: vm
    readonly property alias onlineLoginDialog: dialog
    spacing: 8

    SessionViewModel {
        id: vm
        services: root.services
        onLoggedInOnline: dialog.close()
    }

    Badge {
        objectName: "offlineLoginMark"
        anchors.verticalCenter: parent.verticalCenter
        visible: vm.isOfflineSession
        text: "Offline login"
        iconName: "cloud-off"
        tone: AppTheme.error
    }
    TextButton {
        objectName: "onlineLoginButton"
        anchors.verticalCenter: parent.verticalCenter
        visible: vm.needsOnlineLogin
        text: "Log in online"
        onClicked: dialog.open()
    }

    AppDialog {
        id: dialog
        objectName: "onlineLoginDialog"
        title: "Log in online"
        iconName: "lock-person"
        onOpened: {
            passwordInput.clear()
            passwordInput.forceActiveFocus()
        }

        ColumnLayout {
            width: parent.width
            spacing: 12
            AppText {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "The server is back. " + vm.cashierName
                      + ", type your password so that the sales of this session are uploaded in your name."
            }
            AlertBox {
                objectName: "onlineLoginError"
                Layout.fillWidth: true
                visible: vm.errorMessage !== ""
                text: vm.errorMessage
            }
            InputField {
                id: passwordInput
                objectName: "onlineLoginPassword"
                Layout.fillWidth: true
                label: "Password"
                iconName: "lock"
                password: true
            }
        }
        actions: [
            TextButton {
                text: "Later"
                onClicked: dialog.close()
            },
            FilledButton {
                objectName: "onlineLoginSubmit"
                text: "LOG IN"
                busy: vm.isLoading
                onClicked: vm.loginOnline(passwordInput.text)
            }
        ]
    }
}
