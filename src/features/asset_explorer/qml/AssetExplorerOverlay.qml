pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.ContextMenu
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetExplorer

// The explorer window over the library window: modal, not closed by a press beside it, Escape
// and Close answer nothing, opening an asset answers its id. The arrows move the focus in their
// direction except in a text field. When the library it was opened in is gone it turns into the
// notice that asks to close and reopen it.
Popup {
    id: dialog
    objectName: "assetExplorerOverlay"

    property AppScope scope: null
    property DialogHost dialogs: null
    property string assetId
    property bool maximized: false
    property bool settled: false
    signal answered(var result)

    readonly property var texts: Localization.current
    // The texts the state makes follow the window's language.
    readonly property string language: Localization.localeName
    onLanguageChanged: explorer.relabel()
    function text(key: string): string { return texts.select("assetExplorer", key) }
    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }

    readonly property size windowSize: parent ? Qt.size(parent.width, parent.height) : Qt.size(800, 600)
    readonly property size surface: explorer.available ? explorer.surfaceSize(windowSize.width, windowSize.height, maximized) : Qt.size(420, 220)

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    width: surface.width
    height: surface.height
    Overlay.modal: ModalBarrier { color: Colors.shade(0.54) }
    background: Item {}
    onClosed: finish(undefined)
    onOpened: header.closeButton.forceActiveFocus()

    AssetExplorerState {
        id: explorer
        scope: dialog.scope
        assetId: dialog.assetId
        onOpenRequested: id => dialog.finish(id)
    }
    // The tiles' menus, then the whole explorer read again on the same anchor and view.
    AssetMenus {
        id: tileMenus
        scope: dialog.scope
        dialogs: dialog.dialogs
    }

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        objectName: "assetExplorerSurface"
        borderRadius: dialog.maximized ? 0 : 18
        blurSigma: 6
        showAmbientGlow: true
        clip: true

        Keys.onLeftPressed: event => { event.accepted = explorer.moveFocus(this, "left") }
        Keys.onRightPressed: event => { event.accepted = explorer.moveFocus(this, "right") }
        Keys.onUpPressed: event => { event.accepted = explorer.moveFocus(this, "up") }
        Keys.onDownPressed: event => { event.accepted = explorer.moveFocus(this, "down") }

        ExplorerHeader {
            id: header
            visible: explorer.available
            width: parent.width
            maximized: dialog.maximized
            toggleAction: () => { dialog.maximized = !dialog.maximized }
            closeAction: () => dialog.finish(undefined)
        }
        Rectangle {
            id: divider
            visible: explorer.available
            y: header.height
            width: parent.width
            height: 1
            color: Theme.colorScheme.outlineVariant
        }

        Item {
            id: body
            visible: explorer.available
            y: header.height + 1
            width: parent.width
            height: parent.height - y
            readonly property string kind: explorer.bodyKind(width, height)
            readonly property real extent: explorer.anchorExtent(width, height)
            readonly property bool compact: explorer.compact(width, height)

            QuontaBusyIndicator {
                anchors.centerIn: parent
                width: 28
                height: 28
                visible: explorer.loading && !explorer.hasAnchor
                running: visible
            }
            ExplorerStatus {
                objectName: "explorerAnchorFailed"
                anchors.fill: parent
                visible: !explorer.loading && !explorer.hasAnchor
                message: dialog.text("explorerLoadFailed")
                retryLabel: dialog.text("explorerRetry")
                retryAction: () => explorer.retry()
            }
            Flickable {
                anchors.fill: parent
                visible: explorer.hasAnchor
                interactive: body.kind === "scrolling"
                contentWidth: width
                contentHeight: body.kind === "scrolling" ? anchorPane.height + 1 + resultsPane.height : height
                clip: true

                ExplorerAnchor {
                    id: anchorPane
                    state: explorer
                    compact: body.compact
                    width: body.kind === "row" ? body.extent : body.width
                    height: body.kind === "row" ? body.height : body.kind === "column" ? body.extent : implicitAnchorHeight
                    readonly property real implicitAnchorHeight: body.compact ? 132 + 32 : 250 + 16 + 220 + 32
                }
                Rectangle {
                    x: body.kind === "row" ? anchorPane.width : 0
                    y: body.kind === "row" ? 0 : anchorPane.height
                    width: body.kind === "row" ? 1 : body.width
                    height: body.kind === "row" ? body.height : 1
                    color: Theme.colorScheme.outlineVariant
                }
                ExplorerResults {
                    id: resultsPane
                    state: explorer
                    x: body.kind === "row" ? anchorPane.width + 1 : 0
                    y: body.kind === "row" ? 0 : anchorPane.height + 1
                    width: body.width - x
                    height: body.kind === "scrolling" ? 320 : body.height - y
                    onMenuRequested: (id, position) => explorer.showMenu(tileMenus, id, position)
                }
            }
        }

        // The library changed: ask to close and reopen.
        Column {
            objectName: "explorerUnavailable"
            visible: !explorer.available
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16
            onVisibleChanged: if (visible) unavailableClose.forceActiveFocus()
            ExplorerStatus {
                width: parent.width
                height: parent.height - unavailableClose.height - 16
                message: dialog.text("explorerLibraryUnavailable")
            }
            QuontaButton {
                id: unavailableClose
                objectName: "explorerUnavailableClose"
                anchors.right: parent.right
                variant: QuontaButton.Variant.Text
                label: dialog.text("explorerClose")
                action: () => dialog.finish(undefined)
                activeFocusOnTab: true
                Keys.onReturnPressed: dialog.finish(undefined)
            }
        }
    }
}
