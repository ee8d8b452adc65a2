pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterFilter

// The customise panel: a search by label over the pinned kinds (dragged into order by their
// handles, none while a search is entered) and, under "AVAILABLE FILTERS", every other kind, a
// click pinning it. Every change is stored at once; the panel stays open.
Item {
    id: menu

    property CenterFilterBarState barState: null
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface

    width: 320
    height: barState && barState.pinsLoaded ? 530 : 200

    Component.onCompleted: if (barState) barState.pinSearch = ""

    QuontaBusyIndicator {
        anchors.centerIn: parent
        visible: !menu.barState || !menu.barState.pinsLoaded
        width: 24
        height: 24
    }

    GlassModalContainer {
        anchors.fill: parent
        visible: menu.barState !== null && menu.barState.pinsLoaded
        borderRadius: 12

        Column {
            id: column
            width: parent.width

            Item {
                width: parent.width
                height: 60
                Rectangle {
                    x: 16
                    y: 12
                    width: parent.width - 32
                    height: 36
                    radius: 8
                    color: Colors.withAlpha(menu.ink, 0.05)
                    MaterialIcon {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        size: 16
                        color: Colors.withAlpha(menu.ink, 0.6)
                    }
                    TextField {
                        id: search
                        objectName: "pinSearch"
                        x: 32
                        width: parent.width - 40
                        anchors.verticalCenter: parent.verticalCenter
                        placeholderText: menu.texts.text("filterPinningSearchHint")
                        font.family: Typography.family
                        font.pixelSize: 13
                        color: menu.ink
                        placeholderTextColor: Colors.withAlpha(menu.ink, 0.45)
                        background: Item {}
                        onTextChanged: if (menu.barState) menu.barState.pinSearch = text
                    }
                }
            }
            Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(menu.ink, 0.08) }

            Flickable {
                id: pinnedScroll
                width: parent.width
                visible: pinned.items.length > 0
                height: Math.min(300, pinned.implicitHeight)
                contentHeight: pinned.implicitHeight
                clip: true
                interactive: contentHeight > height
                QuontaReorderableList {
                    id: pinned
                    objectName: "pinnedList"
                    x: 12
                    width: pinnedScroll.width - 24
                    rowHeight: 40
                    items: menu.barState ? menu.barState.pinnedItems : []
                    dragEnabled: search.text === ""
                    onReorder: (from, to) => menu.barState.reorderPins(from, to)
                    trailingIcon: "push_pin"
                    trailingColor: Colors.pinBlue
                    onTrailingTapped: id => menu.barState.togglePin(id)
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                visible: pinned.items.length > 0 && available.count > 0
                color: Colors.withAlpha(menu.ink, 0.08)
            }
            Text {
                visible: available.count > 0
                leftPadding: 16
                topPadding: 12
                bottomPadding: 8
                text: menu.texts.text("filterPinningAvailable")
                font.family: Typography.family
                font.pixelSize: 10
                font.weight: 600
                font.letterSpacing: 0.8
                color: Colors.withAlpha(menu.ink, 0.55)
            }
            ListView {
                id: available
                objectName: "availableList"
                width: parent.width
                height: Math.max(0, 530 - y)
                visible: count > 0
                clip: true
                model: menu.barState ? menu.barState.availableRows : null
                delegate: HoverBox {
                    id: availableRow
                    required property string kindId
                    required property string label
                    required property string icon
                    objectName: "pin_" + kindId
                    width: ListView.view.width
                    height: 40
                    tapAction: () => menu.barState.togglePin(availableRow.kindId)
                    MaterialIcon {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: availableRow.icon
                        size: 16
                        color: Colors.withAlpha(menu.ink, 0.7)
                    }
                    Text {
                        x: 40
                        width: parent.width - 40 - 60
                        anchors.verticalCenter: parent.verticalCenter
                        text: availableRow.label
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: 13
                        color: menu.ink
                    }
                    MaterialIcon {
                        anchors.right: parent.right
                        anchors.rightMargin: 30
                        anchors.verticalCenter: parent.verticalCenter
                        name: "push_pin"
                        outlined: true
                        size: 16
                        opacity: 0.5
                        color: menu.ink
                    }
                }
            }
        }
    }
}
