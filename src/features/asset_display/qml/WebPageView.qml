import QtQuick
import QtWebEngine
import Quonta.AssetDisplay

// The web-link viewer's page: the live address, or a saved copy from memory (JavaScript off,
// no network, nowhere to go). A failed load of its own page shows the viewer's failure view.
WebView {
    id: pageView
    objectName: "urlWebPage"

    property UrlAssetPreviewState link: null
    readonly property url start: !link ? "" : link.capturePage.toString() !== "" ? link.capturePage : link.livePage

    capture: link !== null && link.capturePage.toString() !== ""
    allows: next => pageView.capture ? next.toString() === pageView.start.toString() : WebviewManager.allowsLiveNavigation(next)
    url: start
    onLoadingChanged: request => {
        if (pageView.link && request.status === WebEngineView.LoadFailedStatus && request.url.toString() === pageView.start.toString())
            pageView.link.pageFailed()
    }
}
