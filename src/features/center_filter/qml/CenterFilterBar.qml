pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterFilter

// The strip above the control bar: the pinned kinds as buttons and the customise button at the
// left; at the right, while a chip or a search is active, one chip per active center filter. A
// kind's click opens its menu or picker under the button; each report of it replaces the kind's
// chip, and the grid follows the chips.
Item {
    id: bar

    property AppScope scope: null
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface
    readonly property color accent: Theme.colorScheme.primary
    // The value dialogs by their type name (the dispatch's value-dialog table names them); an
    // entry here connects one.
    property var valueDialogs: ({
        "DateRangeFilterDialog": dateDialog, "DimensionsFilterDialog": dimensionsDialog,
        "FileSizeFilterDialog": fileSizeDialog, "DurationFilterDialog": durationDialog,
        "TextSearchFilterDialog": textDialog
    })
    // Asked by the "New Smart Folder" button; the window opens the smart folder editor.
    signal newSmartFolderRequested()

    implicitHeight: Math.max(32, Math.max(left.implicitHeight, right.visible ? right.implicitHeight : 0)) + 6

    CenterFilterBarState {
        id: barState
        scope: bar.scope
    }

    function openMenu(kindId: string, anchor: Item, label: string) {
        const menu = barState.menuOf(kindId)
        const dialog = bar.valueDialogs[menu]
        if (dialog) {
            valuePopup.kindId = kindId
            valuePopup.kindLabel = label
            valuePopup.picker = dialog
            valuePopup.openAt(anchor)
            return
        }
        if (menu === "favorite")
            favoritePopup.openAt(anchor)
        else if (menu === "rating")
            ratingPopup.openAt(anchor)
        else if (menu === "reaction")
            reactionPopup.openAt(anchor)
        else if (menu === "color")
            colorPopup.openAt(anchor)
        else if (menu === "tags")
            tagPopup.openAt(anchor)
        else if (menu === "folders")
            folderPopup.openAt(anchor)
        else if (menu === "shapes")
            shapePopup.openAt(anchor)
        else if (menu === "types")
            typePopup.openAt(anchor)
        else if (menu === "generic") {
            genericPopup.kindId = kindId
            genericPopup.openAt(anchor)
        }
    }

    component Tip: QuontaTooltip {
        preferBelow: true
    }

    readonly property real half: (width - 32 - 14) / 2

    Flow {
        id: left
        x: 16
        y: 1
        width: right.visible ? bar.half : bar.width - 32
        spacing: 5

        Repeater {
            model: barState.kinds
            delegate: Tip {
                id: kindButton
                required property string kindId
                required property string label
                required property string icon
                required property bool active
                message: label
                width: face.width
                height: 28
                HoverBox {
                    id: face
                    objectName: "kind_" + kindButton.kindId
                    width: row.implicitWidth + 16
                    height: 28
                    borderRadius: 6
                    hoverScale: 1.02
                    tapAction: () => bar.openMenu(kindButton.kindId, face, kindButton.label)
                    Rectangle {
                        anchors.fill: parent
                        radius: 6
                        visible: kindButton.active
                        color: Colors.withAlpha(bar.accent, 0.115)
                        border.width: 1
                        border.color: Colors.withAlpha(bar.accent, 0.12)
                    }
                    Row {
                        id: row
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: kindButton.icon
                            size: 14
                            color: kindButton.active ? Colors.withAlpha(bar.accent, 0.92)
                                                     : Colors.withAlpha(Theme.current.secondaryTextColor, 0.72)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: kindButton.label
                            elide: Text.ElideRight
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            font.weight: kindButton.active ? 600 : 500
                            color: kindButton.active ? Colors.withAlpha(bar.accent, 0.96)
                                                     : Colors.withAlpha(Theme.current.secondaryTextColor, 0.74)
                        }
                    }
                }
            }
        }
        Tip {
            message: bar.texts.text("filterBarCustomize")
            width: 28
            height: 28
            HoverBox {
                id: customize
                objectName: "customizeFilters"
                width: 28
                height: 28
                borderRadius: 6
                hoverScale: 1.05
                tapAction: () => pinningPopup.openAt(customize)
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: "transparent"
                    border.width: 1
                    border.color: Colors.withAlpha(bar.ink, 0.035)
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "add"
                    size: 15
                    color: Colors.withAlpha(Theme.current.secondaryTextColor, 0.66)
                }
            }
        }
    }

    Flow {
        id: right
        objectName: "chipRun"
        visible: barState.rightRegionShown
        x: bar.width - 16 - width
        y: 1
        width: bar.half
        spacing: 5
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: false

        Tip {
            message: bar.texts.text("filterBarCreateSmartFolder")
            width: newFolder.width
            height: 28
            HoverBox {
                id: newFolder
                objectName: "newSmartFolder"
                width: newFolderRow.implicitWidth + 16
                height: 28
                borderRadius: 6
                hoverScale: 1.05
                tapAction: () => bar.newSmartFolderRequested()
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    color: Colors.withAlpha(bar.accent, 0.12)
                    border.width: 0.7
                    border.color: Colors.withAlpha(bar.accent, 0.3)
                }
                Row {
                    id: newFolderRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "bookmark_add"
                        size: 14
                        color: bar.accent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: bar.texts.text("filterBarNewSmartFolder")
                        font.family: Typography.family
                        font.pixelSize: 11
                        font.weight: 600
                        color: bar.accent
                    }
                }
            }
        }
        Repeater {
            model: barState.chips
            delegate: Rectangle {
                id: chip
                required property string chipId
                required property string caption
                required property bool isColor
                required property var dots
                required property int moreDots
                objectName: "chip_" + chipId
                height: 28
                width: Math.min(260, chipRow.implicitWidth + 16)
                radius: 6
                color: Colors.withAlpha(bar.accent, 0.075)
                border.width: 1
                border.color: Colors.withAlpha(bar.accent, 0.11)
                Row {
                    id: chipRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Repeater {
                        model: chip.isColor ? chip.dots : []
                        delegate: Rectangle {
                            required property string modelData
                            y: (captionText.height - height) / 2
                            width: 10
                            height: 10
                            radius: 5
                            color: modelData
                            border.width: 0.5
                            border.color: Colors.withAlpha(bar.ink, 0.24)
                        }
                    }
                    Text {
                        visible: chip.isColor && chip.moreDots > 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: "+" + chip.moreDots
                        font.family: Typography.family
                        font.pixelSize: 10
                        color: Colors.withAlpha(bar.ink, 0.7)
                    }
                    Text {
                        id: captionText
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 260 - 16 - 6 - 24 - (chip.isColor ? chip.dots.length * 14 + 20 : 0))
                        text: chip.caption
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: 11
                        font.weight: 600
                        color: Colors.withAlpha(bar.ink, 0.82)
                    }
                    Item { width: 2; height: 1 }
                    Tip {
                        message: bar.texts.text("filterChipRemove")
                        width: 24
                        height: 24
                        anchors.verticalCenter: parent.verticalCenter
                        HoverBox {
                            objectName: "removeChip"
                            width: 24
                            height: 24
                            borderRadius: 12
                            hoverScale: 1.15
                            tapAction: () => barState.removeChip(chip.chipId)
                            MaterialIcon {
                                anchors.centerIn: parent
                                name: "close"
                                size: 13
                                color: Colors.withAlpha(bar.ink, 0.62)
                            }
                        }
                    }
                }
            }
        }
    }

    FilterPickerPopup {
        id: pinningPopup
        objectName: "pinningPopup"
        popupWidth: 320
        picker: Component {
            FilterPinningMenu { barState: barState }
        }
    }
    FilterPickerPopup {
        id: favoritePopup
        popupWidth: 220
        picker: Component {
            FavoriteFilterMenu {
                current: barState.favoriteValue()
                onPicked: favoritesOnly => {
                    barState.applyFavorite(favoritesOnly)
                    favoritePopup.close()
                }
            }
        }
    }
    FilterPickerPopup {
        id: genericPopup
        property string kindId
        popupWidth: 260
        picker: Component {
            GenericFilterMenu {
                text: barState.genericMenuText(genericPopup.kindId)
                onDismissed: genericPopup.close()
            }
        }
    }
    FilterPickerPopup {
        id: ratingPopup
        objectName: "ratingPopup"
        popupWidth: 280
        picker: Component {
            RatingFilterPicker {
                readonly property var start: barState.ratingStart()
                initialRating: start.stars
                initialMode: start.mode
                onSelected: (stars, mode) => {
                    barState.applyRating(stars, mode)
                    ratingPopup.close()
                }
                onCleared: {
                    barState.clearRating()
                    ratingPopup.close()
                }
                onCloseRequested: ratingPopup.close()
            }
        }
    }
    FilterPickerPopup {
        id: typePopup
        objectName: "typePopup"
        popupWidth: 400
        picker: Component {
            TypeFilterPicker {
                scope: bar.scope
                initial: barState.typeStart()
                onChanged: (included, excluded) => barState.applyTypes(included, excluded)
                onCloseRequested: typePopup.close()
            }
        }
    }
    FilterPickerPopup {
        id: shapePopup
        objectName: "shapePopup"
        popupWidth: 360
        picker: Component {
            ShapeFilterPicker {
                readonly property var start: barState.setStart("shape")
                scope: bar.scope
                initialAny: start.any
                initialAll: start.all
                onChanged: (any, all, excluded) => barState.applyShapes(any, all, excluded)
                onCloseRequested: shapePopup.close()
            }
        }
    }
    FilterPickerPopup {
        id: tagPopup
        objectName: "tagPopup"
        popupWidth: 500
        picker: Component {
            TagFilterPicker {
                readonly property var start: barState.setStart("tag")
                scope: bar.scope
                initialAny: start.any
                initialAll: start.all
                initialExcluded: start.excluded
                onChanged: (any, all, excluded) => barState.applyTags(any, all, excluded)
                onCloseRequested: tagPopup.close()
            }
        }
    }
    FilterPickerPopup {
        id: folderPopup
        objectName: "folderPopup"
        popupWidth: 400
        picker: Component {
            FolderFilterPicker {
                readonly property var start: barState.setStart("folder")
                scope: bar.scope
                initialAny: start.any
                initialAll: start.all
                initialExcluded: start.excluded
                onChanged: (any, all, excluded) => barState.applyFolders(any, all, excluded)
                onCloseRequested: folderPopup.close()
            }
        }
    }
    FilterPickerPopup {
        id: reactionPopup
        objectName: "reactionPopup"
        popupWidth: 320
        picker: Component {
            ReactionFilterPicker {
                readonly property var start: barState.reactionStart()
                scope: bar.scope
                initialReactions: start.reactions
                initialMode: start.mode
                onChanged: (reactions, mode) => barState.applyReaction(reactions, mode)
                onCleared: {
                    barState.applyReaction([], "contains")
                    reactionPopup.close()
                }
                onCloseRequested: reactionPopup.close()
            }
        }
    }
    FilterPickerPopup {
        id: colorPopup
        objectName: "colorPopup"
        popupWidth: 360
        picker: Component {
            ColorFilterPicker {
                readonly property var start: barState.colorStart()
                scope: bar.scope
                initialColors: start.colors
                initialColor: start.color
                initialMode: start.mode
                initialTolerance: start.tolerance
                onReported: (colors, mode, tolerance) => barState.applyColors(colors, mode, tolerance)
                onCloseRequested: colorPopup.close()
            }
        }
    }
    FilterPickerPopup {
        id: valuePopup
        objectName: "valuePopup"
        property string kindId
        property string kindLabel
        popupWidth: 300
    }
    Component {
        id: dateDialog
        DateRangeFilterDialog {
            scope: bar.scope
            kind: valuePopup.kindId
            label: valuePopup.kindLabel
            onCloseRequested: valuePopup.close()
        }
    }
    Component {
        id: dimensionsDialog
        DimensionsFilterDialog {
            scope: bar.scope
            onCloseRequested: valuePopup.close()
        }
    }
    Component {
        id: fileSizeDialog
        FileSizeFilterDialog {
            scope: bar.scope
            onCloseRequested: valuePopup.close()
        }
    }
    Component {
        id: durationDialog
        DurationFilterDialog {
            scope: bar.scope
            onCloseRequested: valuePopup.close()
        }
    }
    Component {
        id: textDialog
        TextSearchFilterDialog {
            scope: bar.scope
            onCloseRequested: valuePopup.close()
        }
    }
}
