import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// Shown once after each login while the terminal downloads what it needs to sell offline.
// No way back and no way to skip: it moves on to the dashboard by itself.
Page {
    id: root
    objectName: "initialSyncScreen"
    Accessible.name: "Initial Sync"
    property AppServices services: null
    readonly property alias viewModel: vm

    background: Rectangle { color: AppTheme.background }

    InitialSyncViewModel {
        id: vm
        services: root.services
    }

    Component.onCompleted: vm.opened()

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(400, parent.width - 48)
        spacing: 0

        // Fades in while growing from 80 % when the screen opens.
        Rectangle {
            id: badge
            objectName: "syncBadge"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 96
            Layout.preferredHeight: 96
            radius: 48
            color: AppTheme.primary
            opacity: 0
            scale: 0.8
            Icon {
                anchors.centerIn: parent
                name: "sync"
                size: 48
                color: AppTheme.primaryText
            }
            ParallelAnimation {
                running: true
                NumberAnimation { target: badge; property: "opacity"; from: 0; to: 1; duration: 1000; easing.type: Easing.OutCubic }
                NumberAnimation { target: badge; property: "scale"; from: 0.8; to: 1; duration: 1000; easing.type: Easing.OutCubic }
            }
        }

        AppText {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
            text: "Preparing Your Workspace"
            font.pixelSize: AppTheme.headlineSize
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        AppText {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 6
            text: "Optimizing for Nigerian Network..."
            font.pixelSize: 15
            color: AppTheme.hint
        }

        // Progress view.
        ColumnLayout {
            objectName: "syncProgressView"
            Layout.fillWidth: true
            Layout.topMargin: 40
            spacing: 16
            visible: vm.errorMessage === ""

            LinearProgress {
                objectName: "syncProgress"
                Layout.fillWidth: true
                value: vm.progress
            }

            // A new message cross-fades with the old one.
            Item {
                id: messageBox
                objectName: "syncMessage"
                Layout.fillWidth: true
                implicitHeight: Math.max(first.implicitHeight, second.implicitHeight)
                readonly property string text: vm.message
                // The message now fading in (or shown).
                property string shownText: ""
                property bool firstShown: true

                function show(text) {
                    const incoming = firstShown ? second : first
                    const outgoing = firstShown ? first : second
                    incoming.text = text
                    shownText = text
                    fadeIn.target = incoming
                    fadeOut.target = outgoing
                    fade.restart()
                    firstShown = !firstShown
                }
                onTextChanged: show(text)
                Component.onCompleted: {
                    first.text = text
                    shownText = text
                }

                AppText {
                    id: first
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: AppTheme.hint
                    font.weight: Font.Medium
                }
                AppText {
                    id: second
                    width: parent.width
                    opacity: 0
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: AppTheme.hint
                    font.weight: Font.Medium
                }
                ParallelAnimation {
                    id: fade
                    NumberAnimation { id: fadeIn; property: "opacity"; to: 1; duration: 300 }
                    NumberAnimation { id: fadeOut; property: "opacity"; to: 0; duration: 300 }
                }
            }
        }

        // Failure view.
        AlertBox {
            objectName: "syncFailure"
            Layout.fillWidth: true
            Layout.topMargin: 40
            visible: vm.errorMessage !== ""
            centered: true
            title: "Sync Failed"
            text: vm.errorMessage

            FilledButton {
                objectName: "tryAgainButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 4
                text: "Try Again"
                iconName: "refresh"
                onClicked: vm.tryAgain()
            }
        }
    }

    AppText {
        objectName: "syncFootnote"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32
        width: Math.min(480, parent.width - 48)
        text: "This only happens once after login to ensure \nyou can sell offline without interruption."
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: AppTheme.captionSize
        color: AppTheme.hint
    }
}
