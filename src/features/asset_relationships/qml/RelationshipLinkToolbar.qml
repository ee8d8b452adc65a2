pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetRelationships

// The picker's title row: the section title, the direction swap (not for references), the
// import of files from disk and the close button; under 740 wide the actions go below the title.
Item {
    id: toolbar

    property RelationshipPickerState state: null
    readonly property bool wide: width >= 740
    readonly property bool saving: state !== null && state.saving
    signal closeRequested()

    implicitHeight: (wide ? Math.max(title.implicitHeight, actions.implicitHeight) : title.implicitHeight + 8 + actions.implicitHeight) + 32
    height: implicitHeight

    Text {
        id: title
        objectName: "relationshipPickerTitle"
        x: 20
        y: 16
        width: toolbar.width - 40 - closeButton.width - (toolbar.wide ? actions.width + 12 : 0)
        text: toolbar.state !== null ? toolbar.state.title : ""
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        color: Theme.current.primaryTextColor
        font.family: Typography.family
        font.pixelSize: Typography.title
        font.weight: Font.DemiBold
    }
    Row {
        id: actions
        x: toolbar.wide ? title.x + title.width + 12 : toolbar.width - 20 - width
        y: toolbar.wide ? 16 : title.y + title.implicitHeight + 8
        spacing: 8
        layoutDirection: Qt.RightToLeft
        QuontaButton {
            objectName: "relationshipImportFiles"
            variant: QuontaButton.Variant.Text
            label: toolbar.state !== null ? toolbar.state.importLabel : ""
            enabled: toolbar.state !== null && !toolbar.saving
            opacity: enabled ? 1 : 0.4
            action: enabled ? () => toolbar.state.importFiles() : null
        }
        QuontaButton {
            objectName: "relationshipSwapDirection"
            visible: toolbar.state !== null && toolbar.state.showSwap
            variant: QuontaButton.Variant.Text
            icon: "swap_horiz"
            label: toolbar.state !== null ? toolbar.state.changeDirectionLabel : ""
            enabled: toolbar.state !== null && toolbar.state.canChangeIntent
            opacity: enabled ? 1 : 0.4
            action: enabled ? () => toolbar.state.swapDirection() : null
        }
    }
    QuontaTooltip {
        id: closeButton
        x: toolbar.width - 20 - width
        y: 12
        width: 32
        height: 32
        message: toolbar.state !== null ? toolbar.state.closeTooltip : ""
        QuontaHoverable {
            objectName: "relationshipPickerClose"
            implicitWidth: 32
            implicitHeight: 32
            enabled: !toolbar.saving
            opacity: enabled ? 1 : 0.4
            tapAction: enabled ? () => toolbar.closeRequested() : null
            MaterialIcon {
                anchors.centerIn: parent
                name: "close"
                size: 20
                color: Theme.current.secondaryTextColor
            }
        }
    }
}
