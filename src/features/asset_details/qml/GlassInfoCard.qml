pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// A framed card of label and value rows; a long value may carry a copy button.
Rectangle {
    id: card

    property var rows: []          // {label, value, copyable, copyTooltip (optional)}
    property color accent: Theme.colorScheme.primary
    property var copy: null        // called with the value of a copy button
    readonly property real labelWidth: DetailsLayout.infoLabelColumnWidth(card.width)
    readonly property var texts: Localization.current

    height: column.height + 16
    radius: 6
    color: Colors.withAlpha(Theme.colorScheme.onSurface, Theme.isDark ? 0.02 : 0.018)
    border.width: 0.7
    border.color: Colors.withAlpha(Qt.tint(Theme.colorScheme.outlineVariant, Colors.withAlpha(card.accent, 0.12)), 0.24)

    Column {
        id: column
        x: 10
        y: 8
        width: card.width - 20
        // By count: another asset's rows of the same number refill the views in place.
        Repeater {
            model: card.rows.length
            delegate: Row {
                id: row
                required property int index
                readonly property var modelData: card.rows[row.index] ?? ({label: "", value: "", copyable: false})
                objectName: "infoRow"
                width: column.width
                topPadding: 2
                bottomPadding: 2
                Text {
                    width: card.labelWidth
                    text: row.modelData.label
                    font.family: Typography.family
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.76)
                }
                TextEdit {
                    visible: !row.modelData.copyable
                    width: column.width - card.labelWidth
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    text: row.modelData.value
                    font.family: Typography.family
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.92)
                }
                Row {
                    visible: row.modelData.copyable
                    spacing: 4
                    QuontaTooltip {
                        message: row.modelData.value
                        width: column.width - card.labelWidth - 26
                        height: longValue.height
                        Text {
                            id: longValue
                            width: parent.width
                            text: row.modelData.value
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            wrapMode: Text.WrapAnywhere
                            lineHeight: 1.34
                            font.family: Typography.family
                            font.pixelSize: 11
                            font.weight: Font.Medium
                            color: Colors.withAlpha(Theme.colorScheme.onSurface, 0.86)
                        }
                    }
                    QuontaTooltip {
                        objectName: "infoCopy"
                        message: row.modelData.copyTooltip ? row.modelData.copyTooltip : card.texts.text("detailsInfoCopyPath")
                        width: 22
                        height: 22
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "content_copy"
                            size: 13
                            color: Colors.withAlpha(Theme.colorScheme.onSurfaceVariant, 0.58)
                        }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        TapHandler {
                            onTapped: if (card.copy) card.copy(row.modelData.value)
                        }
                    }
                }
            }
        }
    }
}
