import QtQuick
import Brimtel

// The caption above a form field.
AppText {
    font.pixelSize: 13
    font.weight: Font.Medium
    color: AppTheme.surfaceText
    elide: Text.ElideRight
}
