pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterControl

// The sort choice: a 200 px glass frame 100 px below the window's top and 200 px from its right
// edge, over a barrier that closes it on a click outside. The standard fields, the custom
// properties of the open tag group (when it has some) and the two directions; a choice goes to
// the center control state and closes the popup.
Popup {
    id: popup

    property CenterControl control: null
    property SortOptionListModel standardOptions: null
    property SortOptionListModel customOptions: null
    property bool sortAscending: false
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface
    readonly property color accent: Theme.colorScheme.primary

    parent: Overlay.overlay
    modal: true
    // Undimmed: the barrier is clear, but it still holds every click and key of the window.
    dim: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    x: parent ? parent.width - 200 - width : 0
    y: 100
    width: 200
    padding: 0

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: QuontaMotion.durationOf(150) } }
    Overlay.modal: ModalBarrier { color: "transparent" }

    background: Item {}

    function chooseOption(custom: bool, standardField: int, customId: string, customName: string) {
        if (control) {
            if (custom)
                control.setCustomSortField(customId, customName)
            else
                control.setStandardSortField(standardField)
        }
        close()
    }

    function chooseDirection(ascending: bool) {
        if (control)
            control.setSortOrder(ascending)
        close()
    }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: Colors.withAlpha(popup.ink, 0.1)
    }

    component OptionRow: Rectangle {
        id: row
        required property string label
        required property bool custom
        required property int standardField
        required property string customId
        required property string customName
        required property bool selected
        objectName: "sortOption_" + label
        width: parent ? parent.width : 0
        height: 32
        radius: 8
        color: selected ? Colors.withAlpha(popup.accent, 0.14)
             : (rowHover.hovered ? Colors.withAlpha(popup.ink, 0.06) : "transparent")
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.right: check.left
            anchors.verticalCenter: parent.verticalCenter
            text: row.label
            elide: Text.ElideRight
            font.family: Typography.family
            font.pixelSize: Typography.body
            font.weight: row.selected ? Font.DemiBold : Font.Normal
            color: row.selected ? popup.accent : popup.ink
        }
        MaterialIcon {
            id: check
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: row.selected
            name: "check"
            size: 16
            color: popup.accent
        }
        HoverHandler { id: rowHover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: popup.chooseOption(row.custom, row.standardField, row.customId, row.customName) }
    }

    component DirectionOption: Rectangle {
        id: option
        property string label
        property bool ascending
        readonly property bool chosen: option.ascending === popup.sortAscending
        height: 30
        radius: 8
        color: hoverDirection.hovered ? Colors.withAlpha(popup.ink, 0.06) : "transparent"
        border.width: chosen ? 1.2 : 1
        border.color: chosen ? popup.accent : Colors.withAlpha(popup.ink, 0.14)
        Text {
            anchors.centerIn: parent
            text: option.label
            font.family: Typography.family
            font.pixelSize: Typography.small
            font.weight: option.chosen ? Font.Bold : Font.Normal
            color: option.chosen ? popup.accent : popup.ink
        }
        HoverHandler { id: hoverDirection; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: popup.chooseDirection(option.ascending) }
    }

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        Accessible.role: Accessible.Dialog
        Accessible.name: popup.texts.text("centerSortBy")
        implicitWidth: 200
        implicitHeight: content.implicitHeight + 16
        borderRadius: 12
        blurSigma: 6
        showAmbientGlow: true

        Column {
            id: content
            x: 8
            y: 8
            width: 184
            spacing: 4

            Text {
                objectName: "sortPopupTitle"
                leftPadding: 10
                topPadding: 4
                bottomPadding: 2
                text: popup.texts.text("centerSortBy")
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: Font.DemiBold
                color: popup.ink
            }
            Divider {}
            Repeater {
                model: popup.standardOptions
                delegate: OptionRow {}
            }
            Divider { visible: customRepeater.count > 0 }
            Text {
                objectName: "sortPopupCustomHeader"
                visible: customRepeater.count > 0
                leftPadding: 10
                topPadding: 2
                text: popup.texts.text("centerSortCustomProperties")
                font.family: Typography.family
                font.pixelSize: Typography.caption
                font.weight: Font.DemiBold
                color: Colors.withAlpha(popup.ink, 0.6)
            }
            Repeater {
                id: customRepeater
                model: popup.customOptions
                delegate: OptionRow {}
            }
            Divider {}
            Row {
                width: parent.width
                spacing: 6
                DirectionOption {
                    objectName: "sortAscending"
                    width: (parent.width - 6) / 2
                    label: popup.texts.text("centerSortAscending")
                    ascending: true
                }
                DirectionOption {
                    objectName: "sortDescending"
                    width: (parent.width - 6) / 2
                    label: popup.texts.text("centerSortDescending")
                    ascending: false
                }
            }
        }
    }
}
