import QtQuick

// Scrolls a flickable so that the control holding the keyboard is in view: Tab through a long
// screen and the focus never goes off its edge.
Item {
    id: root
    property Flickable flickable: null
    property real margin: 24
    visible: false

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const f = root.flickable
            const item = root.Window.window ? root.Window.window.activeFocusItem : null
            if (!f || !item)
                return
            let inside = false
            for (let p = item; p; p = p.parent)
                if (p === f.contentItem) { inside = true; break }
            if (!inside)
                return
            const top = item.mapToItem(f.contentItem, 0, 0).y - root.margin
            const bottom = top + item.height + 2 * root.margin
            const most = Math.max(0, f.contentHeight - f.height)
            if (top < f.contentY)
                f.contentY = Math.max(0, top)
            else if (bottom > f.contentY + f.height)
                f.contentY = Math.min(most, bottom - f.height)
        }
    }
}
