pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Quonta.Theme
import Quonta.Widgets

// A compact one-of-several choice: joined segments, exactly one selected and none deselectable,
// no check mark. Left-aligned, as wide as its segments need up to the smaller of the available
// width and `maxWidth`; every segment is as wide as the widest one.
Item {
    id: root

    // Each segment: { value, label, icon } (icon: a Material icon name, may be empty).
    property var segments: []
    // The selection as a list holding the one selected value.
    property var selected: []
    property real maxWidth: 440
    property real availableWidth: parent ? parent.width : maxWidth

    // Called with the newly selected value in a list, also for the segment already selected.
    signal selectionChanged(var selection)

    readonly property var scheme: Theme.colorScheme
    readonly property real limit: Math.min(availableWidth > 0 ? availableWidth : maxWidth, maxWidth)
    // Each segment's natural width by index; every segment takes the widest.
    property list<real> naturalWidths: []
    readonly property real widestSegment: naturalWidths.length > 0 ? Math.max(...naturalWidths) : 0
    readonly property real segmentWidth: segments.length > 0
        ? Math.min(widestSegment, limit / segments.length) : 0
    readonly property color outlineColor: scheme.outlineVariant.a > 0 ? scheme.outlineVariant : scheme.onBackground
    readonly property color restingColor: scheme.surfaceContainerHighest.a > 0 ? scheme.surfaceContainerHighest : scheme.surface
    readonly property color idleForeground: scheme.onSurfaceVariant.a > 0 ? scheme.onSurfaceVariant : scheme.onSurface

    function isSelected(value) {
        return [...root.selected].indexOf(value) >= 0
    }
    function noteWidth(index: int, width: real) {
        const known = naturalWidths
        naturalWidths = Array.from({ length: segments.length },
                                   (_, i) => i === index ? width : (i < known.length ? known[i] : 0))
    }

    implicitWidth: segmentWidth * segments.length
    implicitHeight: 36

    component Segment: Item {
        id: segment
        required property var modelData
        required property int index
        readonly property bool first: index === 0
        readonly property bool last: index === root.segments.length - 1
        readonly property bool selected: root.isSelected(modelData.value)
        readonly property bool hasIcon: (modelData.icon ?? "").length > 0
        readonly property real naturalWidth: 14 + (hasIcon ? 18 + 8 : 0) + label.implicitWidth + 14
        readonly property color foreground: selected ? root.scheme.primary : root.idleForeground
        readonly property real r: 8

        objectName: "segment_" + index
        x: index * root.segmentWidth
        width: root.segmentWidth
        height: root.height
        z: selected ? 1 : 0
        onNaturalWidthChanged: root.noteWidth(index, naturalWidth)
        Component.onCompleted: root.noteWidth(index, naturalWidth)

        Accessible.role: Accessible.RadioButton
        Accessible.name: modelData.label
        Accessible.checkable: true
        Accessible.checked: selected
        Accessible.onPressAction: root.selectionChanged([segment.modelData.value])

        Shape {
            anchors.fill: parent
            antialiasing: true
            ShapePath {
                strokeWidth: 1
                strokeColor: segment.selected ? Colors.withAlpha(root.scheme.primary, 0.52) : root.outlineColor
                fillColor: segment.selected ? Colors.withAlpha(root.scheme.primary, 0.15)
                         : Colors.withAlpha(root.restingColor, hover.hovered ? 0.72 : 0.42)
                readonly property real left: segment.first ? segment.r : 0
                readonly property real right: segment.last ? segment.r : 0
                startX: 0.5 + left; startY: 0.5
                PathLine { x: segment.width - 0.5 - (segment.last ? segment.r : 0); y: 0.5 }
                PathArc { x: segment.width - 0.5; y: 0.5 + (segment.last ? segment.r : 0)
                          radiusX: segment.last ? segment.r : 0; radiusY: radiusX }
                PathLine { x: segment.width - 0.5; y: segment.height - 0.5 - (segment.last ? segment.r : 0) }
                PathArc { x: segment.width - 0.5 - (segment.last ? segment.r : 0); y: segment.height - 0.5
                          radiusX: segment.last ? segment.r : 0; radiusY: radiusX }
                PathLine { x: 0.5 + (segment.first ? segment.r : 0); y: segment.height - 0.5 }
                PathArc { x: 0.5; y: segment.height - 0.5 - (segment.first ? segment.r : 0)
                          radiusX: segment.first ? segment.r : 0; radiusY: radiusX }
                PathLine { x: 0.5; y: 0.5 + (segment.first ? segment.r : 0) }
                PathArc { x: 0.5 + (segment.first ? segment.r : 0); y: 0.5
                          radiusX: segment.first ? segment.r : 0; radiusY: radiusX }
            }
        }
        Row {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, segment.width - 28)
            spacing: segment.hasIcon ? 8 : 0
            MaterialIcon {
                visible: segment.hasIcon
                anchors.verticalCenter: parent.verticalCenter
                name: segment.modelData.icon ?? ""
                size: 18
                color: segment.foreground
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, segment.width - 28 - (segment.hasIcon ? 26 : 0))
                text: segment.modelData.label
                elide: Text.ElideRight
                font.family: Typography.family
                font.pixelSize: Typography.bodyLarge
                font.weight: 500
                color: segment.foreground
            }
        }
        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: root.selectionChanged([segment.modelData.value]) }
    }

    Repeater {
        model: root.segments
        delegate: Segment {}
    }
}
