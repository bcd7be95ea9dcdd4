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
        spacing: 10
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
