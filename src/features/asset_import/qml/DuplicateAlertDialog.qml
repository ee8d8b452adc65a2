pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetImport

// Which version of a duplicated file to keep: the incoming one on the left, a library version
// on the right, the ranked candidates above them and the merge choice below. Everything it shows
// and answers comes from `question`; answered(map) on the primary button, answered(undefined)
// on the close button, Cancel Import or Escape. A click beside it does not close it.
Popup {
    id: dialog

    property DuplicateAlertState question: null
    readonly property var scheme: Theme.colorScheme
    readonly property color onSurface: scheme.onSurface
    readonly property color mutedText: Qt.rgba(onSurface.r, onSurface.g, onSurface.b, 0.58)
    readonly property color secondaryText: Qt.rgba(scheme.onSurfaceVariant.r, scheme.onSurfaceVariant.g, scheme.onSurfaceVariant.b, 0.86)
    readonly property color glassBorder: Qt.rgba(scheme.outlineVariant.r, scheme.outlineVariant.g, scheme.outlineVariant.b, 0.45)
    function glassFill(a) {
        const c = dialog.scheme.surfaceContainerHighest
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    signal answered(var result)
    property bool settled: false

    function finish(result) {
        if (settled)
            return
        settled = true
        close()
        answered(result)
    }

    // The texts follow the window's language while the question is open.
    readonly property string localeName: Localization.localeName
    onLocaleNameChanged: if (question) question.refreshTexts()

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    padding: 0
    width: parent ? Math.max(760, Math.min(1080, parent.width - 48)) : 760
    height: parent ? Math.max(620, Math.min(840, parent.height - 48)) : 620
    Overlay.modal: ModalBarrier { color: Colors.shade(0x42 / 255) }
    background: Item {}
    onClosed: finish(undefined)
    onOpened: settled = false

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 6
        showAmbientGlow: true
        borderRadius: 24

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 28
            spacing: 0

            // Title, subtitle and the close button.
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        objectName: "duplicateTitle"
                        Layout.fillWidth: true
                        text: dialog.question ? dialog.question.title : ""
                        font.family: Typography.family
                        font.pixelSize: Typography.headlineSmall
                        font.weight: 700
                        color: dialog.onSurface
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: dialog.question ? dialog.question.subtitle : ""
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        color: dialog.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
                QuontaHoverable {
                    objectName: "duplicateClose"
                    Layout.alignment: Qt.AlignTop
                    borderRadius: 16
                    hoverScale: 1.15
                    tapAction: () => dialog.finish(undefined)
                    Item {
                        width: 28
                        height: 28
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "close"
                            size: 20
                            color: dialog.mutedText
                        }
                    }
                }
            }
            Item { Layout.preferredHeight: 32 }

            // The ranked candidates.
            ListView {
                id: strip
                objectName: "duplicateCandidateStrip"
                Layout.fillWidth: true
                Layout.preferredHeight: 86
                visible: dialog.question !== null && dialog.question.showsCandidates
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                model: dialog.question ? dialog.question.candidateRows : null
                delegate: QuontaHoverable {
                    id: candidate
                    required property int index
                    required property string number
                    required property string confidence
                    required property string name
                    required property string signalsCount
                    required property list<string> signalLabels
                    required property bool selected
                    objectName: "duplicateCandidate" + index
                    borderRadius: 14
                    hoverScale: 1.01
                    isSelected: selected
                    hoverColor: dialog.glassFill(0.40)
                    selectedColor: dialog.glassFill(0.52)
                    border: ({ width: 1, color: dialog.glassBorder })
                    selectedBorder: ({ width: 1, color: dialog.scheme.primary })
                    tapAction: () => dialog.question.selectCandidate(candidate.index)

                    Item {
                    width: 210
                    height: 86
                    Column {
                        x: 10
                        y: 10
                        width: 190
                        spacing: 0
                        Item {
                            width: parent.width
                            height: confidence.implicitHeight
                            Text {
                                text: candidate.number
                                font.family: Typography.family
                                font.pixelSize: Typography.caption
                                font.weight: 700
                                color: dialog.mutedText
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                id: confidence
                                anchors.right: parent.right
                                text: candidate.confidence
                                font.family: Typography.family
                                font.pixelSize: Typography.small
                                font.weight: 700
                                color: dialog.scheme.primary
                            }
                        }
                        Item { width: 1; height: 6 }
                        Text {
                            width: parent.width
                            text: candidate.name
                            font.family: Typography.family
                            font.pixelSize: Typography.small
                            font.weight: 600
                            color: dialog.onSurface
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Item { width: 1; height: candidate.selected ? 2 : 6 }
                        Text {
                            text: candidate.signalsCount
                            font.family: Typography.family
                            font.pixelSize: 10
                            font.weight: 600
                            color: dialog.secondaryText
                        }
                        Item { width: 1; height: 2; visible: candidate.selected }
                        ListView {
                            visible: candidate.selected
                            width: parent.width
                            height: visible ? 18 : 0
                            orientation: ListView.Horizontal
                            spacing: 4
                            clip: true
                            model: candidate.signalLabels
                            delegate: Rectangle {
                                id: chip
                                required property string modelData
                                height: 16
                                width: chipText.implicitWidth + 12
                                radius: 99
                                color: dialog.glassFill(0.34)
                                border.width: 1
                                border.color: dialog.glassBorder
                                Text {
                                    id: chipText
                                    anchors.centerIn: parent
                                    text: chip.modelData
                                    font.family: Typography.family
                                    font.pixelSize: 10
                                    color: dialog.secondaryText
                                }
                            }
                        }
                    }
                    }
                }
            }
            Item { Layout.preferredHeight: 12; visible: strip.visible }

            // The two versions side by side.
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 48
                DuplicateComparisonCard {
                    objectName: "duplicateLeftCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    question: dialog.question
                    which: "left"
                    card: dialog.question.leftCard
                    onTapped: dialog.question.toggleImported()
                }
                DuplicateComparisonCard {
                    objectName: "duplicateRightCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    question: dialog.question
                    which: "right"
                    card: dialog.question.rightCard
                    onTapped: dialog.question.toggleExisting()
                }
            }
            Item { Layout.preferredHeight: 24 }

            // The merge choice and the answers.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: footer.implicitHeight + 28
                radius: 16
                color: dialog.glassFill(0.20)
                border.width: 1
                border.color: dialog.glassBorder

                RowLayout {
                    id: footer
                    anchors.fill: parent
                    anchors.leftMargin: 18
                    anchors.rightMargin: 18
                    anchors.topMargin: 14
                    anchors.bottomMargin: 14
                    spacing: 0

                    Item {
                        id: merge
                        objectName: "duplicateMerge"
                        readonly property bool enabledOption: dialog.question !== null && dialog.question.mergeEnabled
                        Layout.fillWidth: true
                        implicitHeight: mergeRow.implicitHeight
                        opacity: enabledOption ? 1 : 0.45
                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: mergeArea.containsMouse && merge.enabledOption ? dialog.glassFill(0.25) : "transparent"
                        }
                        MouseArea {
                            id: mergeArea
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: merge.enabledOption
                            onClicked: dialog.question.toggleMerge()
                        }
                        RowLayout {
                            id: mergeRow
                            anchors.left: parent.left
                            anchors.right: parent.right
                            spacing: 4
                            QuontaCheckBox {
                                objectName: "duplicateMergeBox"
                                enabled: merge.enabledOption
                                checked: merge.enabledOption && dialog.question.mergeTags
                                onToggled: dialog.question.setMergeTags(checked)
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    Layout.fillWidth: true
                                    text: Localization.current.text("duplicateMergeTitle")
                                    font.family: Typography.family
                                    font.pixelSize: Typography.body
                                    font.weight: 700
                                    color: dialog.onSurface
                                    elide: Text.ElideRight
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: Localization.current.text("duplicateMergeDescription")
                                    font.family: Typography.family
                                    font.pixelSize: Typography.small
                                    color: dialog.mutedText
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                    Item { Layout.preferredWidth: 20 }
                    QuontaButton {
                        objectName: "duplicateCancel"
                        variant: QuontaButton.Variant.Text
                        label: Localization.current.text("duplicateCancelImport")
                        action: () => dialog.finish(undefined)
                    }
                    Item { Layout.preferredWidth: 12 }
                    QuontaButton {
                        objectName: "duplicatePrimary"
                        implicitHeight: 42
                        label: dialog.question ? dialog.question.primaryLabel : ""
                        action: () => dialog.finish(dialog.question.result())
                    }
                }
            }
        }
    }
}
