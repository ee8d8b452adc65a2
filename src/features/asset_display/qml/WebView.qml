import QtQuick
import QtWebEngine
import Quonta.AssetDisplay

// One web view of the detail viewer over untrusted content: the shared profile (nothing on
// disk), no permissions, no new windows, no file access, and navigation kept where `allows`
// says. `capture` draws a saved copy: its own profile, JavaScript off, no network.
WebEngineView {
    id: view

    property bool capture: false
    // Whether the main frame may go to `url`: by default a live page stays on http(s), a saved
    // copy on addresses of the capture scheme.
    property var allows: next => view.capture ? WebviewManager.isCaptureUrl(next) : WebviewManager.allowsLiveNavigation(next)

    profile: capture ? WebviewManager.captureProfile : WebviewManager.profile
    // Pages that set no background expect white.
    backgroundColor: "white"
    settings.javascriptEnabled: !capture
    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false
    settings.localStorageEnabled: !capture
    settings.pluginsEnabled: false
    settings.javascriptCanOpenWindows: false
    settings.javascriptCanAccessClipboard: false
    settings.javascriptCanPaste: false
    settings.allowWindowActivationFromJavaScript: false
    settings.screenCaptureEnabled: false
    settings.webGLEnabled: true
    settings.pdfViewerEnabled: false

    onNavigationRequested: request => {
        if (request.isMainFrame && !view.allows(request.url))
            request.reject()
    }
    onFeaturePermissionRequested: (origin, feature) => view.grantFeaturePermission(origin, feature, false)
    onRegisterProtocolHandlerRequested: request => request.reject()
    onFileDialogRequested: request => { request.accepted = true; request.dialogReject() }
    onContextMenuRequested: request => { request.accepted = true }
}
