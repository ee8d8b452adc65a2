import QtQuick
import Quonta.Theme
import Quonta.Localization
import Quonta.LibraryMerge

// The source of the merge: a folder to choose, or the chosen library with what can be done.
Flickable {
    id: root

    property LibraryMergeController controller: null
    signal crossImportRequested()

    readonly property var texts: Localization.current

    function pickSource() {
        root.controller.pickSource(root.texts.text("libraryMergeSelectSource"))
    }

    clip: true
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: width
    contentHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        // The failure of the last step takes the note's place, so the buttons stay in view.
        Rectangle {
            objectName: "selectorError"
            visible: root.controller.hasError
            width: parent.width
            height: errorRow.implicitHeight + 16
            radius: 8
            color: Qt.rgba(Theme.colorScheme.error.r, Theme.colorScheme.error.g, Theme.colorScheme.error.b, 0.12)
            border.width: 1
            border.color: Qt.rgba(Theme.colorScheme.error.r, Theme.colorScheme.error.g, Theme.colorScheme.error.b, 0.35)
            Row {
                id: errorRow
                x: 10
                y: 8
                width: parent.width - 20
                spacing: 8
                MergeGlyph {
                    codePoint: 0xe001
                    color: Theme.colorScheme.error
                }
                Text {
                    objectName: "selectorErrorText"
                    width: parent.width - 26
                    text: root.controller.errorMessage
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.colorScheme.error
                }
            }
        }

        Text {
            visible: !root.controller.hasError
            width: parent.width
            text: root.texts.text("libraryMergeNote")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            lineHeight: 1.3
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: Theme.current.secondaryTextColor
        }

        MergeButton {
            objectName: "selectSourceButton"
            visible: !root.controller.hasSource
            fullWidth: true
            look: MergeButton.Look.Filled
            glyph: 0xe2c8
            label: root.texts.text("libraryMergeSelectSource")
            action: () => root.pickSource()
        }

        Rectangle {
            objectName: "sourceCard"
            visible: root.controller.hasSource
            width: parent.width
            height: 64
            radius: 12
            color: {
                const c = Theme.colorScheme.onSurface
                return Qt.rgba(c.r, c.g, c.b, 0.05)
            }
            border.width: 1
            border.color: {
                const c = Theme.colorScheme.outline.a > 0 ? Theme.colorScheme.outline : Theme.colorScheme.onBackground
                return Qt.rgba(c.r, c.g, c.b, 0.25)
            }

            MergeGlyph {
                id: libraryGlyph
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                codePoint: 0xe02f
                size: 28
                color: Theme.current.accentColor
            }
            Column {
                anchors.left: libraryGlyph.right
                anchors.leftMargin: 14
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "sourceName"
                    width: parent.width
                    text: root.controller.sourceDisplayName
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: Typography.subtitle
                    font.bold: true
                    color: Theme.current.primaryTextColor
                }
                Text {
                    objectName: "sourcePath"
                    width: parent.width
                    text: root.controller.sourceLibraryPath
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Typography.family
                    font.pixelSize: Typography.small
                    color: Theme.current.secondaryTextColor
                }
            }
        }

        Column {
            visible: root.controller.hasSource
            width: parent.width
            spacing: 10

            MergeButton {
                objectName: "resetButton"
                fullWidth: true
                look: MergeButton.Look.Outlined
                glyph: 0xe5d5
                label: root.texts.text("libraryMergeReset")
                action: () => root.pickSource()
            }
            MergeButton {
                objectName: "mergeButton"
                fullWidth: true
                look: MergeButton.Look.Tinted
                glyph: 0xe252
                label: root.texts.text("libraryMergeMergeAll")
                action: () => root.controller.startMerge()
            }
            MergeButton {
                objectName: "crossImportButton"
                fullWidth: true
                look: MergeButton.Look.Filled
                glyph: 0xe6b1
                label: root.texts.text("libraryMergeCrossImport")
                action: () => root.crossImportRequested()
            }
        }
    }
}
