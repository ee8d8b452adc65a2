// The components below are handed to Loaders, which Qt 6.4 refuses to instantiate when they are
// bound to this file's scope, so they read the outer ids through the context on purpose.
// qmllint disable unqualified
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.LibraryMerge

// Merging another library into the open one, or importing chosen assets from it. Closes with
// answered(true) after "Confirm", answered(undefined) when closed any other way. The root is
// an item laid over the window, so the popup inside finds its window as soon as it is placed.
Item {
    id: root

    property LibraryMergeController controller: null
    // Whether the asset list is shown instead of the source selector.
    property bool showAssetList: false
    readonly property alias popup: dialog

    signal answered(var result)

    function open() { dialog.open() }

    anchors.fill: parent

    Popup {
        id: dialog
        objectName: "libraryMergeDialog"

        readonly property LibraryMergeController controller: root.controller
        property bool settled: false

        readonly property var texts: Localization.current
        readonly property var scheme: Theme.colorScheme
        readonly property bool large: root.showAssetList && controller !== null && !controller.hasReport
        // The body shown, first match wins.
        readonly property string body: controller === null ? ""
            : controller.isLoading ? "loading"
            : controller.hasReport ? "report"
            : !root.showAssetList ? "selector"
            : "assets"
        // A failed listing is told in the list itself, in place of its empty message; the
        // selector tells failures in place of its note; the list with assets above them.
        readonly property bool listingFailed: body === "assets" && !controller.isQueryingAssets
            && controller.sourceAssetCount === 0 && controller.hasError
        readonly property bool showsError: controller !== null && controller.hasError
            && body === "assets" && !listingFailed

        function finish(result) {
            if (settled)
                return
            settled = true
            close()
            root.answered(result)
        }

        modal: true
        dim: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        anchors.centerIn: parent
        padding: 0
        width: large ? 650 : 450
        height: large ? 550 : 400
        Behavior on width { NumberAnimation { duration: QuontaMotion.durationOf(200); easing.type: Easing.InOutQuad } }
        Behavior on height { NumberAnimation { duration: QuontaMotion.durationOf(200); easing.type: Easing.InOutQuad } }
        Overlay.modal: ModalBarrier { color: Colors.shade(0.38) }
        background: Item {}
        onClosed: finish(undefined)
        onOpened: {
            settled = false
            // Every opening starts without a source; "opened" comes after the first frames.
            if (dialog.controller)
                dialog.controller.reset()
        }

        // The dialog reaches its parts by id, so its content is built at once, not deferred.
        contentItem: GlassModalContainer { // qmllint disable deferred-property-id
            borderRadius: 16
            blurSigma: 6
            showAmbientGlow: true

            Item {
                id: header
                width: parent.width
                height: 48

                Text {
                    objectName: "dialogTitle"
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.right: closeButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.texts.text("libraryMergeTitle")
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.bodyLarge
                    font.bold: true
                    color: Theme.current.primaryTextColor
                }
                QuontaHoverable {
                    id: closeButton
                    objectName: "closeButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    borderRadius: 8
                    tapAction: () => dialog.finish(undefined)
                    idleColor: Theme.current.secondaryTextColor
                    MergeGlyph {
                        width: 32
                        height: 32
                        codePoint: 0xe5cd
                        size: 20
                        color: closeButton.foreground !== undefined ? closeButton.foreground : Theme.current.secondaryTextColor
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: {
                        const c = dialog.scheme.outline.a > 0 ? dialog.scheme.outline : dialog.scheme.onBackground
                        return Qt.rgba(c.r, c.g, c.b, 0.3)
                    }
                }
            }

            ColumnLayout {
                anchors.top: header.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 0

                // The failure of an import, above the asset list.
                Rectangle {
                    objectName: "errorBanner"
                    visible: dialog.showsError
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.topMargin: 12
                    implicitHeight: errorRow.implicitHeight + 16
                    radius: 8
                    color: Qt.rgba(dialog.scheme.error.r, dialog.scheme.error.g, dialog.scheme.error.b, 0.12)
                    border.width: 1
                    border.color: Qt.rgba(dialog.scheme.error.r, dialog.scheme.error.g, dialog.scheme.error.b, 0.35)

                    Row {
                        id: errorRow
                        x: 10
                        y: 8
                        width: parent.width - 20
                        spacing: 8
                        MergeGlyph {
                            codePoint: 0xe001
                            size: 18
                            color: dialog.scheme.error
                        }
                        Text {
                            objectName: "errorText"
                            width: parent.width - 26
                            text: dialog.controller ? dialog.controller.errorMessage : ""
                            wrapMode: Text.Wrap
                            maximumLineCount: 4
                            elide: Text.ElideRight
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            color: dialog.scheme.error
                        }
                    }
                }

                Loader {
                    id: bodyLoader
                    objectName: "body"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    sourceComponent: dialog.body === "loading" ? loadingBody
                        : dialog.body === "report" ? reportBody
                        : dialog.body === "selector" ? selectorBody
                        : dialog.body === "assets" ? assetsBody
                        : null
                }
            }
        }

        Component {
            id: loadingBody
            Item {
                objectName: "loadingView"
                Column {
                    anchors.centerIn: parent
                    spacing: 16
                    QuontaBusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        running: true
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: dialog.texts.text("libraryMergeMerging")
                        font.family: Typography.family
                        font.pixelSize: Typography.bodyLarge
                        color: Theme.current.primaryTextColor
                    }
                }
            }
        }

        Component {
            id: reportBody
            MergeReportView {
                controller: dialog.controller
                onConfirmed: {
                    dialog.controller.reset()
                    dialog.finish(true)
                }
            }
        }

        Component {
            id: selectorBody
            MergeSelector {
                controller: dialog.controller
                onCrossImportRequested: {
                    root.showAssetList = true
                    dialog.controller.startLoadingSourceAssets()
                }
            }
        }

        Component {
            id: assetsBody
            MergeAssetList {
                controller: dialog.controller
                listingFailed: dialog.listingFailed
                onBack: root.showAssetList = false
            }
        }
    }
}
