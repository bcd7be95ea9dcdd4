import QtQuick
import Brimtel

// The bold heading above a group of settings or cards.
AppText {
    font.pixelSize: AppTheme.subtitleSize
    font.weight: Font.Bold
    color: AppTheme.surfaceText
    topPadding: 8
    bottomPadding: 4
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
