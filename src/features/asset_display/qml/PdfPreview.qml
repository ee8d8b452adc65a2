pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Pdf
import Quonta.AssetDisplay
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// A PDF's pages, turned by the image settings' rotation in whole quarter turns. The page
// information goes to the PDF display state, whose requests (pages, zoom) the view carries out
// while it is shown. An encrypted PDF is never read from disk: its decrypted bytes come from
// the engine into memory. A document that does not open says so.
Item {
    id: root
    objectName: "pdfPreview"

    property AssetDisplayViewState viewer: null
    readonly property PdfDisplayState pdfState: viewer && viewer.display ? viewer.display.pdfDisplayState : null
    readonly property ImageDisplaySettings settings: viewer && viewer.display ? viewer.display.imageDisplaySettings : null

    readonly property bool encrypted: viewer !== null && viewer.encrypted
    // A document already held in memory (a web link's saved PDF), shown without a viewer.
    property url heldSource: ""

    PdfDownload {
        id: download
        scope: root.viewer ? root.viewer.scope : null
        assetId: root.encrypted ? root.viewer.shownId : ""
    }
    PdfDocument {
        id: document
        source: String(root.heldSource) !== "" ? root.heldSource
              : root.encrypted ? (download.status === PdfDownload.Ready ? download.source : "")
                               : root.viewer ? root.viewer.fileUrl(root.viewer.mediaSource) : ""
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
    readonly property bool failed: (encrypted && download.status === PdfDownload.Failed) || document.status === PdfDocument.Error
    ThumbnailBusyIndicator {
        anchors.centerIn: parent
        visible: document.status !== PdfDocument.Ready && !root.failed
    }
    Text {
        objectName: "pdfLoadError"
        anchors.centerIn: parent
        visible: root.failed
        text: Localization.current.text("pdfLoadError")
        color: Colors.white
        font.family: Typography.family
        font.pixelSize: Typography.body
        font.weight: Font.Medium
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
