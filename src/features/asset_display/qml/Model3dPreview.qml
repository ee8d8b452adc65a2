import QtQuick
import QtWebEngine
import Quonta.AssetDisplay
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// A 3D model: the viewer page in a web view (made only once the model's server runs), a
// spinner while it loads, the rotation toggle once shown, and the failure panel with a retry.
Item {
    id: root
    objectName: "model3dPreview"

    property AssetDisplayViewState viewer: null
    readonly property alias model3d: model

    Model3dPreviewState {
        id: model
        viewer: root.viewer
        onQueryPage: generation => {
            const view = pageLoader.item as WebView
            if (view)
                view.runJavaScript(model.stateQuery, answer => model.pageState(generation, String(answer)))
        }
        onRunScript: script => {
            const view = pageLoader.item as WebView
            if (view)
                view.runJavaScript(script)
        }
    }

    Loader {
        id: pageLoader
        objectName: "model3dPage"
        anchors.fill: parent
        active: model.hasPage && !model.failed && WebviewManager.available
        // Qt 6.4 refuses bound components in a Loader, hence the unqualified lookups below.
        sourceComponent: WebView {
            readonly property url page: model.pageUrl // qmllint disable unqualified
            allows: next => WebviewManager.sameOrigin(next, page)
            backgroundColor: "#191c23" // the viewer page's own, so nothing flashes white
            url: page
            onLoadingChanged: request => {
                if (request.status === WebEngineView.LoadSucceededStatus)
                    model.pageLoaded(true) // qmllint disable unqualified
                else if (request.status === WebEngineView.LoadFailedStatus)
                    model.pageLoaded(false) // qmllint disable unqualified
            }
        }
    }

    Column {
        objectName: "model3dFailure"
        anchors.centerIn: parent
        visible: model.failed
        spacing: 0
        width: Math.min(root.width, 560)
        Image {
            id: picture
            anchors.horizontalCenter: parent.horizontalCenter
            visible: model.failurePicture !== "" && status !== Image.Error
            height: visible ? 220 : 0
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            source: model.failurePicture !== "" && root.viewer ? root.viewer.pictureUrl(model.failurePicture) : ""
            sourceSize.height: 440
        }
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: !picture.visible
            name: "view_in_ar"
            size: 64
            color: Colors.light(0.5)
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "model3dFailureText"
            width: parent.width
            leftPadding: 32
            rightPadding: 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: model.failureReason !== "" ? Localization.current.select("webViewFailure", model.failureReason)
                                             : Localization.current.text("model3dFailed")
            color: Colors.light(0.75)
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
        }
        Item { width: 1; height: 12 }
        QuontaTooltip {
            objectName: "model3dRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 40
            height: 40
            message: Localization.current.text("model3dRetry")
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: retryHover.hovered ? Colors.light(0.12) : Colors.light(0.06)
            }
            MaterialIcon {
                anchors.centerIn: parent
                name: "refresh"
                size: 22
                color: Theme.colorScheme.onSurface
            }
            HoverHandler { id: retryHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: model.retry() }
        }
    }

    ThumbnailBusyIndicator {
        anchors.centerIn: parent
        visible: model.loading
    }

    QuontaTooltip {
        objectName: "model3dRotation"
        x: 24
        y: 24
        width: 40
        height: 40
        visible: !model.loading && !model.failed
        message: Localization.current.text(model.rotating ? "model3dPauseRotation" : "model3dResumeRotation")
        Rectangle {
            anchors.fill: parent
            radius: 20
            color: Qt.alpha(Theme.colorScheme.primary, rotationHover.hovered ? 0.32 : 0.22)
        }
        MaterialIcon {
            anchors.centerIn: parent
            name: model.rotating ? "pause" : "3d_rotation"
            size: 22
            color: Theme.colorScheme.onSurface
        }
        HoverHandler { id: rotationHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: model.toggleRotation() }
    }
}
