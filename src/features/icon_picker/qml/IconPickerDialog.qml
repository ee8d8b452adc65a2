pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.Icons
import Quonta.IconPicker

// Choosing an icon and a colour, or a colour alone. answered(true) after "Apply" (the result is
// the controller's), answered(undefined) after "Cancel", the close button or a dismissal. The
// dialog can be dragged by any place no control takes.
Item {
    id: root

    property IconPickerController controller: null
    readonly property alias popup: dialog
    // Where the dialog was dragged to, from the centre; forgotten when it closes.
    property real offsetX: 0
    property real offsetY: 0
    // 0: the icon tab, 1: the colour tab.
    property int tab: controller !== null && controller.colorOnly ? 1 : 0

    signal answered(var result)

    function open() { dialog.open() }

    anchors.fill: parent

    Popup {
        id: dialog
        objectName: "iconPickerDialog"

        readonly property IconPickerController controller: root.controller
        readonly property var texts: Localization.current
        readonly property var scheme: Theme.colorScheme
        property bool settled: false

        function finish(result) {
            if (settled)
                return
            settled = true
            close()
            root.answered(result)
        }

        parent: Overlay.overlay
        modal: true
        dim: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        x: parent ? (parent.width - width) / 2 + root.offsetX : 0
        y: parent ? (parent.height - height) / 2 + root.offsetY : 0
        padding: 0
        width: 640
        height: parent ? Math.min(700, parent.height - 40) : 700
        Overlay.modal: ModalBarrier { color: Colors.shade(0.54) }
        background: Item {}
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: QuontaMotion.durationOf(200) } }
        onClosed: finish(undefined)
        // Custom icons draw under the library the picker lists them from.
        onAboutToShow: {
            if (controller !== null && controller.libraryPath !== "")
                IconResolver.libraryRoot = controller.libraryPath
        }

        contentItem: GlassModalContainer { // qmllint disable deferred-property-id
            blurSigma: 6
            showAmbientGlow: true

            // Drags the dialog from any place its controls leave free.
            DragHandler {
                id: drag
                target: null
                property point start
                onActiveChanged: if (active) start = Qt.point(root.offsetX, root.offsetY)
                onTranslationChanged: {
                    if (!active)
                        return
                    root.offsetX = start.x + translation.x
                    root.offsetY = start.y + translation.y
                }
            }

            Item {
                id: header
                width: parent.width
                height: 52
                Text {
                    objectName: "pickerTitle"
                    anchors.left: parent.left
                    anchors.leftMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.texts.text(dialog.controller !== null && dialog.controller.colorOnly ? "iconPickerColorTitle" : "iconPickerTitle")
                    font.family: Typography.family
                    font.pixelSize: 14
                    font.weight: 600
                    color: dialog.scheme.onSurface
                }
                QuontaHoverable {
                    id: closeButton
                    objectName: "pickerCloseButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    borderRadius: 16
                    hoverScale: 1.15
                    tapAction: () => dialog.finish(undefined)
                    MaterialIcon {
                        width: 32
                        height: 32
                        name: "close"
                        size: 18
                        color: dialog.scheme.onSurfaceVariant
                    }
                }
            }

            // The tab bar, without it in colour-only mode.
            Row {
                id: tabBar
                objectName: "pickerTabBar"
                anchors.top: header.bottom
                x: 20
                width: parent.width - 40
                height: visible ? 40 : 0
                visible: dialog.controller !== null && !dialog.controller.colorOnly
                Repeater {
                    model: [{ key: "iconPickerIconTab", icon: "emoji_symbols" }, { key: "iconPickerColorTab", icon: "palette" }]
                    Item {
                        id: tabItem
                        required property var modelData
                        required property int index
                        objectName: "pickerTab_" + index
                        width: tabBar.width / 2
                        height: 40
                        readonly property bool current: root.tab === index
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            MaterialIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: tabItem.modelData.icon
                                size: 16
                                color: tabItem.current ? dialog.scheme.primary : dialog.scheme.onSurfaceVariant
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: dialog.texts.text(tabItem.modelData.key)
                                font.family: Typography.family
                                font.pixelSize: 12
                                font.weight: 600
                                color: tabItem.current ? dialog.scheme.primary : dialog.scheme.onSurfaceVariant
                            }
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 2
                            color: tabItem.current ? dialog.scheme.primary : Colors.withAlpha(dialog.scheme.outlineVariant, 0.3)
                        }
                        TapHandler {
                            onTapped: {
                                if (root.tab === tabItem.index)
                                    return
                                root.tab = tabItem.index
                                dialog.controller.tabSwitched()
                            }
                        }
                    }
                }
            }

            Item {
                id: body
                anchors.top: tabBar.bottom
                anchors.topMargin: 12
                anchors.bottom: footer.top
                anchors.bottomMargin: 12
                x: 20
                width: parent.width - 40

                // The icon tab: search, categories and the grid.
                Item {
                    id: iconTab
                    objectName: "iconTab"
                    anchors.fill: parent
                    visible: root.tab === 0

                    TextField {
                        id: search
                        objectName: "iconSearch"
                        width: parent.width
                        leftPadding: 32
                        focus: root.tab === 0
                        placeholderText: dialog.texts.text("iconPickerSearchHint")
                        placeholderTextColor: Theme.current.secondaryTextColor
                        font.family: Typography.family
                        font.pixelSize: 13
                        color: Theme.current.primaryTextColor
                        background: Item {
                            MaterialIcon {
                                anchors.left: parent.left
                                anchors.leftMargin: 4
                                anchors.verticalCenter: parent.verticalCenter
                                name: "search"
                                size: 18
                                color: dialog.scheme.onSurfaceVariant
                            }
                        }
                        onTextEdited: dialog.controller.setQuery(text)
                        Connections {
                            target: dialog.controller
                            function onQueryChanged() {
                                if (dialog.controller.query !== search.text)
                                    search.text = dialog.controller.query
                            }
                        }
                    }

                    Rectangle {
                        id: categories
                        objectName: "iconCategories"
                        anchors.top: search.bottom
                        anchors.topMargin: 8
                        anchors.bottom: parent.bottom
                        width: 96
                        radius: 10
                        color: Colors.withAlpha(dialog.scheme.surfaceContainerHighest, 0.3)
                        Column {
                            x: 4
                            y: 4
                            width: parent.width - 8
                            spacing: 2
                            Repeater {
                                model: [{ value: "", key: "iconPickerAll" }, { value: "Custom", key: "iconPickerCustom" },
                                        { value: "Material" }, { value: "FontAwesome" }, { value: "Fluent" }, { value: "Line" },
                                        { value: "Ionicons" }, { value: "Iconsax" }, { value: "Simple" }]
                                Rectangle {
                                    id: row
                                    required property var modelData
                                    objectName: "category_" + (modelData.value === "" ? "All" : modelData.value)
                                    readonly property bool selected: dialog.controller !== null && dialog.controller.category === modelData.value
                                    width: parent.width
                                    height: 28
                                    radius: 8
                                    color: selected ? Colors.withAlpha(dialog.scheme.primary, 0.22)
                                        : rowHover.hovered ? Colors.withAlpha(dialog.scheme.surfaceContainerHighest, 0.5) : "transparent"
                                    Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(100) } }
                                    Text {
                                        anchors.fill: parent
                                        anchors.leftMargin: 10
                                        anchors.rightMargin: 6
                                        verticalAlignment: Text.AlignVCenter
                                        elide: Text.ElideRight
                                        text: row.modelData.key !== undefined ? dialog.texts.text(row.modelData.key) : row.modelData.value
                                        font.family: Typography.family
                                        font.pixelSize: 11
                                        font.weight: row.selected ? 700 : 500
                                        color: row.selected ? dialog.scheme.primary : dialog.scheme.onSurfaceVariant
                                    }
                                    HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
                                    TapHandler { onTapped: dialog.controller.setCategory(row.modelData.value) }
                                }
                            }
                        }
                    }

                    GridView {
                        id: grid
                        objectName: "iconGrid"
                        readonly property bool custom: dialog.controller !== null && dialog.controller.category === "Custom"
                        anchors.top: search.bottom
                        anchors.topMargin: 8
                        anchors.left: categories.right
                        anchors.leftMargin: 8
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        clip: true
                        cellWidth: Math.floor(width / 9)
                        cellHeight: cellWidth
                        boundsBehavior: Flickable.StopAtBounds
                        model: dialog.controller ? dialog.controller.cells : null
                        delegate: Item {
                            id: cell
                            required property string kind
                            required property string iconId
                            required property string path
                            required property string label
                            required property string category
                            width: grid.cellWidth
                            height: grid.cellHeight
                            IconTile {
                                anchors.fill: parent
                                anchors.margins: 1
                                readonly property IconPickerController picker: dialog.controller
                                kind: cell.kind
                                objectName: kind === "icon" ? "tile_" + cell.iconId
                                    : kind === "custom" ? "customTile_" + cell.path : kind + "Tile"
                                iconId: kind === "icon" ? cell.iconId
                                    : kind === "custom" ? (selected && !picker.isFullColor ? "custom:m:" : "custom:c:") + cell.path : ""
                                fullColor: kind === "custom" && !(selected && !picker.isFullColor)
                                selected: kind === "none" ? picker.currentIconId === ""
                                    : kind === "icon" ? picker.selectedIconId === cell.iconId
                                    : kind === "custom" ? picker.customPath === cell.path : false
                                currentColor: picker.noColor ? undefined : picker.hsvColor
                                tooltip: kind === "none" ? dialog.texts.text("iconPickerNoIcon")
                                    : kind === "import" ? dialog.texts.text("iconPickerImport")
                                    : kind === "custom" ? cell.path.split("/").pop()
                                    : cell.label + " · " + cell.category
                                onTapped: {
                                    if (kind === "none")
                                        picker.selectNoIcon()
                                    else if (kind === "import")
                                        picker.importIcon()
                                    else if (kind === "custom")
                                        picker.chooseCustomIcon(cell.path)
                                    else
                                        picker.selectIcon(cell.iconId)
                                }
                                onDeleteRequested: picker.deleteCustomIcon(cell.path)
                            }
                        }
                        ScrollBar.vertical: ScrollBar {}
                    }
                    Text {
                        objectName: "noIconsFound"
                        anchors.centerIn: grid
                        visible: !grid.custom && grid.count === 0
                        text: dialog.texts.text("iconPickerNoIcons")
                        font.family: Typography.family
                        font.pixelSize: 12
                        color: dialog.scheme.onSurfaceVariant
                    }
                }

                IconPickerColorTab {
                    objectName: "colorTab"
                    anchors.fill: parent
                    visible: root.tab === 1
                    controller: dialog.controller
                }
            }

            Row {
                id: footer
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                anchors.right: parent.right
                anchors.rightMargin: 20
                height: 40
                spacing: 8
                QuontaButton {
                    objectName: "pickerCancel"
                    anchors.verticalCenter: parent.verticalCenter
                    variant: QuontaButton.Variant.Text
                    label: dialog.texts.text("iconPickerCancel")
                    action: () => dialog.finish(undefined)
                }
                QuontaButton {
                    objectName: "pickerApply"
                    anchors.verticalCenter: parent.verticalCenter
                    variant: QuontaButton.Variant.Primary
                    label: dialog.texts.text("iconPickerApply")
                    action: () => dialog.finish(true)
                }
            }

            // An import failure, told by the kit's snack bar inside the dialog; made anew for
            // each failure so it slides in each time.
            Loader {
                objectName: "pickerSnackBar"
                anchors.fill: parent
                active: dialog.controller !== null && dialog.controller.importError !== ""
                sourceComponent: QuontaSnackBarCard {
                    theme: Theme.current
                    message: dialog.controller ? dialog.controller.importError : ""
                }
            }
            Timer {
                running: dialog.controller !== null && dialog.controller.importError !== ""
                interval: 4000
                onTriggered: dialog.controller.dismissImportError()
            }
        }
    }
}
