import QtQuick
import Brimtel

// The main window's root, loaded as qrc:/Brimtel/Main.qml by the program with the services
// the composition root built. The home screen follows the login state; the screens' own
// navigation requests are carried out here.
BrimtelDesktopApp {
    id: app
    objectName: "brimtelDesktopApp"

    // Handed in by the composition root; without it the window shows a neutral screen.
    property AppServices services: null
    readonly property bool authenticated: services !== null && services.authService !== null
        && services.authService.isAuthenticated

    notices: services !== null && services.notices !== null ? services.notices : ownNotices
    homeScreen: services === null ? placeholderComponent : authenticated ? dashboardComponent : loginComponent

    NoticeCenter { id: ownNotices }

    Component {
        id: placeholderComponent
        PlaceholderScreen {}
    }

    Component {
        id: loginComponent
        LoginScreen {
            services: app.services
            onHoldsHomeChanged: app.holdHome = holdsHome
            onLoggedIn: app.replace(initialSyncComponent)
        }
    }

    Component {
        id: initialSyncComponent
        InitialSyncScreen {
            services: app.services
            onFinished: app.goHome()
        }
    }

    Component {
        id: dashboardComponent
        DashboardScreen {
            services: app.services
            onLoggedOut: app.goHome()
            onOpenInventory: app.push(inventoryComponent)
            onOpenSettings: app.push(settingsComponent)
        }
    }

    Component {
        id: inventoryComponent
        InventoryScreen {
            services: app.services
            onBack: app.pop()
        }
    }

    Component {
        id: settingsComponent
        SettingsScreen {
            services: app.services
            onBack: app.pop()
            onLoggedOut: app.goHome()
        }
    }
}
