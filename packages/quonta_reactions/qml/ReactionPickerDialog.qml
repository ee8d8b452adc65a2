pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Reactions
import QtQuick.Controls
import QtQuick.Layouts

// The emoji picker: search, category chips, the recent row and the catalog grid. Every choice
// is reported through `selected` (an emoji, a skin-tone form, or null from Clear) and then
// `closeRequested`; the close button only asks to close.
FocusScope {
    id: root

    property var recent: []
    property var labels: Reactions.labels({})
    property var selectedValues: []
    property var partialValues: []

    // The host's colour scheme; the defaults suit a dark window.
    // Qt 6.4 describes Qt.application to qmllint without the font QtQuick gives it at run time.
    property string fontFamily: Qt.application.font.family // qmllint disable type
    property color primaryColor: "#38BDF8"
    property color surfaceColor: "#242832"
    property color contentColor: "#FFFFFF"
    property color mutedContentColor: "#B0B3B8"
    property color outlineColor: "#1AFFFFFF"

    signal selected(var value)
    signal closeRequested()

    function choose(value) {
        root.selected(Reactions.select(value))
        root.closeRequested()
    }

    implicitWidth: 500
    implicitHeight: 620

    ReactionPickerState {
        id: pickerState
        recent: root.recent
        selectedValues: root.selectedValues
        partialValues: root.partialValues
    }

    component EmojiGrid: ReactionEmojiGrid {
        skinToneLabel: root.labels.skinTone
        fontFamily: root.fontFamily
        primaryColor: root.primaryColor
        surfaceColor: root.surfaceColor
        contentColor: root.contentColor
        onSelected: character => root.choose(character)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 14
        anchors.bottomMargin: 18
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: root.labels.title
                elide: Text.ElideRight
                font.family: root.fontFamily
                font.pixelSize: 22
                font.weight: 700
                color: root.contentColor
            }
            Button {
                id: clearButton
                objectName: "clearButton"
                flat: true
                text: root.labels.clear
                font.family: root.fontFamily
                font.pixelSize: 14
                font.weight: 500
                onClicked: root.choose(null)
                contentItem: Text {
                    text: clearButton.text
                    font: clearButton.font
                    color: root.primaryColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitHeight: 40
                    radius: 20
                    color: Qt.rgba(root.primaryColor.r, root.primaryColor.g, root.primaryColor.b,
                                   clearButton.pressed ? 0.12 : clearButton.hovered ? 0.08 : 0)
                }
            }
            ToolButton {
                id: closeButton
                objectName: "closeButton"
                implicitWidth: 40
                implicitHeight: 40
                onClicked: root.closeRequested()
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: Qt.uiLanguage.startsWith("fr") ? "Fermer" : "Close"
                contentItem: Item {
                    PickerIcon {
                        anchors.centerIn: parent
                        name: "close"
                        size: 24
                        color: root.mutedContentColor
                    }
                }
                background: Rectangle {
                    radius: width / 2
                    color: Qt.rgba(root.contentColor.r, root.contentColor.g, root.contentColor.b,
                                   closeButton.pressed ? 0.12 : closeButton.hovered ? 0.08 : 0)
                }
            }
        }

        Item { Layout.preferredHeight: 6 }

        TextField {
            id: searchField
            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: root.labels.searchHint
            text: pickerState.text
            onTextEdited: pickerState.setQuery(text)
            font.family: root.fontFamily
            font.pixelSize: 15
            color: root.contentColor
            placeholderTextColor: root.mutedContentColor
            leftPadding: 46
            rightPadding: pickerState.query.length > 0 ? 46 : 14
            topPadding: 14
            bottomPadding: 14
            background: Rectangle {
                radius: 12
                color: Qt.rgba(root.contentColor.r, root.contentColor.g, root.contentColor.b, 0.05)
                border.width: searchField.activeFocus ? 1.5 : 1
                border.color: searchField.activeFocus ? root.primaryColor : root.outlineColor
            }
            PickerIcon {
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 21
                color: root.mutedContentColor
            }
            ToolButton {
                id: clearSearchButton
                visible: pickerState.query.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 40
                implicitHeight: 40
                onClicked: pickerState.clearSearch()
                contentItem: Item {
                    PickerIcon {
                        anchors.centerIn: parent
                        name: "close"
                        size: 20
                        color: root.mutedContentColor
                    }
                }
                background: Rectangle {
                    radius: width / 2
                    color: Qt.rgba(root.contentColor.r, root.contentColor.g, root.contentColor.b,
                                   clearSearchButton.hovered ? 0.08 : 0)
                }
            }
        }

        Item { Layout.preferredHeight: 10 }

        ListView {
            id: chips
            objectName: "categoryChips"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            orientation: ListView.Horizontal
            spacing: 6
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            // -1 is the recent chip, then one chip per category.
            model: [-1, ...Reactions.categoryKeys]
            delegate: ReactionCategoryChip {
                required property int modelData
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                label: modelData < 0 ? root.labels.recent : root.labels.category(modelData)
                selected: modelData < 0 ? (pickerState.category < 0 && pickerState.query.length === 0)
                                        : pickerState.category === modelData
                fontFamily: root.fontFamily
                outlineColor: root.outlineColor
                selectedColor: root.primaryColor
                textColor: root.contentColor
                onTapped: pickerState.setCategory(modelData)
            }
        }

        Text {
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            visible: pickerState.showRecent
            text: root.labels.recent
            font.family: root.fontFamily
            font.pixelSize: 13
            font.weight: 600
            color: root.mutedContentColor
        }
        EmojiGrid {
            objectName: "recentGrid"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: pickerState.showRecent
            model: pickerState.recentEntries
        }

        Item { Layout.preferredHeight: 8 }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmojiGrid {
                objectName: "resultsGrid"
                anchors.fill: parent
                visible: pickerState.results.count > 0
                model: pickerState.results
            }
            Text {
                anchors.centerIn: parent
                visible: pickerState.results.count === 0
                text: root.labels.noResults
                font.family: root.fontFamily
                font.pixelSize: 14
                color: root.mutedContentColor
            }
        }
    }

    Component.onCompleted: {
        if (Window.window && Window.window.width >= 600)
            searchField.forceActiveFocus()
    }
}
