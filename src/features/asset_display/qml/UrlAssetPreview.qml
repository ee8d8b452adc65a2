pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.AssetDisplay
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// A web link: its header (icon, title, address and actions) over its saved screenshot, its
// live page or a saved HTML copy in a web view, its saved PDF in the PDF preview, or the
// failure view for what has no view here.
// An HTML file that names no web address shows itself as a saved page (the file tile while it
// cannot be read).
Item {
    id: root
    objectName: "urlAssetPreview"

    property AssetDisplayViewState viewer: null
    readonly property bool htmlFileWithoutLink: !link.hasTarget && viewer !== null && viewer.mimeType === "text/html"
    readonly property bool ownPageShown: htmlFileWithoutLink && link.hasCapturePage
    // A page that needs the browser engine where it cannot start: the failure view says why.
    readonly property bool webViewRefused: !WebviewManager.available
                                           && (ownPageShown || (link.hasTarget && !link.failed && !link.showsCapture && link.hasPage))

    UrlAssetPreviewState {
        id: link
        viewer: root.viewer
        onLinkCopied: QuontaSnackBar.show(Localization.current.select("urlViewerLabel", "copied"))
    }

    function label(key) { return Localization.current.select("urlViewerLabel", key) }
    function captureLabel(index) {
        const date = link.captureDate(index, Localization.current.localeName)
        const name = index < 0 ? label("saved") : label(link.captureLabelKey(index))
        return date !== "" ? name + " · " + date : name
    }

    Rectangle {
        anchors.fill: parent
        visible: !root.htmlFileWithoutLink
        color: Theme.colorScheme.surface
    }
    FileTypePreview {
        anchors.fill: parent
        visible: root.htmlFileWithoutLink && (!root.ownPageShown || root.webViewRefused)
        viewer: root.htmlFileWithoutLink ? root.viewer : null
    }
    Loader {
        objectName: "urlOwnPage"
        anchors.fill: parent
        anchors.topMargin: 44
        // By address: Qt 6.4 refuses bound components in a Loader.
        source: root.ownPageShown && WebviewManager.available ? "WebPageView.qml" : ""
        onLoaded: (item as WebPageView).link = link
    }
    QuontaButton {
        objectName: "openInSystemButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: parent.height * 0.22
        visible: root.htmlFileWithoutLink && (!root.ownPageShown || root.webViewRefused) && !root.viewer.encrypted
        label: Localization.current.text("displayOpenInSystem")
        action: () => root.viewer.openInSystem()
    }

    Text {
        objectName: "urlOwnPageRefused"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 56
        width: Math.min(parent.width - 64, 560)
        visible: root.htmlFileWithoutLink && root.webViewRefused
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.webViewRefused ? Localization.current.select("webViewFailure", WebviewManager.refusal) : ""
        color: Theme.colorScheme.onSurfaceVariant
        font.family: Typography.family
        font.pixelSize: 13
    }
    component Message: Column {
        id: message
        property string icon
        property string title
        property string detail
        spacing: 0
        width: Math.min(parent ? parent.width - 64 : 400, 520)
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: message.icon
            size: 40
            color: Theme.colorScheme.onSurfaceVariant
        }
        Item { width: 1; height: 16 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: message.title
            color: Theme.colorScheme.onSurface
            font.family: Typography.family
            font.pixelSize: 16
            font.weight: Font.Bold
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: message.detail
            color: Theme.colorScheme.onSurfaceVariant
            font.family: Typography.family
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
    // An icon and a label that act when tapped.
    component TextAction: Rectangle {
        id: action
        property string glyph
        property string text
        signal pressed()
        width: actionRow.width + 20
        height: 30
        radius: 8
        color: actionHover.hovered ? Colors.light(0.06) : "transparent"
        Row {
            id: actionRow
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: action.glyph
                size: 16
                color: Theme.colorScheme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: action.text
                color: Theme.colorScheme.primary
                font.family: Typography.family
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
        HoverHandler { id: actionHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: action.pressed() }
    }
    component HeaderIcon: QuontaTooltip {
        id: headerIcon
        property string glyph
        signal pressed()
        width: 30
        height: 30
        MaterialIcon {
            anchors.centerIn: parent
            name: headerIcon.glyph
            size: 18
            color: Theme.colorScheme.onSurfaceVariant
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: headerIcon.pressed() }
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: 44
        visible: !root.htmlFileWithoutLink

        Item {
            id: header
            objectName: "urlViewerHeader"
            visible: link.hasTarget
            width: parent.width
            readonly property bool wide: width >= 850
            height: visible ? (wide ? Math.max(identity.height, actions.height) : identity.height + 6 + actions.height) + 16 : 0

            Row {
                id: identity
                x: 12
                y: 8
                width: header.wide ? header.width - 24 - 12 - actions.width : header.width - 24
                spacing: 10
                Rectangle {
                    width: 28
                    height: 28
                    radius: 5
                    color: Colors.light(0.08)
                    border.color: Colors.light(0.1)
                    Image {
                        id: favicon
                        anchors.fill: parent
                        anchors.margins: 1
                        fillMode: Image.PreserveAspectCrop
                        source: link.faviconUrl
                        visible: status === Image.Ready
                    }
                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: !favicon.visible
                        name: "link"
                        size: 19
                        color: Colors.light(0.7)
                    }
                }
                Column {
                    width: parent.width - 38
                    Text {
                        objectName: "urlViewerTitle"
                        width: parent.width
                        text: link.title
                        elide: Text.ElideRight
                        color: Theme.colorScheme.onSurface
                        font.family: Typography.family
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    QuontaTooltip {
                        width: parent.width
                        height: address.implicitHeight
                        message: link.sourceUrl
                        Text {
                            id: address
                            width: parent.width
                            text: link.sourceUrl
                            elide: Text.ElideRight
                            color: Theme.colorScheme.onSurfaceVariant
                            font.family: Typography.family
                            font.pixelSize: 11
                        }
                    }
                }
            }
            Row {
                id: actions
                x: header.wide ? header.width - 12 - width : 12
                y: header.wide ? 8 + (Math.max(identity.height, height) - height) / 2 : identity.y + identity.height + 6
                spacing: 4

                // The mode switch, or what the page is.
                Rectangle {
                    objectName: "urlModeSwitch"
                    visible: link.hasArchive
                    height: 30
                    width: modes.width + 4
                    radius: 15
                    color: Colors.shade(0.24)
                    border.color: Colors.light(0.1)
                    Row {
                        id: modes
                        x: 2
                        anchors.verticalCenter: parent.verticalCenter
                        Repeater {
                            model: [true, false]
                            Rectangle {
                                id: segment
                                required property bool modelData
                                readonly property bool current: link.archiveMode === modelData
                                objectName: modelData ? "urlModeSaved" : "urlModeLive"
                                height: 26
                                width: segmentText.implicitWidth + 24
                                radius: 13
                                color: current ? Colors.withAlpha(Theme.colorScheme.primary, 0.18) : "transparent"
                                Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }
                                Text {
                                    id: segmentText
                                    anchors.centerIn: parent
                                    text: root.label(segment.modelData ? "saved" : "live")
                                    color: segment.current ? Theme.colorScheme.primary : Theme.colorScheme.onSurfaceVariant
                                    font.family: Typography.family
                                    font.pixelSize: 11
                                    font.weight: Font.ExtraBold
                                }
                                TapHandler {
                                    enabled: !segment.current
                                    onTapped: segment.modelData ? link.showArchive() : link.showLive()
                                }
                            }
                        }
                    }
                }
                Text {
                    visible: !link.hasArchive
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: link.isEmbed ? Localization.current.text("urlEmbed") : root.label("live")
                    color: Theme.colorScheme.onSurfaceVariant
                    font.family: Typography.family
                    font.pixelSize: 11
                }
                // The capture picker.
                Text {
                    visible: link.archiveMode && link.captureCount === 0
                    height: 30
                    verticalAlignment: Text.AlignVCenter
                    text: root.label("saved")
                    color: Theme.colorScheme.onSurfaceVariant
                    font.family: Typography.family
                    font.pixelSize: 11
                }
                QuontaTooltip {
                    id: picker
                    objectName: "urlCapturePicker"
                    visible: link.archiveMode && link.captureCount > 0
                    message: root.label("chooseCapture")
                    width: pickerFace.width
                    height: 30
                    Rectangle {
                        id: pickerFace
                        height: 30
                        width: pickerRow.width + 20
                        radius: 15
                        color: Colors.shade(0.24)
                        border.color: Colors.light(0.1)
                        Row {
                            id: pickerRow
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                objectName: "urlCapturePickerLabel"
                                width: Math.min(implicitWidth, 140)
                                elide: Text.ElideRight
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.captureLabel(link.chosenIndex)
                                color: Colors.white
                                font.family: Typography.family
                                font.pixelSize: 11
                                font.weight: Font.ExtraBold
                            }
                            MaterialIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "expand_more"
                                size: 16
                                color: Colors.light(0.7)
                            }
                        }
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: captureMenu.open() }
                    Popup {
                        id: captureMenu
                        objectName: "urlCaptureMenu"
                        y: picker.height + 4
                        padding: 6
                        background: Rectangle { color: Theme.colorScheme.surfaceContainerHighest; radius: 12; border.color: Colors.light(0.08) }
                        contentItem: Column { // qmllint disable deferred-property-id
                            Repeater {
                                model: link.captureCount
                                Rectangle {
                                    id: row
                                    required property int index
                                    readonly property bool current: index === link.chosenIndex
                                    width: Math.max(220, rowContent.implicitWidth + 24)
                                    height: 48
                                    radius: 8
                                    color: rowHover.hovered ? Colors.light(0.06) : "transparent"
                                    Row {
                                        id: rowContent
                                        x: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 8
                                        MaterialIcon {
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: link.captureIcon(row.index).replace("_rounded", "")
                                            size: 16
                                            color: row.current ? Theme.colorScheme.primary : Colors.light(0.7)
                                        }
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: root.captureLabel(row.index)
                                            color: row.current ? Colors.white : Colors.light(0.7)
                                            font.family: Typography.family
                                            font.pixelSize: 12
                                            font.weight: row.current ? Font.ExtraBold : Font.DemiBold
                                        }
                                    }
                                    HoverHandler { id: rowHover }
                                    TapHandler {
                                        onTapped: {
                                            captureMenu.close()
                                            link.chooseCapture(row.index)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                HeaderIcon {
                    objectName: "urlCopyLink"
                    glyph: "link"
                    message: root.label("copy")
                    onPressed: link.copyLink()
                }
                HeaderIcon {
                    visible: !link.archiveMode
                    glyph: "refresh"
                    message: root.label("return")
                    onPressed: link.retry()
                }
                TextAction {
                    objectName: "urlOpenInBrowser"
                    glyph: "open_in_new"
                    text: Localization.current.text("urlOpenInBrowser")
                    onPressed: link.openInBrowser()
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 2
            color: link.loading ? Theme.colorScheme.primary : Theme.colorScheme.outlineVariant
            opacity: link.loading ? 0.8 : 0.4
        }
        Item {
            id: content
            width: parent.width
            height: parent.height - header.height - 2

            Message {
                objectName: "urlNoUrl"
                anchors.centerIn: parent
                width: Math.min(content.width - 64, 520)
                visible: !link.hasTarget && !link.loading
                icon: "link_off"
                title: Localization.current.text("urlNoUrlFound")
                detail: root.viewer ? root.viewer.fileName : ""
            }
            Column {
                id: failure
                objectName: "urlLoadFailure"
                anchors.centerIn: parent
                width: Math.min(content.width - 64, 520)
                visible: link.hasTarget && (link.failed || capture.failed || root.webViewRefused)
                spacing: 16
                Message {
                    objectName: "urlLoadFailureMessage"
                    width: parent.width
                    icon: "travel_explore"
                    title: Localization.current.text("urlPageLoadFailed")
                    detail: root.webViewRefused ? Localization.current.select("webViewFailure", WebviewManager.refusal) : link.sourceUrl
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    TextAction {
                        objectName: "urlRetry"
                        glyph: "refresh"
                        text: root.label("retry")
                        onPressed: { capture.failed = false; link.retry() }
                    }
                    TextAction {
                        objectName: "urlShowLive"
                        visible: link.archiveMode
                        glyph: "public"
                        text: root.label("live")
                        onPressed: link.showLive()
                    }
                    TextAction {
                        glyph: "open_in_new"
                        text: Localization.current.text("urlOpenInBrowser")
                        onPressed: link.openInBrowser()
                    }
                }
            }
            Loader {
                objectName: "urlPage"
                anchors.fill: parent
                anchors.margins: 8
                source: link.hasTarget && !link.failed && !link.showsCapture
                        && link.hasPage && WebviewManager.available ? "WebPageView.qml" : ""
                onLoaded: (item as WebPageView).link = link
            }
            Loader {
                objectName: "urlCapturePdf"
                anchors.fill: parent
                anchors.margins: 8
                source: link.hasTarget && !link.failed && String(link.capturePdf) !== "" ? "PdfPreview.qml" : ""
                onLoaded: (item as PdfPreview).heldSource = Qt.binding(() => link.capturePdf)
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: 8
                visible: link.showsCapture && !capture.failed
                radius: 6
                color: "transparent"
                clip: true
                ArchiveCaptureView {
                    id: capture
                    property bool failed: false
                    anchors.fill: parent
                    link: link
                    onFailedToLoad: failed = true
                }
            }
        }
    }
    Connections {
        target: link
        function onChanged() { if (!link.showsCapture) capture.failed = false }
    }
}
