import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brimtel

// The shift reports on the register screens: the open shift's X report and the kept Z reports,
// each of which prints again.
ColumnLayout {
    id: root
    property AppServices services: null
    readonly property alias viewModel: vm

    objectName: "shiftReportsPanel"
    visible: vm.available
    spacing: 8

    ShiftReportsViewModel {
        id: vm
        services: root.services
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.border }

    RowLayout {
        Layout.fillWidth: true
        AppText {
            Layout.fillWidth: true
            text: "Shift Reports"
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        OutlinedButton {
            objectName: "noSaleButton"
            text: "No Sale"
            visible: vm.drawerEnabled
            onClicked: vm.noSale()
        }
        OutlinedButton {
            objectName: "xReportButton"
            text: "X Report"
            enabled: vm.hasOpenShift
            onClicked: vm.printXReport()
        }
    }

    AppText {
        objectName: "noZReports"
        visible: vm.zReports.length === 0
        text: "No Z reports yet."
        color: AppTheme.hint
    }

    Repeater {
        model: vm.zReports
        delegate: RowLayout {
            required property var modelData
            Layout.fillWidth: true
            objectName: "zReportRow" + modelData.number
            AppText {
                Layout.fillWidth: true
                text: modelData.title + "  ·  " + modelData.closedAt + "  ·  " + modelData.net
                elide: Text.ElideRight
            }
            TextButton {
                objectName: "reprintZ" + modelData.number
                text: "Reprint"
                onClicked: vm.reprint(modelData.number)
            }
        }
    }
}
