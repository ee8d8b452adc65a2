pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Core as Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// The picker's header: the search field, and from 600 px of width on, the size slider and the
// four layout buttons. The field searches on Enter, or with `searchAsYouType` 300 ms after the
// last key; Enter runs a pending search at once.
Item {
    id: header

    property int layoutMode: -1 // a LayoutMode; the grid binds it
    property real size: 0.3
    property bool searchAsYouType: false
    signal layoutPicked(int mode)
    signal searched(string query)
    signal sizePicked(real size)

    readonly property bool wide: width >= 600
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property alias searchField: field

    implicitHeight: field.height + 24

    function searchNow() {
        pending.stop()
        header.searched(field.text)
    }

    Timer {
        id: pending
        objectName: "assetPickerSearchTimer"
        interval: 300
        onTriggered: header.searched(field.text)
    }

    // A layout button: a 28 px box in the hoverable, its label as the tooltip.
    component LayoutButton: QuontaTooltip {
        id: button
        required property int mode
        required property string icon
        required property string label
        readonly property bool current: header.layoutMode === mode
        message: label
        preferBelow: true
        width: 32
        height: 28
        QuontaHoverable {
            x: 2
            width: 28
            height: 28
            borderRadius: 6
            hoverScale: 1
            hoverColor: Colors.withAlpha(header.scheme.onSurface, 0.05)
            selectedColor: Colors.withAlpha(header.scheme.primary, 0.12)
            isSelected: button.current
            tapAction: () => header.layoutPicked(button.mode)
            Accessible.role: Accessible.Button
            Accessible.name: button.label
            Rectangle {
                width: 28
                height: 28
                radius: 6
                color: "transparent"
                border.width: 0.7
                border.color: button.current ? Colors.withAlpha(header.scheme.primary, 0.13) : "transparent"
                MaterialIcon {
                    anchors.centerIn: parent
                    name: button.icon
                    size: 17
                    color: button.current ? Colors.withAlpha(header.scheme.primary, 0.92)
                                          : Colors.withAlpha(header.scheme.onSurfaceVariant, 0.82)
                }
            }
        }
    }

    TextField {
        id: field
        objectName: "assetPickerSearch"
        x: 16
        y: 12
        width: (header.wide ? tools.x : header.width - 16) - x
        focus: true
        leftPadding: 16 + 20 + 8
        rightPadding: 16
        placeholderText: header.texts.text("assetPickerSearchHint")
        placeholderTextColor: Theme.current.secondaryTextColor
        font.family: Typography.family
        font.pixelSize: 13
        color: Theme.current.primaryTextColor
        selectByMouse: true
        background: Rectangle {
            radius: 8
            color: "transparent"
            border.width: field.activeFocus ? 1.5 : 1
            border.color: field.activeFocus ? header.scheme.primary : Colors.withAlpha(header.scheme.outline, 0.6)
        }
        MaterialIcon {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 20
            color: header.scheme.onSurfaceVariant
        }
        onTextEdited: if (header.searchAsYouType) pending.restart()
        onAccepted: header.searchNow()
    }

    Row {
        id: tools
        objectName: "assetPickerTools"
        visible: header.wide
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: field.verticalCenter
        spacing: 0

        Item { width: 16; height: 1 }
        Rectangle {
            objectName: "assetPickerSizeControl"
            anchors.verticalCenter: parent.verticalCenter
            width: 120
            height: 28
            radius: 6
            color: Colors.withAlpha(header.scheme.onSurface, 0.026)
            border.width: 0.7
            border.color: Colors.withAlpha(header.scheme.onSurface, 0.04)
            MaterialIcon {
                id: smallIcon
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                name: "photo_size_select_small"
                size: 12
                color: Colors.withAlpha(header.scheme.onSurfaceVariant, 0.76)
            }
            Slider {
                id: slider
                objectName: "assetPickerSizeSlider"
                x: smallIcon.x + smallIcon.width
                width: largeIcon.x - x
                height: parent.height
                from: 0
                to: 1
                stepSize: 0.05
                snapMode: Slider.SnapAlways
                value: header.size
                padding: 8
                onMoved: header.sizePicked(value)
                background: Item {
                    x: slider.leftPadding
                    y: slider.topPadding + slider.availableHeight / 2 - 1
                    width: slider.availableWidth
                    height: 2
                    Rectangle {
                        anchors.fill: parent
                        radius: 1
                        color: Colors.withAlpha(header.scheme.onSurfaceVariant, 0.18)
                    }
                    Rectangle {
                        width: slider.visualPosition * parent.width
                        height: 2
                        radius: 1
                        color: Colors.withAlpha(header.scheme.primary, 0.72)
                    }
                }
                handle: Rectangle {
                    x: slider.leftPadding + slider.visualPosition * slider.availableWidth - 4
                    y: slider.topPadding + slider.availableHeight / 2 - 4
                    width: 8
                    height: 8
                    radius: 4
                    color: header.scheme.primary
                    Rectangle {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        radius: 8
                        visible: slider.pressed || slider.hovered
                        color: Colors.withAlpha(header.scheme.primary, 0.12)
                    }
                }
            }
            MaterialIcon {
                id: largeIcon
                x: parent.width - 4 - width
                anchors.verticalCenter: parent.verticalCenter
                name: "photo_size_select_large"
                size: 12
                color: Colors.withAlpha(header.scheme.onSurfaceVariant, 0.76)
            }
        }
        Item { width: 12; height: 1 }
        Repeater {
            model: [{ mode: Core.LayoutMode.Masonry, name: "masonry", icon: "dashboard", key: "assetPickerLayoutMasonry" },
                    { mode: Core.LayoutMode.Grid, name: "grid", icon: "grid_view", key: "assetPickerLayoutGrid" },
                    { mode: Core.LayoutMode.Justified, name: "justified", icon: "view_compact", key: "assetPickerLayoutJustified" },
                    { mode: Core.LayoutMode.List, name: "list", icon: "view_list", key: "assetPickerLayoutList" }]
            LayoutButton {
                required property var modelData
                objectName: "assetPickerLayout_" + modelData.name
                mode: modelData.mode
                icon: modelData.icon
                label: header.texts.text(modelData.key)
            }
        }
    }
}
