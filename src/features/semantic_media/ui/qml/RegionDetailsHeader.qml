import QtQuick
import Quonta.Localization
import Quonta.SemanticMedia
import Quonta.Theme
import Quonta.Widgets

// Above a region asset's details while the regions tool runs: its source, whose button returns
// to the image's own details, and Edit shape.
Item {
    id: header
    objectName: "regionDetailsHeader"
    property SpatialSelectionInspectorState inspector: null
    readonly property var texts: Localization.current

    implicitHeight: Math.max(source.implicitHeight, 28) + 16

    Rectangle {
        id: source
        objectName: "regionHeaderSource"
        x: 12
        y: 8
        width: header.width - 24 - (edit.visible ? edit.width + 4 : 0)
        implicitHeight: sourceText.implicitHeight + 8
        height: implicitHeight
        radius: 6
        readonly property bool active: header.inspector !== null && header.inspector.headerSourceEnabled
        color: sourceArea.containsMouse && active ? Colors.withAlpha(Theme.colorScheme.primary, 0.08) : "transparent"
        opacity: active ? 1 : 0.5
        Text {
            id: sourceText
            x: 6
            y: 4
            width: parent.width - 12
            text: "Source: " + (header.inspector !== null && header.inspector.sourceLabel !== ""
                                ? header.inspector.sourceLabel : header.texts.text("regionInspectorSourceUnavailable"))
            font.family: Typography.family
            font.pixelSize: 12
            color: Theme.colorScheme.primary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        MouseArea {
            id: sourceArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: if (source.active) header.inspector.headerSource()
        }
    }
    Rectangle {
        id: edit
        objectName: "regionHeaderEdit"
        visible: header.inspector !== null && !header.inspector.hasDraft
        readonly property bool active: header.inspector !== null && !header.inspector.saving
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 8
        width: 28
        height: 28
        radius: 6
        opacity: active ? 1 : 0.5
        color: editArea.containsMouse && active ? Colors.withAlpha(Theme.colorScheme.onSurface, 0.08) : "transparent"
        MaterialIcon {
            anchors.centerIn: parent
            name: "edit"
            size: 16
            color: Theme.colorScheme.onSurfaceVariant
        }
        MouseArea {
            id: editArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: if (edit.active) header.inspector.headerEditShape()
        }
        QuontaTooltip {
            anchors.fill: parent
            message: header.texts.text("regionInspectorEditShape")
        }
    }
}
