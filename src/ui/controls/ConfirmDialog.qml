import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A yes-or-no question: a title, a text, a cancel button and a confirm button (in the error
// colour when destructive). Cancel, Escape and a press outside all count as cancelled.
AppDialog {
    id: control
    property string text: ""
    property string cancelText: "Cancel"
    property string confirmText: "OK"
    property bool destructive: false

    signal confirmed()
    signal cancelled()

    preferredWidth: 460

    onAccepted: confirmed()
    onRejected: cancelled()
    // The keyboard starts on the confirm button: Enter (or Space) confirms, Tab reaches Cancel,
    // Escape cancels.
    onOpened: confirmButton.forceActiveFocus()

    AppText {
        width: parent.width
        text: control.text
        visible: control.text !== ""
        color: AppTheme.hint
        font.pixelSize: 15
        lineHeight: 1.3
        wrapMode: Text.Wrap
    }

    actions: [
        TextButton {
            objectName: control.objectName !== "" ? control.objectName + "Cancel" : "confirmCancel"
            text: control.cancelText
            onClicked: control.reject()
        },
        FilledButton {
            id: confirmButton
            objectName: control.objectName !== "" ? control.objectName + "Confirm" : "confirmAccept"
            text: control.confirmText
            danger: control.destructive
            onClicked: control.accept()
        }
    ]
}
