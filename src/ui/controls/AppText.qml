import QtQuick
import Brimtel

// Text in the theme's font. Plain Text takes the application font, which the window's font
// does not reach, so every text of the module goes through here.
Text {
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodySize
    color: AppTheme.surfaceText
}
