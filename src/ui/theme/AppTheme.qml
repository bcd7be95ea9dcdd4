pragma Singleton
import QtQuick

// The light theme both windows use. Screens take their colours and shapes from here.
QtObject {
    readonly property string fontFamily: "Inter"

    readonly property color primary: "#0F172A"       // dark navy, seed and primary
    readonly property color secondary: "#10B981"     // emerald
    readonly property color error: "#D66A6A"
    readonly property color surface: "#FFFFFF"
    readonly property color surfaceText: "#2C3333"
    readonly property color primaryText: "#FFFFFF"
    readonly property color background: "#F1F5F5"
    readonly property color hint: "#627272"
    readonly property int hintSize: 14
    readonly property color border: "#DDE4E4"
    readonly property color divider: "#ECF0F1"
    readonly property color selected: "#E2E8F0"

    readonly property int buttonRadius: 14
    readonly property int buttonTextSize: 15
    readonly property int buttonTextWeight: Font.DemiBold
    readonly property real outlineWidth: 1.5
    readonly property int textButtonRadius: 12

    readonly property int fieldRadius: 14
    readonly property color fieldBorder: "#DDE4E4"
    readonly property color fieldFocusBorder: "#0F172A"
    readonly property int fieldFocusBorderWidth: 2

    readonly property int cardRadius: 16
    readonly property int cardElevation: 2
    readonly property color cardBorder: "#DDE4E4"

    readonly property int dialogRadius: 24
    readonly property color dialogTitle: "#2C3333"
    readonly property int dialogTitleSize: 20
    readonly property int dialogTitleWeight: Font.Bold

    readonly property color noticeBackground: "#2C3333"
    readonly property color noticeText: "#FFFFFF"
    readonly property int noticeRadius: 12

    readonly property color success: "#16A34A"
    readonly property color warning: "#F59E0B"
    readonly property color info: "#2563EB"
}
