import QtQuick
import QtWebEngine
import Quonta.AssetDisplay

// The web-link viewer's page: the live address, or a saved copy from memory (JavaScript off,
// no network, nowhere to go). A failed load of its own page shows the viewer's failure view.
WebView {
    id: pageView
    objectName: "urlWebPage"

    property UrlAssetPreviewState link: null
    readonly property url start: !link ? "" : link.hasCapturePage ? link.capturePage : link.livePage

    capture: link !== null && link.hasCapturePage
    allows: next => pageView.capture ? next.toString() === String(pageView.start) : WebviewManager.allowsLiveNavigation(next)
    url: start
    onLoadingChanged: request => {
        if (pageView.link && request.status === WebEngineView.LoadFailedStatus && request.url.toString() === String(pageView.start))
            pageView.link.pageFailed()
    }
}
