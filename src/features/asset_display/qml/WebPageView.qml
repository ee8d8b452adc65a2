import QtQuick
import QtWebEngine
import Quonta.AssetDisplay

// The web-link viewer's page: the live address, or a saved copy from memory (JavaScript off,
// no network, nowhere to go). A failed load shows the viewer's failure view.
WebView {
    id: pageView
    objectName: "urlWebPage"

    property UrlAssetPreviewState link: null
    readonly property url start: !link ? "" : link.hasCapturePage ? link.capturePage : link.livePage

    capture: link !== null && link.hasCapturePage
    allows: next => pageView.capture ? next.toString() === String(pageView.start) : WebviewManager.allowsLiveNavigation(next)
    url: start
    onLoadingChanged: request => {
        // Main-frame loads only, a redirect's target included.
        if (!pageView.link)
            return
        if (request.status === WebEngineView.LoadSucceededStatus)
            pageView.link.pageLoaded()
        else if (request.status === WebEngineView.LoadFailedStatus)
            pageView.link.pageFailed()
    }
}
