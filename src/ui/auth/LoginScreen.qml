import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The first screen of a terminal without a login: user name, password, remember-me and the
// one button that logs in. The rules are the view-model's; this only draws and forwards.
Page {
    id: root
    objectName: "loginScreen"
    // The screen reader names the page as the screen it is.
    Accessible.name: "Login"
    property AppServices services: null
    readonly property alias viewModel: vm
    // The root keeps this screen as home while a login on it finishes.
    readonly property bool holdsHome: vm.holdsHome

    background: Rectangle { color: AppTheme.background }

    LoginViewModel {
        id: vm
        services: root.services
        onPasswordWanted: passwordField.forceActiveFocus()
    }

    Component.onCompleted: {
        vm.opened()
        // After the screen is in its window, so the whole chain of focus scopes takes it.
        Qt.callLater(() => usernameField.forceActiveFocus())
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: frame.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { }

        // As tall as the window at least, so the form sits in the middle; taller scrolls.
        Item {
            id: frame
            width: scroller.width
            height: Math.max(scroller.height, column.implicitHeight + 64)

            ColumnLayout {
                id: column
                anchors.centerIn: parent
                width: Math.min(450, parent.width - 48)
                spacing: 0

                Rectangle {
                    objectName: "loginBadge"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 88
                    Layout.preferredHeight: 88
                    radius: 44
                    color: AppTheme.primary
                    Icon {
                        anchors.centerIn: parent
                        name: "lock-person"
                        size: 44
                        color: AppTheme.primaryText
                    }
                }

                AppText {
                    objectName: "loginTitle"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 24
                    text: "Welcome Back"
                    font.pixelSize: 28
                    font.weight: Font.Bold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                AppText {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 6
                    text: "Login to manage your business"
                    font.pixelSize: 15
                    color: AppTheme.hint
                }

                Card {
                    objectName: "loginCard"
                    Layout.fillWidth: true
                    Layout.topMargin: 32
                    padding: 28

                    ColumnLayout {
                        width: parent.width
                        spacing: 18

                        AlertBox {
                            objectName: "loginError"
                            Layout.fillWidth: true
                            visible: vm.errorMessage !== ""
                            text: vm.errorMessage
                        }
                        AppText {
                            objectName: "resumeNotice"
                            Layout.fillWidth: true
                            visible: vm.resumeNotice !== ""
                            text: vm.resumeNotice
                            wrapMode: Text.WordWrap
                            color: AppTheme.hint
                            Accessible.name: text
                        }
                        FilledButton {
                            objectName: "setupButton"
                            Layout.fillWidth: true
                            visible: vm.needsSetup
                            text: "Set up this terminal"
                            onClicked: vm.navigate("setup")
                        }

                        // The handover: the cashiers who logged in here lately.
                        ColumnLayout {
                            Layout.fillWidth: true
                            visible: vm.recentUsers.length > 0
                            spacing: 6
                            FieldLabel {
                                text: "Recent cashiers"
                            }
                            Flow {
                                objectName: "recentUsers"
                                Layout.fillWidth: true
                                spacing: 8
                                Repeater {
                                    model: vm.recentUsers
                                    OutlinedButton {
                                        objectName: "recentUser_" + modelData
                                        text: modelData
                                        onClicked: vm.pickUser(modelData)
                                    }
                                }
                            }
                        }

                        InputField {
                            id: usernameField
                            objectName: "usernameField"
                            Layout.fillWidth: true
                            label: "Username"
                            iconName: "person"
                            text: vm.username
                            errorText: vm.usernameError
                            onTextEdited: vm.username = text
                            KeyNavigation.tab: passwordField
                        }

                        InputField {
                            id: passwordField
                            objectName: "passwordField"
                            Layout.fillWidth: true
                            label: "Password"
                            iconName: "lock"
                            password: true
                            text: vm.password
                            errorText: vm.passwordError
                            onTextEdited: vm.password = text
                            KeyNavigation.tab: rememberBox
                        }

                        CheckOption {
                            id: rememberBox
                            objectName: "rememberMe"
                            text: "Remember Me"
                            checked: vm.rememberMe
                            onToggled: vm.rememberMe = checked
                            KeyNavigation.tab: loginButton
                        }

                        FilledButton {
                            id: loginButton
                            objectName: "loginButton"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 56
                            text: "LOGIN TO ACCOUNT"
                            busy: vm.isLoading
                            KeyNavigation.tab: usernameField
                            onClicked: vm.login()
                        }
                    }
                }

                AppText {
                    objectName: "loginVersion"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 24
                    text: "v" + AppInfo.version + " - Brimtel Desktop POS"
                    font.pixelSize: AppTheme.captionSize
                    color: AppTheme.hint
                }
            }
        }
    }
}
