pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quonta.AssetHover
import Quonta.Theme
import Quonta.Widgets

// Presentation mode's page: black over the whole window, switched to full screen, the current
// asset under the chrome and the filmstrip. `show` opens it on a controller; `finished` comes
// once it has closed (and the window has left full screen).
Popup {
    id: page
    objectName: "presentationView"

    property PresentationController controller: null
    signal finished()

    function show(presentation) {
        controller = presentation
        controller.closed.connect(page.close)
        open()
        if (page.Window.window)
            page.Window.window.visibility = Window.FullScreen
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    background: Rectangle { color: "black" }
    Overlay.modal: ModalBarrier { color: "black" }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 300 } }

    onClosed: {
        if (controller)
            controller.close()
        // The window always leaves full screen, also when it was full screen before.
        if (page.Window.window && page.Window.window.visibility === Window.FullScreen)
            page.Window.window.visibility = Window.Windowed
        controller = null
        finished()
    }

    // The content is reached by id, so it is built at once, not deferred.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        id: body
        focus: true
        Keys.onPressed: event => {
            if (!page.controller)
                return
            switch (event.key) {
            case Qt.Key_Escape: page.controller.close(); break
            case Qt.Key_Right: page.controller.navigateNext(); break
            case Qt.Key_Left: page.controller.navigatePrev(); break
            case Qt.Key_Space: page.controller.togglePlayback(); break
            default: return
            }
            event.accepted = true
        }

        // Movement near the top or the bottom brings the chrome back.
        HoverHandler {
            id: pointer
            property point last: Qt.point(-1, -1)
            onPointChanged: {
                const at = point.position
                if (!hovered || (at.x === last.x && at.y === last.y))
                    return
                last = at
                if (page.controller && page.controller.pointerShowsChrome(at.y, body.height))
                    page.controller.showChrome()
            }
            onHoveredChanged: if (!hovered && page.controller) {
                page.controller.setMouseInChromeZone(false)
                page.controller.setMouseInFilmstripZone(false)
            }
        }

        PresentationViewport {
            anchors.fill: parent
            controller: page.controller
        }
        PresentationChrome {
            anchors.fill: parent
            controller: page.controller
            onSettingsRequested: settings.open()
        }
        PresentationFilmstrip {
            controller: page.controller
            shown: page.controller !== null && (page.controller.isVisible || page.controller.isMouseInFilmstripZone)
        }

        Popup {
            id: settings
            objectName: "presentationSettingsPopup"
            parent: body
            anchors.centerIn: parent
            padding: 0
            modal: true
            closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
            background: null
            Overlay.modal: ModalBarrier { color: Colors.shade(0.26) }
            contentItem: PresentationSlideshowSettings {
                controller: page.controller
            }
        }
    }
}
