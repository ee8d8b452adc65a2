pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets

// A movable, resizable panel over the whole window on a dark barrier. Its close control, Escape
// or a click beside the panel closes it with no answer; `finish(answer)` closes it with one, which
// `answered` hands out once the closing fade has run. The keyboard focus goes back where it was,
// so the window's shortcuts work again without a click. It is an item of the window's root
// overlay, not a popup, so toasts raised while it is open (made later in the same overlay) show
// above it.
FocusScope {
    id: dialog

    // What the panel holds.
    default property alias content: window.content
    property string title
    property size initialSize: Qt.size(800, 600)
    property size minSize: Qt.size(600, 400)
    property int fadeDuration: 150
    property color barrierColor: Colors.shade(0.54)
    property alias barrierName: barrier.objectName
    property alias windowName: window.objectName
    property bool opened: false
    property bool settled: false
    // The answer given, handed out once the closing fade has run.
    property var result: undefined
    // Where the keyboard focus was when the dialog opened.
    property Item returnFocus: null

    signal answered(var result)

    function open() {
        returnFocus = Window.activeFocusItem
        opened = true
        forceActiveFocus()
    }
    function finish(answer) {
        if (settled)
            return
        settled = true
        result = answer
        opened = false
        if (returnFocus)
            returnFocus.forceActiveFocus()
        closing.start()
    }

    anchors.fill: parent
    // Shown at once when opened (so it can take the focus), hidden once faded out.
    visible: opened || opacity > 0
    opacity: opened ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: QuontaMotion.durationOf(dialog.fadeDuration) } }
    Keys.onEscapePressed: finish(undefined)
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    Timer {
        id: closing
        interval: QuontaMotion.durationOf(dialog.fadeDuration)
        onTriggered: dialog.answered(dialog.result)
    }

    // The barrier: it takes every pointer event, on the panel and around it; a click beside the
    // panel closes the dialog.
    ModalBarrier {
        id: barrier
        color: dialog.barrierColor
        keyTarget: dialog
        Accessible.name: dialog.title
        onTapped: (position) => {
            const at = window.panelPosition
            const size = window.panelSize
            if (position.x < at.x || position.y < at.y || position.x > at.x + size.width || position.y > at.y + size.height)
                dialog.finish(undefined)
        }
    }

    DraggableResizableWindow {
        id: window
        anchors.fill: parent
        title: dialog.title
        initialSize: dialog.initialSize
        minSize: dialog.minSize
        margin: 12
        onClose: dialog.finish(undefined)
    }
}
