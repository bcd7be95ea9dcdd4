import QtQuick
import Brimtel

// The outline of text fields and drop-downs: white, radius 14, a one-wide border that turns
// navy and two wide with focus, and the error colour when the field holds an error.
Rectangle {
    property bool focused: false
    property bool error: false
    property bool hovered: false
    property bool enabledLook: true

    radius: AppTheme.fieldRadius
    color: enabledLook ? AppTheme.surface : AppTheme.background
    border.width: focused ? AppTheme.fieldFocusBorderWidth : 1
    border.color: error ? AppTheme.fieldErrorBorder
        : focused ? AppTheme.fieldFocusBorder
        : hovered && enabledLook ? Qt.darker(AppTheme.fieldBorder, 1.15)
        : AppTheme.fieldBorder
}
