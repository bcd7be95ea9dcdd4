import QtQuick
import Brimtel
import QtQuick.Layouts

// The customer-facing screen: pictures or a welcome on the left (three fifths), the business
// name, the cart and the totals on the right (two fifths). It takes no input.
Item {
    id: screen
    objectName: "customerDisplayScreen"

    required property CustomerDisplayModel viewModel

    DisplayCarousel {
        id: carousel
        x: 0
        width: Math.round(screen.width * 3 / 5)
        height: screen.height
        viewModel: screen.viewModel
    }

    Rectangle {
        id: panel
        objectName: "cartPanel"
        x: carousel.width
        width: screen.width - carousel.width
        height: screen.height
        color: AppTheme.surface

        // A soft edge between the pictures and the panel.
        Rectangle {
            width: 1
            height: parent.height
            color: AppTheme.border
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 1
            spacing: 0

            DisplayHeader {
                Layout.fillWidth: true
                businessName: screen.viewModel.businessName
            }

            DisplayCartList {
                Layout.fillWidth: true
                Layout.fillHeight: true
                viewModel: screen.viewModel
            }

            DisplayTotals {
                Layout.fillWidth: true
                viewModel: screen.viewModel
            }
        }
    }

    Component.onCompleted: viewModel.startCarousel()
    Component.onDestruction: viewModel.stopCarousel()
}
