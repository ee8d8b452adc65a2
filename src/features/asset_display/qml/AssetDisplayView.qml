import QtQuick
import Quonta.AssetDisplay
import Quonta.AssetHover
import Quonta.Core
import Quonta.Localization
import Quonta.MediaWorkbench
import Quonta.Playback
import Quonta.SemanticMedia
import Quonta.Shortcuts
import Quonta.Theme
import Quonta.Widgets

// The detail viewer: one asset at full size over the center panel, which gives it `assetId`
// (the current detail view's) and lays it 40 px over its own top. Layers from the bottom: the
// backdrop, the preview (40 px lower except for web links), the side arrows, and the heads-up
// bar, shown while the pointer is in the bottom 180 px or over the bar; while a media tool
// runs on the shown asset, the tool's bar in its place. The detail view's keys act while the
// focus is inside it.
FocusScope {
    id: view
    objectName: "assetDisplayView"

    property AppScope scope: null
    property string assetId: ""
    // The window's dialogs: the regions tool asks there about an unsaved region.
    property DialogHost dialogs: null

    readonly property alias viewer: viewState
    readonly property bool pointerInBottomZone: bottomZone.containsMouse
    property bool pointerOverHud: false
    readonly property bool hudVisible: (pointerInBottomZone || pointerOverHud) && viewState.showHud
    readonly property var texts: Localization.current
    // With beta features on, the media workbench under the media while its panel is docked
    // there (the home page holds it across the window otherwise); the media takes the rest.
    readonly property real workbenchHeight: workbench.height
    // A right click on the shown asset, `position` in the window: the window's asset menu
    // answers it. PDFs and web links bring their own; a text file's tile has none, so it gets it.
    signal menuRequested(string assetId, point position)

    // Whether a right click opens the asset menu over this asset's preview.
    function offersAssetMenu() {
        return viewState.shownId !== "" && viewState.showsAssetMenu
    }

    focus: true
    clip: false
    // The keys come here as the viewer is asked for an asset, before that asset is shown: a
    // Right pressed while the first one still loads would otherwise reach the grid behind.
    onAssetIdChanged: if (view.assetId !== "") view.forceActiveFocus()

    AssetDisplayViewState {
        id: viewState
        scope: view.scope
        assetId: view.assetId
        backdrop: backdrop.sources
    }

    // The regions tool on the shown image; its guard makes Back close the tool first.
    RegionToolHost {
        id: regionToolHost
        scope: view.scope
        dialogs: view.dialogs
        assetId: viewState.status === AssetDisplayViewState.Shown ? viewState.shownId : ""
        sourceWidth: viewState.pixelWidth
        sourceHeight: viewState.pixelHeight
    }

    // The detail view's keys: the steps in the loaded page, the player's play, pause and seek,
    // and Back.
    KeyLayer.shortcuts: AppShortcuts.detailDefaults
    NextAssetAction {
        scope: view.scope
    }
    PreviousAssetAction {
        scope: view.scope
    }
    DetailPlayerKeys {
        id: playerKeys
        scope: view.scope
    }
    PlayPauseAction {
        player: playerKeys
    }
    SeekForwardAction {
        player: playerKeys
    }
    SeekBackwardAction {
        player: playerKeys
    }

    // After each shown asset's frame: the viewer takes the focus and the details panel and the
    // grid selection follow it.
    Timer {
        id: afterFrame
        interval: 0
        onTriggered: {
            // A running tool keeps the focus it gave its canvas.
            if (!regionToolHost.active)
                view.forceActiveFocus()
            viewState.followShownAsset()
        }
    }
    Connections {
        target: viewState
        function onAssetShown() {
            if (viewState.status === AssetDisplayViewState.Shown)
                afterFrame.restart()
            else
                view.hudWanted = view.hudVisible
        }
    }

    TapHandler {
        // Any press on the viewer takes the keys back.
        gesturePolicy: TapHandler.DragThreshold
        onPressedChanged: if (pressed && !regionToolHost.active) view.forceActiveFocus()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => {
            if (!view.offersAssetMenu())
                return
            const at = view.mapToItem(null, eventPoint.position.x, eventPoint.position.y)
            view.menuRequested(viewState.shownId, Qt.point(at.x, at.y))
        }
    }

    ImmersiveBackground {
        id: backdrop
        anchors.fill: parent
        scope: view.scope
        viewer: viewState
    }

    Item {
        id: content
        objectName: "assetDisplayContent"
        anchors.fill: parent
        anchors.topMargin: viewState.isWebLink ? 0 : 40
        anchors.bottomMargin: view.workbenchHeight

        // Over a picture that can be dragged out the pointer is the click cursor; over any
        // other kind, whatever lies under it.
        HoverHandler {
            objectName: "assetDisplayDragCursor"
            enabled: viewState.draggable && viewState.status === AssetDisplayViewState.Shown
            cursorShape: Qt.PointingHandCursor
        }

        Loader {
            anchors.fill: parent
            active: viewState.status === AssetDisplayViewState.Shown
            // Qt 6.4 refuses bound components in a Loader, so the component reads the outer ids through its context.
            sourceComponent: MediaPreview {
                viewer: viewState // qmllint disable unqualified
                regionTool: regionToolHost // qmllint disable unqualified
            }
        }
        ThumbnailBusyIndicator {
            anchors.centerIn: parent
            visible: viewState.status === AssetDisplayViewState.Loading
        }
        Column {
            objectName: "assetNotFound"
            anchors.centerIn: parent
            spacing: 12
            visible: viewState.status === AssetDisplayViewState.NotFound
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "error"
                size: 64
                color: Colors.danger
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.texts.text("displayAssetNotFound")
                color: Theme.current.primaryTextColor
                font.family: Typography.family
                font.pixelSize: Typography.title
            }
        }

        SideNavigationArrows {
            anchors.fill: parent
            visible: viewState.status === AssetDisplayViewState.Shown
            hasPrevious: viewState.hasPrevious
            hasNext: viewState.hasNext
            onPreviousRequested: viewState.goPrevious()
            onNextRequested: viewState.goNext()
        }
    }

    // Watches the pointer only; clicks pass through.
    MouseArea {
        id: bottomZone
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: view.workbenchHeight
        height: 180
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    // The bar is made the first time it is asked for while an asset shows, and drawn only while
    // any of it is in view: made and drawn under every opening asset, it held up that asset's
    // first frame.
    property bool hudWanted: false
    onHudVisibleChanged: if (hudVisible) hudWanted = true
    Loader {
        id: hud
        objectName: "assetDisplayHud"
        anchors.horizontalCenter: parent.horizontalCenter
        y: view.hudVisible ? view.height - view.workbenchHeight - 32 - height : view.height + 300
        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        visible: view.hudVisible || y < view.height
        active: viewState.status === AssetDisplayViewState.Shown && viewState.showHud && view.hudWanted
                && !regionToolHost.sessionActive
        // Qt 6.4 refuses bound components in a Loader, so the component reads the outer ids through its context.
        sourceComponent: ImmersiveAssetHud {
            scope: view.scope // qmllint disable unqualified
            viewer: viewState // qmllint disable unqualified
            windowWidth: view.Window.width // qmllint disable unqualified
            shown: view.hudVisible // qmllint disable unqualified
            onHoveredChanged: view.pointerOverHud = hovered // qmllint disable unqualified
            onPresentationRequested: presentation.show(viewState.openPresentation()) // qmllint disable unqualified
        }
    }

    MediaToolHud {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 32 + view.workbenchHeight
        host: regionToolHost
        mimeType: viewState.mimeType
        ImageViewControlsMenu {
            settings: viewState.display ? viewState.display.imageDisplaySettings : null
            onActed: regionToolHost.focusCanvas()
        }
    }

    MediaWorkbench {
        id: workbench
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        scope: view.scope
        dialogs: view.dialogs
        assetId: viewState.status === AssetDisplayViewState.Shown ? viewState.shownId : ""
        mimeType: viewState.mimeType
        host: MediaWorkbenchViewState.MediaOnly
        availableHeight: view.height
    }

    // Presentation mode over the whole window; the detail player resumes after it.
    PresentationView {
        id: presentation
        onFinished: viewState.endPresentation()
    }
}
