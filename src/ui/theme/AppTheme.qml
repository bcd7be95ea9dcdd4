pragma Singleton
import QtQuick

// The light theme both windows use. Screens take their colours, type sizes and shapes from here,
// never raw values, so a change of look is one edit.
QtObject {
    // Inter comes from the fonts-inter package; a machine without it falls back to Noto Sans,
    // which has the same metrics class and also draws the naira sign.
    readonly property string fontFamily: Qt.fontFamilies().indexOf("Inter") >= 0 ? "Inter" : "Noto Sans"

    // Palette
    readonly property color primary: "#0F172A"       // dark navy, seed and primary
    readonly property color primaryHover: "#1E293B"
    readonly property color primaryPressed: "#020617"
    readonly property color secondary: "#10B981"     // emerald
    readonly property color error: "#D66A6A"
    readonly property color errorHover: "#C85A5A"
    readonly property color errorPressed: "#B54B4B"
    readonly property color errorSurface: "#FBEEEE"   // ground of error boxes
    readonly property color surface: "#FFFFFF"
    readonly property color surfaceText: "#2C3333"
    readonly property color primaryText: "#FFFFFF"
    readonly property color background: "#F1F5F5"
    readonly property color hint: "#627272"
    readonly property int hintSize: 14
    readonly property color border: "#DDE4E4"
    readonly property color divider: "#ECF0F1"
    readonly property color selected: "#E2E8F0"
    readonly property color hover: "#F4F7F7"          // soft wash under hovered rows and text buttons
    readonly property color pressed: "#E8EEEE"
    readonly property color disabledFill: "#E5EAEA"
    readonly property color disabledText: "#9AA7A7"

    // Meaningful state colours (status cards, badges, notices)
    readonly property color success: "#16A34A"
    readonly property color successSurface: "#E8F7EE"
    readonly property color warning: "#F59E0B"        // amber
    readonly property color warningSurface: "#FEF5E6"
    readonly property color info: "#2563EB"
    readonly property color infoSurface: "#EAF0FD"
    readonly property color dangerSurface: "#FBEEEE"

    // Typography (pixel sizes)
    readonly property int displaySize: 32
    readonly property int headlineSize: 24
    readonly property int titleSize: 20
    readonly property int subtitleSize: 16
    readonly property int bodySize: 14
    readonly property int captionSize: 12
    readonly property int overlineSize: 11

    // Spacing scale
    readonly property int spacingXs: 4
    readonly property int spacingSm: 8
    readonly property int spacingMd: 12
    readonly property int spacingLg: 16
    readonly property int spacingXl: 24
    readonly property int spacingXxl: 32

    // Buttons
    readonly property int buttonRadius: 14
    readonly property int buttonTextSize: 15
    readonly property int buttonTextWeight: Font.DemiBold
    readonly property int buttonHeight: 44
    readonly property real outlineWidth: 1.5
    readonly property int textButtonRadius: 12

    // Text fields
    readonly property int fieldRadius: 14
    readonly property int fieldHeight: 48
    readonly property color fieldBorder: "#DDE4E4"
    readonly property color fieldFocusBorder: "#0F172A"
    readonly property int fieldFocusBorderWidth: 2
    readonly property color fieldErrorBorder: "#D66A6A"

    // Cards and dialogs
    readonly property int cardRadius: 16
    readonly property int cardElevation: 2
    readonly property color cardBorder: "#DDE4E4"
    readonly property color shadow: "#0F172A"

    readonly property int dialogRadius: 24
    readonly property color dialogTitle: "#2C3333"
    readonly property int dialogTitleSize: 20
    readonly property int dialogTitleWeight: Font.Bold

    // Notices
    readonly property color noticeBackground: "#2C3333"
    readonly property color noticeText: "#FFFFFF"
    readonly property int noticeRadius: 12
    readonly property color noticeRed: "#D66A6A"
    readonly property color noticeBlue: "#2563EB"
    readonly property color noticeGreen: "#16A34A"

    readonly property int iconSize: 24
}
