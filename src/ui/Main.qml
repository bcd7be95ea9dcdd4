import QtQuick
import Brimtel

// The main window's root, loaded as qrc:/Brimtel/Main.qml by the program with the services
// the composition root built. The home screen follows the login state; every other screen and
// shared dialog is reached by its name in the one route table below.
BrimtelDesktopApp {
    id: app
    objectName: "brimtelDesktopApp"

    // Handed in by the composition root; without it the window shows a neutral screen.
    property AppServices services: null
    readonly property bool authenticated: services !== null && services.isAuthenticated

    notices: services !== null ? services.notices : ownNotices
    homeScreen: services === null ? placeholderComponent : authenticated ? dashboardComponent : loginComponent

    // Route name -> what navigating there does:
    //   screen: pushed over the current screen (back pops it);
    //   replace: true: takes the current screen's place instead;
    //   dialog: opened modal over the current screen, removed once closed;
    //   home: every screen gives way to a fresh home view (dashboard or login screen).
    // The screens get `services` and the properties the request carries.
    readonly property var routes: ({
        "home": { home: true },
        "initialSync": { screen: initialSyncComponent, replace: true },
        "setup": { screen: setupComponent },
        "inventory": { screen: inventoryComponent },
        "pos": { screen: posComponent },
        "calculator": { dialog: calculatorComponent },
        "shortcuts": { dialog: shortcutsComponent },
        "quickAddProduct": { dialog: quickAddProductComponent },
        "settings": { screen: settingsComponent },
        "openRegister": { screen: registerComponent },
        "closeRegister": { screen: closeRegisterComponent },
        "cashRegister": { dialog: cashRegisterDialogComponent },
        "salesHistory": { screen: salesHistoryComponent },
        "returnSale": { dialog: returnSaleDialogComponent },
        "returnItems": { dialog: returnItemsDialogComponent },
        "addExpense": { dialog: addExpenseDialogComponent },
        "checkout": { screen: checkoutComponent },
        "suspendedSales": { dialog: suspendedSalesComponent },
        "savedQuotations": { dialog: savedQuotationsComponent }
    })

    function navigate(name, properties, inPlace) {
        const route = routes[name]
        if (!route) {
            console.warn("no route", name)
            return null
        }
        if (route.home)
            return goHome()
        const given = Object.assign({ services: app.services }, properties || {})
        if (route.dialog) {
            given.destroyOnClose = true
            const dialog = route.dialog.createObject(app.contentItem, given)
            dialog.open()
            return dialog
        }
        return route.replace || inPlace ? replace(route.screen, given) : push(route.screen, given)
    }

    Component.onCompleted: {
        if (services)
            services.navigator.routes = Object.keys(routes)
    }

    Connections {
        target: app.services ? app.services.navigator : null
        function onNavigationRequested(route, properties) { app.navigate(route, properties) }
        function onReplaceRequested(route, properties) { app.navigate(route, properties, true) }
        function onBackRequested() { app.pop() }
    }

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
        }
    }

    Component {
        id: setupComponent
        SetupScreen {}
    }

    Component {
        id: initialSyncComponent
        InitialSyncScreen {}
    }

    Component {
        id: dashboardComponent
        DashboardScreen {
            services: app.services
        }
    }

    Component {
        id: inventoryComponent
        InventoryScreen {}
    }

    Component {
        id: posComponent
        PosScreen {}
    }

    Component {
        id: calculatorComponent
        CalculatorDialog {}
    }

    Component {
        id: shortcutsComponent
        ShortcutsDialog {}
    }

    Component {
        id: quickAddProductComponent
        QuickAddProductDialog {}
    }

    Component {
        id: settingsComponent
        SettingsScreen {}
    }

    Component {
        id: registerComponent
        RegisterScreen {}
    }

    Component {
        id: closeRegisterComponent
        CloseRegisterScreen {}
    }

    Component {
        id: cashRegisterDialogComponent
        CashRegisterDialog {}
    }

    Component {
        id: salesHistoryComponent
        SalesHistoryScreen {}
    }

    Component {
        id: returnSaleDialogComponent
        ReturnSaleDialog {}
    }

    Component {
        id: returnItemsDialogComponent
        ReturnItemsDialog {}
    }

    Component {
        id: addExpenseDialogComponent
        AddExpenseDialog {}
    }

    Component {
        id: checkoutComponent
        CheckoutScreen {}
    }

    Component {
        id: suspendedSalesComponent
        SuspendedSalesDialog {}
    }

    Component {
        id: savedQuotationsComponent
        SavedQuotationsDialog {}
    }
}
