import QtQuick
import QtQuick.Controls.Basic
import Brimtel

// The root of the main window: the light theme, one stack of full-window screens with the home
// view at its bottom, and the shared notice host. Screens reach it as ApplicationWindow.window.
ApplicationWindow {
    id: app
    objectName: "brimtelDesktopApp"
    title: "Brimtel Desktop POS"
    width: 1280
    height: 800
    minimumWidth: 800
    minimumHeight: 600
    visible: true
    color: AppTheme.background
    locale: Qt.locale("en_US")
    font.family: AppTheme.fontFamily
    font.pixelSize: AppTheme.bodySize

    // Light, whatever the desktop's colour scheme: the controls fall back to these.
    palette {
        window: AppTheme.background
        windowText: AppTheme.surfaceText
        base: AppTheme.surface
        alternateBase: AppTheme.background
        text: AppTheme.surfaceText
        button: AppTheme.surface
        buttonText: AppTheme.primary
        highlight: AppTheme.primary
        highlightedText: AppTheme.primaryText
        placeholderText: AppTheme.hint
        toolTipBase: AppTheme.noticeBackground
        toolTipText: AppTheme.noticeText
        light: AppTheme.surface
        mid: AppTheme.border
        dark: AppTheme.hint
    }

    // Built by the composition root and handed in; a window made without one keeps its own.
    property NoticeCenter notices: NoticeCenter {}
    // The screen at the bottom of the stack.
    property Component homeScreen: Component { PlaceholderScreen {} }
    property bool holdHome: false

    readonly property alias stack: stack
    readonly property alias noticeHost: noticeHost

    function push(screen, properties) {
        return stack.push(screen, properties || {})
    }
    // Replaces the current screen; the one under it stays.
    function replace(screen, properties) {
        return stack.replace(screen, properties || {})
    }
    // Replaces every screen, so going back is impossible (logout).
    function replaceAll(screen, properties) {
        return stack.replace(null, screen, properties || {})
    }
    // Back to a fresh home view alone: the dashboard or the login screen, as the login state
    // says. Used after the initial sync and by the logout actions, so going back is impossible.
    function goHome() {
        holdHome = false
        return stack.replace(null, homeComponent)
    }
    function pop() {
        return stack.depth > 1 ? stack.pop() : null
    }
    function showNotice(text, kind, durationMs) {
        notices.show(text, kind === undefined ? NoticeCenter.Dark : kind, durationMs || 0)
    }
    // Opens a question; options: title, text, cancelText, confirmText, destructive,
    // onConfirmed, onCancelled. The dialog removes itself once closed.
    function confirm(options) {
        const dialog = confirmComponent.createObject(app.contentItem, {
            title: options.title || "",
            text: options.text || "",
            cancelText: options.cancelText || "Cancel",
            confirmText: options.confirmText || "OK",
            destructive: !!options.destructive,
            destroyOnClose: true
        })
        if (options.onConfirmed)
            dialog.confirmed.connect(options.onConfirmed)
        if (options.onCancelled)
            dialog.cancelled.connect(options.onCancelled)
        dialog.open()
        return dialog
    }

    Component {
        id: confirmComponent
        ConfirmDialog { objectName: "confirmDialog" }
    }

    Component {
        id: homeComponent
        HomeView {
            screen: app.homeScreen
            hold: app.holdHome
        }
    }

    StackView {
        id: stack
        objectName: "screenStack"
        anchors.fill: parent
        initialItem: homeComponent

        // Full-window screens swap with a short cross-fade; sliding reads as a phone app.
        pushEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 }
        }
        pushExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160 }
        }
        popEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 }
        }
        popExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160 }
        }
        replaceEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 }
        }
        replaceExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160 }
        }
    }

    NoticeHost {
        id: noticeHost
        center: app.notices
        // Above the bars at the bottom of the screens (the selling screen's footer, the
        // checkout's confirm button), so a notice never hides the buttons that answer it.
        bottomMargin: 120
    }
}
