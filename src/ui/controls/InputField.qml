import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// An outlined text field with its label above, an optional leading icon, prefix and suffix,
// a clear cross, and the error text under it. Checks belong to the caller: it sets errorText.
FocusScope {
    id: root
    property string label: ""
    property string placeholderText: ""
    property string iconName: ""
    property string errorText: ""
    property bool password: false
    property string prefixText: ""
    property string suffixText: ""
    property bool clearButton: false

    property alias text: input.text
    property alias readOnly: input.readOnly
    property alias validator: input.validator
    property alias inputMethodHints: input.inputMethodHints
    property alias maximumLength: input.maximumLength
    property alias horizontalAlignment: input.horizontalAlignment
    readonly property alias input: input
    readonly property bool hasError: errorText !== ""

    signal accepted()
    signal textEdited()
    signal cleared()

    function clear() { input.clear() }
    function selectAll() { input.selectAll() }

    implicitWidth: 320
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true

    Accessible.role: Accessible.EditableText
    Accessible.name: label !== "" ? label : placeholderText
    // A password field is told by the stand-in below alone: Qt's accessible text of this item
    // and of the input reads their text, and would hand the typed password in clear to any
    // program on the session bus.
    Accessible.ignored: password

    Item {
        id: passwordStandIn
        objectName: root.objectName !== "" ? root.objectName + "Accessible" : ""
        visible: root.password
        anchors.fill: parent
        Accessible.role: Accessible.EditableText
        Accessible.name: root.Accessible.name
        Accessible.focusable: true
        Accessible.focused: input.activeFocus
        // A screen reader (or a test driving the window) that focuses it reaches the input.
        onActiveFocusChanged: if (activeFocus) input.forceActiveFocus()
    }

    Column {
        id: column
        width: parent.width
        spacing: 6

        FieldLabel {
            width: parent.width
            visible: root.label !== ""
            text: root.label
            color: root.enabled ? AppTheme.surfaceText : AppTheme.disabledText
        }

        FieldFrame {
            id: frame
            objectName: root.objectName !== "" ? root.objectName + "Frame" : ""
            width: parent.width
            height: AppTheme.fieldHeight
            focused: input.activeFocus
            error: root.hasError
            hovered: hover.hovered
            enabledLook: root.enabled

            HoverHandler { id: hover; cursorShape: Qt.IBeamCursor }

            Row {
                id: leading
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.iconName !== ""
                    name: root.iconName
                    size: 20
                    color: root.hasError ? AppTheme.error
                        : input.activeFocus ? AppTheme.primary : AppTheme.hint
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.prefixText !== ""
                    text: root.prefixText
                    font.pixelSize: 15
                    color: AppTheme.hint
                }
            }

            TextField {
                id: input
                objectName: root.objectName !== "" ? root.objectName + "Input" : ""
                anchors.left: leading.visibleChildren.length > 0 ? leading.right : parent.left
                anchors.leftMargin: leading.visibleChildren.length > 0 ? 8 : 14
                anchors.right: trailing.left
                anchors.rightMargin: trailing.visibleChildren.length > 0 ? 6 : 14
                anchors.verticalCenter: parent.verticalCenter
                focus: true
                padding: 0
                leftPadding: 0
                rightPadding: 0
                background: null
                echoMode: root.password ? TextInput.Password : TextInput.Normal
                passwordCharacter: "\u2022"
                placeholderText: root.placeholderText
                placeholderTextColor: AppTheme.hint
                color: root.enabled ? AppTheme.surfaceText : AppTheme.disabledText
                selectionColor: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.22)
                selectedTextColor: AppTheme.surfaceText
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true

                Accessible.name: root.Accessible.name
                Accessible.ignored: root.password

                onAccepted: root.accepted()
                onTextEdited: root.textEdited()
            }

            Row {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.suffixText !== ""
                    text: root.suffixText
                    font.pixelSize: 15
                    color: AppTheme.hint
                }
                IconButton {
                    objectName: root.objectName !== "" ? root.objectName + "Clear" : ""
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.clearButton && input.text !== "" && !input.readOnly
                    iconName: "close"
                    toolTip: "Clear"
                    size: 30
                    iconSize: 16
                    iconColor: AppTheme.hint
                    focusPolicy: Qt.NoFocus
                    onClicked: {
                        input.clear()
                        root.cleared()
                    }
                }
            }
        }

        AppText {
            width: parent.width
            visible: root.hasError
            text: root.errorText
            color: AppTheme.error
            font.pixelSize: AppTheme.captionSize
            leftPadding: 4
            wrapMode: Text.Wrap
        }
    }
}
