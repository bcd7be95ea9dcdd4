import QtQuick
import Brimtel
import QtQuick.Controls.Basic

// The display window. It starts hidden: the terminal shows it once it is ready.
ApplicationWindow {
    id: window
    objectName: "customerDisplayWindow"

    required property CustomerDisplayModel viewModel

    title: "Customer Display"
    width: 1280
    height: 800
    minimumWidth: 800
    minimumHeight: 500
    visible: false
    color: AppTheme.background
    font.family: AppTheme.fontFamily

    CustomerDisplayScreen {
        anchors.fill: parent
        viewModel: window.viewModel
    }

    onClosing: viewModel.stopCarousel()
}
