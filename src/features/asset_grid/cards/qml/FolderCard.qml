import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Icons
import Quonta.AssetGrid

// One sub-folder's card above the grid: the picture of its latest asset or a large folder
// icon in its colour, its icon and name, and how many folders and items it holds. A click
// selects it, a double click opens it, a secondary click selects it and asks for its menu.
// Opening, the menu and drops on it come with folder navigation and the menus: the signals
// are their seams.
Item {
    id: card

    property string folderId
    property string name
    property color folderColor: "transparent" // transparent: the theme's primary
    property string iconId
    property string customIconPath
    property bool isPinned: false
    property bool hasSubfolders: false
    property string countsText
    property string picture
    property bool isSelected: false
    // The view's item registry (registerItem / unregisterItem); null: nothing registers.
    property var registry: null

    signal selectRequested(string folderId)
    signal openRequested(string folderId)
    signal menuRequested(string folderId, real globalX, real globalY, bool hasSubfolders, bool isPinned)

    readonly property var scheme: Theme.colorScheme
    readonly property bool dark: Theme.isDark
    readonly property bool hovered: hover.hovered
    readonly property color tint: folderColor.a > 0 ? folderColor : scheme.primary
    readonly property int duration: QuontaMotion.durationOf(200)
    property string registeredId: ""

    function register() {
        if (!registry || registeredId === folderId)
            return
        if (registeredId !== "")
            registry.unregisterItem(registeredId, face)
        registeredId = folderId
        registry.registerItem(folderId, face)
    }
    Timer {
        id: afterFrame
        interval: 0
        onTriggered: card.register()
    }
    Component.onCompleted: afterFrame.start()
    Component.onDestruction: if (registry && registeredId !== "") registry.unregisterItem(registeredId, face)

    Item {
        id: face
        objectName: "folderCardFace"
        width: card.width
        height: card.height
        y: card.hovered ? -2 : 0
        Behavior on y { NumberAnimation { duration: card.duration; easing.type: Easing.OutCubic } }

        CardGlow {
            objectName: "folderCardShadow"
            visible: card.hovered || card.isSelected
            radius: 16
            blur: card.isSelected ? 16 : 12
            color: card.isSelected ? Colors.withAlpha(card.scheme.primary, 0.25)
                                   : (card.dark ? Colors.shade(0.2) : Colors.shade(0.05))
            x: -margin
            y: -margin + (card.isSelected ? 6 : 4)
            width: face.width + 2 * margin
            height: face.height + 2 * margin
        }

        Rectangle {
            id: background
            anchors.fill: parent
            radius: 16
            color: card.hovered || card.isSelected ? (card.dark ? Colors.light(0.08) : Colors.shade(0.06))
                                                   : (card.dark ? Colors.light(0.03) : Colors.shade(0.01))
            border.width: card.isSelected ? 2 : 1
            border.color: card.isSelected ? card.scheme.primary
                                          : (card.dark ? Colors.light(card.hovered ? 0.15 : 0.05)
                                                       : Colors.shade(card.hovered ? 0.15 : 0.05))
            Behavior on color { ColorAnimation { duration: card.duration; easing.type: Easing.OutCubic } }
        }

        Column {
            anchors.fill: parent
            anchors.margins: 1

            // The picture area: all the height the texts leave.
            Item {
                id: pictureArea
                width: parent.width
                height: parent.height - texts.height
                clip: true

                Rectangle {
                    anchors.fill: parent
                    anchors.bottomMargin: -16 // square bottom corners
                    radius: 15
                    visible: picture.visible
                    color: Colors.withAlpha(card.scheme.surfaceContainerHighest, 0.3)
                }
                Image {
                    id: picture
                    objectName: "folderCardPicture"
                    anchors.fill: parent
                    visible: card.picture !== "" && status !== Image.Error
                    source: card.picture
                    sourceSize.width: width
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                }
                // The folder icon in its colour, also when the picture fails.
                Rectangle {
                    objectName: "folderCardIcon"
                    anchors.fill: parent
                    anchors.bottomMargin: -16
                    radius: 15
                    visible: !picture.visible
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Colors.withAlpha(card.tint, card.hovered ? 0.25 : 0.15) }
                        GradientStop { position: 1; color: Colors.withAlpha(card.tint, card.hovered ? 0.15 : 0.05) }
                    }
                    MaterialIcon {
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: -8
                        name: "folder"
                        size: 48
                        color: Colors.withAlpha(card.tint, card.hovered ? 1 : 0.8)
                    }
                }
            }

            Column {
                id: texts
                width: parent.width
                topPadding: 12
                bottomPadding: 12
                spacing: 4

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 5
                    Rectangle {
                        width: 20
                        height: 20
                        radius: 6
                        color: Colors.withAlpha(card.tint, 0.14)
                        border.width: 1
                        border.color: Colors.withAlpha(card.tint, 0.24)
                        QuontaIcon {
                            anchors.centerIn: parent
                            iconId: card.iconId
                            customPath: card.customIconPath
                            color: card.tint
                            size: 13
                        }
                    }
                    Text {
                        objectName: "folderCardName"
                        width: Math.min(implicitWidth, texts.width - 24 - 25)
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.name
                        color: card.scheme.onSurface
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                Text {
                    objectName: "folderCardCounts"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: card.countsText
                    color: Colors.withAlpha(card.scheme.onSurfaceVariant, 0.6)
                    font.pixelSize: 11
                }
            }
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: card.selectRequested(card.folderId)
        onDoubleTapped: card.openRequested(card.folderId)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint, button) => {
            card.selectRequested(card.folderId)
            const global = card.mapToGlobal(eventPoint.position.x, eventPoint.position.y)
            card.menuRequested(card.folderId, global.x, global.y, card.hasSubfolders, card.isPinned)
        }
    }
}
