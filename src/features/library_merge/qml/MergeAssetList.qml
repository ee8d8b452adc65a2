import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.LibraryMerge

// The source's assets with check boxes, to import a chosen few.
Item {
    id: root

    property LibraryMergeController controller: null
    // The listing failed: its error shows where the empty message would.
    property bool listingFailed: false
    signal back()

    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property bool querying: controller.isQueryingAssets
    readonly property bool empty: !querying && controller.sourceAssetCount === 0
    readonly property color lineColor: {
        const c = scheme.outline.a > 0 ? scheme.outline : scheme.onBackground
        return Qt.rgba(c.r, c.g, c.b, 0.3)
    }

    Column {
        objectName: "queryingView"
        visible: root.querying
        anchors.centerIn: parent
        spacing: 16
        QuontaBusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: root.querying
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.texts.text("libraryMergeLoadingAssets")
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            color: Theme.current.primaryTextColor
        }
    }

    Column {
        objectName: "emptyView"
        visible: root.empty
        anchors.centerIn: parent
        width: parent.width - 64
        spacing: 16
        MergeGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.listingFailed
            codePoint: 0xe001
            size: 32
            color: root.scheme.error
        }
        Text {
            objectName: "emptyMessage"
            width: parent.width
            text: root.listingFailed ? root.controller.errorMessage : root.texts.text("libraryMergeNoAssets")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            color: root.listingFailed ? root.scheme.error : Theme.current.secondaryTextColor
        }
        MergeButton {
            objectName: "emptyCancelButton"
            anchors.horizontalCenter: parent.horizontalCenter
            look: MergeButton.Look.Outlined
            label: root.texts.text("libraryMergeCancel")
            action: () => root.back()
        }
    }

    Item {
        objectName: "listView"
        visible: !root.querying && !root.empty
        anchors.fill: parent

        Item {
            id: listHeader
            x: 12
            y: 8
            width: parent.width - 24
            height: 44

            QuontaTooltip {
                id: backTip
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                message: root.texts.text("libraryMergeCancel")
                QuontaHoverable {
                    id: backButton
                    objectName: "backButton"
                    borderRadius: 8
                    tapAction: () => root.back()
                    idleColor: Theme.current.primaryTextColor
                    MergeGlyph {
                        width: 36
                        height: 36
                        codePoint: 0xe5c4
                        size: 20
                        color: backButton.foreground
                    }
                }
            }
            Text {
                anchors.left: backTip.right
                anchors.leftMargin: 8
                anchors.right: headerButtons.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.texts.text("libraryMergeSelectAssets")
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.subtitle
                font.bold: true
                color: Theme.current.primaryTextColor
            }
            Row {
                id: headerButtons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                MergeButton {
                    objectName: "selectAllButton"
                    look: MergeButton.Look.Plain
                    label: root.texts.text("libraryMergeSelectAll")
                    action: () => root.controller.selectAllAssets()
                }
                MergeButton {
                    objectName: "deselectAllButton"
                    look: MergeButton.Look.Plain
                    label: root.texts.text("libraryMergeDeselectAll")
                    action: () => root.controller.deselectAllAssets()
                }
            }
        }

        ListView {
            id: list
            objectName: "assetList"
            anchors.top: listHeader.bottom
            anchors.topMargin: 4
            anchors.bottom: footer.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.controller.assets
            ScrollBar.vertical: ScrollBar {}

            delegate: QuontaHoverable {
                id: row
                required property string assetId
                required property string filename
                required property string details
                required property bool selected
                objectName: "assetRow"
                width: ListView.view.width
                borderRadius: 8
                tapAction: () => root.controller.toggleAssetSelection(row.assetId)

                Item {
                    width: row.width
                    height: 52
                    MergeGlyph {
                        id: box
                        objectName: "checkBox"
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: row.selected ? 0xe834 : 0xe835
                        size: 22
                        color: row.selected ? Theme.current.accentColor : Theme.current.secondaryTextColor
                    }
                    Column {
                        anchors.left: box.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: row.filename
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Typography.family
                            font.pixelSize: Typography.bodyLarge
                            color: Theme.current.primaryTextColor
                        }
                        Text {
                            width: parent.width
                            text: row.details
                            elide: Text.ElideRight
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            color: Theme.current.secondaryTextColor
                        }
                    }
                }
            }
        }

        Item {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            height: 60
            Rectangle {
                width: parent.width
                height: 1
                color: root.lineColor
            }
            Text {
                objectName: "selectedCount"
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.right: importButton.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.selectedCount + root.texts.text("libraryMergeSelectedSuffix")
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.current.secondaryTextColor
            }
            MergeButton {
                id: importButton
                objectName: "importSelectedButton"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                enabled: root.controller.selectedCount > 0
                look: MergeButton.Look.Filled
                label: root.texts.text("libraryMergeImportSelected")
                action: () => root.controller.startImportSelected()
            }
        }
    }
}
