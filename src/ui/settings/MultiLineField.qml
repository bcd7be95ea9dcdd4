import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// A text field of a few lines in the outlined style, with its label above and a leading icon.
FocusScope {
    id: root
    property string label: ""
    property string iconName: ""
    property int lines: 2
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    readonly property alias input: area

    signal textEdited()

    implicitWidth: 320
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true

    Accessible.role: Accessible.EditableText
    Accessible.name: label

    Column {
        id: column
        width: parent.width
        spacing: 6

        FieldLabel {
            width: parent.width
            visible: root.label !== ""
            text: root.label
        }

        FieldFrame {
            width: parent.width
            height: Math.max(AppTheme.fieldHeight, area.font.pixelSize * 1.45 * root.lines + 26)
            focused: area.activeFocus

            Icon {
                id: glyph
                x: 14
                y: 14
                visible: root.iconName !== ""
                name: root.iconName
                size: 20
                color: area.activeFocus ? AppTheme.primary : AppTheme.hint
            }

            TextArea {
                id: area
                objectName: root.objectName !== "" ? root.objectName + "Input" : ""
                anchors.fill: parent
                anchors.leftMargin: glyph.visible ? 42 : 14
                anchors.rightMargin: 14
                topPadding: 13
                bottomPadding: 13
                leftPadding: 0
                rightPadding: 0
                focus: true
                background: null
                wrapMode: TextEdit.Wrap
                color: AppTheme.surfaceText
                selectionColor: Qt.rgba(AppTheme.primary.r, AppTheme.primary.g, AppTheme.primary.b, 0.22)
                selectedTextColor: AppTheme.surfaceText
                font.family: AppTheme.fontFamily
                font.pixelSize: 15
                selectByMouse: true
                // Tab leaves the field rather than typing a tab (before the area sees the key).
                Keys.priority: Keys.BeforeItem
                Keys.onTabPressed: event => {
                    const next = area.nextItemInFocusChain(true)
                    if (next)
                        next.forceActiveFocus(Qt.TabFocusReason)
                    event.accepted = true
                }
                Keys.onBacktabPressed: event => {
                    const previous = area.nextItemInFocusChain(false)
                    if (previous)
                        previous.forceActiveFocus(Qt.BacktabFocusReason)
                    event.accepted = true
                }
                Accessible.name: root.label

                onTextChanged: if (activeFocus) root.textEdited()
            }
        }
    }
}
