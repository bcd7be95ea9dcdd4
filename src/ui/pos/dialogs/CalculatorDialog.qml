import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The cashier's pocket calculator, 320 by 460; it starts at "0" each time it opens.
AppDialog {
    id: root
    objectName: "calculatorDialog"
    property AppServices services: null
    readonly property Calculator calculator: Calculator {}

    preferredWidth: 320
    height: 460
    // Typed keys work as the key buttons: digits, "." and "00", + - * / (or x and ÷), Enter
    // or = for the result, Backspace, Delete or C to clear; Escape closes.
    onOpened: keypad.forceActiveFocus()
    padding: 16
    topPadding: 4

    header: Item {
        implicitHeight: 56
        AppText {
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            text: "Calculator"
            color: AppTheme.dialogTitle
            font.pixelSize: AppTheme.dialogTitleSize
            font.weight: AppTheme.dialogTitleWeight
        }
        IconButton {
            objectName: "calculatorClose"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            toolTip: "Close"
            onClicked: root.close()
        }
    }

    contentItem: ColumnLayout {
        id: keypad
        spacing: 10
        focus: true
        Accessible.role: Accessible.Grouping
        Accessible.name: "Calculator"
        Keys.onPressed: event => {
            const typed = {
                "*": "×", "x": "×", "X": "×", "×": "×", "/": "÷", "÷": "÷", "+": "+", "-": "-",
                "=": "=", ".": ".", ",": ".", "c": "C", "C": "C"
            }
            let key = ""
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                key = "="
            else if (event.key === Qt.Key_Backspace)
                key = "⌫"
            else if (event.key === Qt.Key_Delete)
                key = "C"
            else if (event.text.length === 1 && event.text >= "0" && event.text <= "9")
                key = event.text
            else if (typed[event.text] !== undefined)
                key = typed[event.text]
            if (key !== "") {
                root.calculator.press(key)
                event.accepted = true
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            radius: 12
            color: AppTheme.background
            AppText {
                objectName: "calculatorDisplay"
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                text: root.calculator.display
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 32
                font.weight: Font.DemiBold
                elide: Text.ElideLeft
            }
        }
        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: 4
            rowSpacing: 8
            columnSpacing: 8

            CalculatorKey { key: "C"; grey: true; ink: AppTheme.error; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "÷"; grey: true; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "×"; grey: true; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "⌫"; grey: true; ink: AppTheme.warning; keyName: "Backspace"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "7"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "8"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "9"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "-"; grey: true; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "4"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "5"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "6"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "+"; grey: true; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "1"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "2"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "3"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "="; dark: true; Layout.rowSpan: 2; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "0"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "00"; onClicked: root.calculator.press(key) }
            CalculatorKey { key: "."; onClicked: root.calculator.press(key) }
        }
    }
}
