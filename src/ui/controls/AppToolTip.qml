import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// The themed tooltip: dark slate with white text, shown after a short hover.
ToolTip {
    id: control
    delay: 500
    timeout: 5000
    padding: 8
    leftPadding: 10
    rightPadding: 10
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.captionSize
    font.weight: Font.Medium

    contentItem: Text {
        text: control.text
        font: control.font
        color: AppTheme.noticeText
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        radius: 8
        color: AppTheme.noticeBackground
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }
}
