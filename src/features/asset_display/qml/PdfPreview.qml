pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Pdf
import Quonta.AssetDisplay
import Quonta.Widgets

// A PDF's pages, turned by the image settings' rotation in whole quarter turns. The page
// information goes to the PDF display state, whose requests (pages, zoom) the view carries out
// while it is shown.
Item {
    id: root
    objectName: "pdfPreview"

    property AssetDisplayViewState viewer: null
    readonly property PdfDisplayState pdfState: viewer && viewer.display ? viewer.display.pdfDisplayState : null
    readonly property ImageDisplaySettings settings: viewer && viewer.display ? viewer.display.imageDisplaySettings : null

    PdfDocument {
        id: document
        // An encrypted PDF is not read here: it waits for the in-memory download.
        source: root.viewer && !root.viewer.encrypted ? root.viewer.fileUrl(root.viewer.mediaSource) : ""
    }

    PdfMultiPageView {
        id: pages
        objectName: "pdfPages"
        anchors.fill: parent
        visible: document.status === PdfDocument.Ready
        document: document
        pageRotation: root.settings ? root.viewer.quarterTurnsOf(root.settings.rotation) * 90 : 0
        onCurrentPageChanged: root.publish()
    }
    ThumbnailBusyIndicator {
        anchors.centerIn: parent
        visible: document.status !== PdfDocument.Ready
    }

    function publish() {
        if (pdfState)
            pdfState.setPageInfo(pages.currentPage + 1, document.status === PdfDocument.Ready ? document.pageCount : 0)
    }
    Connections {
        target: document
        function onStatusChanged() {
            root.publish()
            if (document.status === PdfDocument.Ready)
                pages.scaleToPage(root.width, root.height)
        }
    }
    Connections {
        target: root.pdfState
        function onPageRequested(page) { pages.goToPage(page - 1); pages.scaleToPage(root.width, root.height) }
        function onZoomUpRequested() { pages.renderScale *= 1.25 }
        function onZoomDownRequested() { pages.renderScale /= 1.25 }
    }
    Component.onCompleted: if (pdfState) pdfState.attach(root)
    Component.onDestruction: if (pdfState) pdfState.detach(root)
}
