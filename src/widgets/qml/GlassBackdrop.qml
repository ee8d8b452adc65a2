pragma Singleton
import QtQuick

// What the glass blurs: the window's backdrop for the panels that lie on it, and the window's
// content for the frames shown above it (toasts, dialogs).
QtObject {
    property Item background: null
    property Item content: null

    // Whether `item` lies inside `ancestor`.
    function isInside(item, ancestor) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true
        }
        return false
    }

    // The layer a glass at `item` shows blurred: never one that contains the glass itself.
    function sourceFor(item) {
        if (content && !isInside(item, content))
            return content
        return background
    }
}
