import QtQuick
import Brimtel

// Text in the theme's font. Plain Text takes the application font, which the window's font
// does not reach, so every text of the module goes through here. Qt Quick leaves Text out of
// the accessibility tree; here it is a static text named by what it shows, so a screen reader
// (and the tour) can read every figure.
Text {
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodySize
    color: AppTheme.surfaceText
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
