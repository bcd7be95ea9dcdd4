import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// The calendar for a quotation's expiry: one month at a time, only the allowed days can be
// chosen. A chosen day replaces the expiry; closing it otherwise leaves the expiry as it was.
AppDialog {
    id: control
    objectName: "expiryPicker"
    property QuotationViewModel viewModel: null
    property int shownYear: 2000
    property int shownMonth: 0 // 0 to 11, as the grid counts

    title: "Expiry Date"
    preferredWidth: 380

    function openAt(year, month) {
        shownYear = year
        shownMonth = month
        open()
    }
    function step(months) {
        const m = shownMonth + months
        shownYear += Math.floor(m / 12)
        shownMonth = ((m % 12) + 12) % 12
    }

    Row {
        width: parent.width
        IconButton {
            objectName: "previousMonth"
            iconName: "arrow-back"
            toolTip: "Previous month"
            onClicked: control.step(-1)
        }
        AppText {
            objectName: "shownMonth"
            width: parent.width - 2 * 44
            height: 44
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: Qt.locale("en_US").standaloneMonthName(control.shownMonth) + " " + control.shownYear
            font.weight: Font.DemiBold
        }
        IconButton {
            objectName: "nextMonth"
            iconName: "arrow-back"
            rotation: 180
            toolTip: "Next month"
            onClicked: control.step(1)
        }
    }

    DayOfWeekRow {
        width: parent.width
        locale: Qt.locale("en_US")
        font.family: AppTheme.fontFamily
        font.pixelSize: AppTheme.captionSize
    }

    MonthGrid {
        id: grid
        objectName: "expiryGrid"
        width: parent.width
        locale: Qt.locale("en_US")
        year: control.shownYear
        month: control.shownMonth
        font.family: AppTheme.fontFamily

        delegate: AbstractButton {
            id: dayButton
            required property var model
            readonly property bool allowed: control.viewModel !== null && model.month === grid.month
                && control.viewModel.allowedDay(model.year, model.month + 1, model.day)
            objectName: "day-" + model.year + "-" + (model.month + 1) + "-" + model.day
            enabled: allowed
            implicitHeight: 36
            text: model.day
            Accessible.role: Accessible.Button
            Accessible.name: Qt.formatDate(model.date, "yyyy-MM-dd")
            Accessible.onPressAction: if (enabled) clicked()
            onClicked: if (control.viewModel.chooseExpiryDay(model.year, model.month + 1, model.day)) control.close()
            contentItem: AppText {
                text: dayButton.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: dayButton.model.month === grid.month ? 1 : 0.3
                color: dayButton.allowed ? AppTheme.surfaceText : AppTheme.disabledText
            }
            background: Rectangle {
                radius: 18
                color: dayButton.down ? AppTheme.pressed : dayButton.hovered && dayButton.enabled ? AppTheme.hover : "transparent"
                border.width: dayButton.model.today ? 1 : 0
                border.color: AppTheme.primary
            }
        }
    }

    actions: [
        TextButton {
            objectName: "expiryCancel"
            text: "Cancel"
            onClicked: control.close()
        }
    ]
}
