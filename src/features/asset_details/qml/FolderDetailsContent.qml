pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Core
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.AssetDetails

// One folder's details: header with the pin, the status pills, the description, the
// properties and the lock; a protected folder not unlocked shows only the locked view.
Flickable {
    id: content

    property AppScope scope: null
    property DialogHost dialogs: null
    property string folderId
    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property alias folderState: folder

    contentWidth: width
    contentHeight: column.implicitHeight + 48 + 48
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    FolderDetailsState {
        id: folder
        scope: content.scope
        dialogs: content.dialogs
        folderId: content.folderId
        // The text typed for the folder shown before goes to that folder.
        property string shownId
        onFolderIdChanged: {
            if (shownId === folder.folderId)
                return
            if (shownId !== "")
                folder.commitDescription(shownId, description.text)
            shownId = folder.folderId
            description.text = folder.description
        }
        onFolderChanged: if (!description.activeFocus && folder.folderId === shownId) description.text = folder.description
        onDescriptionFailed: (failedId, typed) => { if (failedId === folder.folderId) description.text = typed }
        Component.onCompleted: { shownId = folder.folderId; description.text = folder.description }
    }

    readonly property color folderColor: folder.color !== undefined && folder.color !== null
        ? Qt.rgba(((folder.color >> 16) & 255) / 255, ((folder.color >> 8) & 255) / 255, (folder.color & 255) / 255, 1)
        : scheme.primary
    readonly property color levelColor: folder.securityLevel === "fast_header" ? Colors.amber
                                      : folder.securityLevel === "full_encryption" ? Colors.redAccent : scheme.primary
    readonly property string levelLabel: folder.securityLevel === "fast_header" ? texts.text("securityLevelFastEncryption")
                                       : folder.securityLevel === "full_encryption" ? texts.text("securityLevelFullEncryption")
                                       : texts.text("securityLevelAppLock")

    component SectionTitle: Text {
        font.family: Typography.family
        font.pixelSize: 10
        font.weight: Font.Bold
        font.letterSpacing: 1.2
        color: Colors.withAlpha(content.scheme.onSurfaceVariant, 0.6)
    }
    component PropertyRow: Row {
        id: prop
        property string icon
        property string label
        property string value
        width: column.width
        topPadding: 10
        bottomPadding: 10
        spacing: 12
        MaterialIcon { y: 2; name: prop.icon; outlined: true; size: 16; color: Colors.withAlpha(content.scheme.onSurfaceVariant, 0.5) }
        Text {
            width: (prop.width - 44) * 4 / 9
            text: prop.label
            wrapMode: Text.WordWrap
            font.family: Typography.family
            font.pixelSize: 13
            color: content.scheme.onSurfaceVariant
        }
        Text {
            width: (prop.width - 44) * 5 / 9
            text: prop.value
            wrapMode: Text.WordWrap
            font.family: Typography.family
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: content.scheme.onSurface
        }
    }
    component SwitchRow: Row {
        id: sw
        property string icon
        property string label
        property bool on
        signal toggled(bool value)
        width: column.width
        topPadding: 6
        bottomPadding: 6
        spacing: 12
        MaterialIcon { anchors.verticalCenter: parent.verticalCenter; name: sw.icon; size: 16; color: Colors.withAlpha(content.scheme.onSurfaceVariant, 0.5) }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: sw.width - 28 - 16 - toggle.width
            text: sw.label
            font.family: Typography.family
            font.pixelSize: 13
            color: content.scheme.onSurfaceVariant
        }
        Switch {
            id: toggle
            objectName: "folderLockSwitch"
            anchors.verticalCenter: parent.verticalCenter
            scale: 0.7
            checked: sw.on
            onToggled: { const v = checked; checked = Qt.binding(() => sw.on); sw.toggled(v) }
        }
    }

    Text {
        objectName: "folderDetailsNotFound"
        visible: !folder.found && content.folderId !== ""
        anchors.centerIn: parent
        text: content.texts.text("folderDetailsNotFound")
        font.family: Typography.family
        font.pixelSize: 13
        color: content.scheme.onSurfaceVariant
    }

    Column {
        id: column
        visible: folder.found
        x: 12
        y: 48
        width: content.width - 24

        // ---- the locked view
        Column {
            objectName: "folderLockedView"
            visible: folder.lockedView
            width: column.width
            Item { width: 1; height: 20 }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80; height: 80; radius: 40
                color: Colors.withAlpha(content.levelColor, 0.1)
                MaterialIcon { anchors.centerIn: parent; name: "lock"; size: 32; color: content.levelColor }
            }
            Item { width: 1; height: 24 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: content.texts.text("folderDetailsProtected")
                font.family: Typography.family
                font.pixelSize: 22
                font.weight: Font.Bold
                color: content.scheme.onSurface
            }
            Item { width: 1; height: 8 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                // Wraps within the panel: a longer sentence (French) is never cut off.
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: content.texts.text("folderDetailsLockedMessage")
                font.family: Typography.family
                font.pixelSize: 14
                color: content.scheme.onSurfaceVariant
            }
            Item { width: 1; height: 72 }
            SectionTitle { text: content.texts.text("folderDetailsProperties") }
            Item { width: 1; height: 12 }
            PropertyRow { icon: "shield"; label: content.texts.text("folderDetailsSecurityLevel"); value: content.levelLabel }
            PropertyRow { icon: "calendar_today"; label: content.texts.text("folderDetailsCreated"); value: folder.createdText }
            Item { width: 1; height: 32 }
            SectionTitle { text: content.texts.text("folderDetailsSecurity") }
            Item { width: 1; height: 12 }
            SwitchRow {
                icon: "lock"
                label: content.texts.text("folderDetailsLocked")
                on: true
                onToggled: (value) => { if (!value) folder.unlock() }
            }
        }

        // ---- the normal view
        Column {
            objectName: "folderNormalView"
            visible: !folder.lockedView
            width: column.width

            FolderCoverImage {
                id: coverImage
                objectName: "folderCover"
                width: column.width
                scope: content.scope
                assetId: folder.coverAssetId
            }
            Item { width: 1; height: 24; visible: coverImage.shown }

            Item {
                width: column.width
                height: Math.max(titleText.implicitHeight, 34)
                Rectangle {
                    id: iconTile
                    width: 34; height: 34; radius: 8
                    color: Colors.withAlpha(content.folderColor, 0.14)
                    border.color: Colors.withAlpha(content.folderColor, 0.28)
                    MaterialIcon { anchors.centerIn: parent; name: "folder"; size: 20; color: content.folderColor }
                }
                Text {
                    id: titleText
                    objectName: "folderDetailsName"
                    x: iconTile.width + 10
                    width: parent.width - x - 32
                    text: folder.name
                    maximumLineCount: 2
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: 24
                    font.weight: Font.ExtraBold
                    font.letterSpacing: -0.5
                    lineHeight: 1.1
                    color: content.scheme.onSurface
                }
                QuontaTooltip {
                    anchors.right: parent.right
                    width: 24; height: 24
                    message: folder.isPinned ? content.texts.text("folderDetailsUnpin") : content.texts.text("folderDetailsPin")
                    MaterialIcon {
                        objectName: "folderPinButton"
                        anchors.centerIn: parent
                        name: "push_pin"
                        outlined: !folder.isPinned
                        size: 20
                        color: folder.isPinned ? content.scheme.primary : content.scheme.onSurfaceVariant
                        TapHandler { onTapped: folder.togglePin() }
                    }
                }
            }
            Item { width: 1; height: 20 }
            Flow {
                width: column.width
                spacing: 8
                Repeater {
                    model: ["active", "review", "archived"]
                    delegate: Rectangle {
                        id: pill
                        required property string modelData
                        objectName: "statusPill_" + modelData
                        readonly property bool selected: folder.status === modelData
                        readonly property color tone: modelData === "active" ? "#43a047" : modelData === "review" ? "#fb8c00" : "#78909c"
                        width: pillRow.implicitWidth + 24
                        height: pillRow.implicitHeight + 12
                        radius: 20
                        color: selected ? Colors.withAlpha(tone, 0.15) : "transparent"
                        border.width: 1.5
                        border.color: selected ? Colors.withAlpha(tone, 0.5) : Colors.withAlpha(content.scheme.outlineVariant, 0.5)
                        Row {
                            id: pillRow
                            anchors.centerIn: parent
                            spacing: 6
                            Rectangle { visible: pill.selected; anchors.verticalCenter: parent.verticalCenter; width: 6; height: 6; radius: 3; color: pill.tone }
                            Text {
                                text: content.texts.select("folderStatusLabel", pill.modelData)
                                font.family: Typography.family
                                font.pixelSize: 10
                                font.weight: Font.Bold
                                font.letterSpacing: 0.5
                                color: pill.selected ? pill.tone : content.scheme.onSurfaceVariant
                            }
                        }
                        TapHandler { onTapped: folder.setStatus(pill.modelData) }
                    }
                }
            }
            Item { width: 1; height: 28 }
            TextArea {
                id: description
                objectName: "folderDescription"
                width: column.width
                height: Math.min(118, Math.max(44, implicitHeight))
                wrapMode: TextEdit.Wrap
                placeholderText: content.texts.text("folderDetailsDescriptionHint")
                font.family: Typography.family
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Colors.withAlpha(content.scheme.onSurface, 0.88)
                placeholderTextColor: Colors.withAlpha(content.scheme.onSurfaceVariant, 0.48)
                topPadding: 15
                leftPadding: 10
                rightPadding: 10
                bottomPadding: 8
                background: Rectangle {
                    radius: 5
                    color: Colors.withAlpha(content.scheme.onSurface, description.activeFocus ? 0.04 : 0.02)
                    border.width: description.activeFocus ? 0.8 : 0.7
                    border.color: description.activeFocus ? Colors.withAlpha(content.scheme.primary, 0.48) : Colors.withAlpha(content.scheme.onSurface, 0.07)
                    Text {
                        x: 10
                        y: 3
                        text: content.texts.text("folderDetailsDescription")
                        font.family: Typography.family
                        font.pixelSize: 10
                        color: description.activeFocus ? Colors.withAlpha(content.scheme.primary, 0.72) : Colors.withAlpha(content.scheme.onSurfaceVariant, 0.62)
                    }
                }
                onActiveFocusChanged: if (!activeFocus) folder.commitDescription(folder.folderId, text)
            }
            Item { width: 1; height: 32 }
            SectionTitle { text: content.texts.text("folderDetailsProperties") }
            Item { width: 1; height: 12 }
            PropertyRow { objectName: "folderCountRow"; icon: "inventory_2"; label: content.texts.text("folderDetailsAssetCount"); value: folder.countText }
            PropertyRow { icon: "calendar_today"; label: content.texts.text("folderDetailsCreated"); value: folder.createdText }
            PropertyRow { icon: "history"; label: content.texts.text("folderDetailsModified"); value: folder.modifiedText }
            PropertyRow { objectName: "folderViewModeRow"; icon: "grid_view"; label: content.texts.text("folderDetailsViewMode"); value: folder.viewModeText }
            Item { width: 1; height: 32 }
            SectionTitle { text: content.texts.text("folderDetailsSecurity") }
            Item { width: 1; height: 12 }
            SwitchRow {
                visible: folder.isProtected
                icon: "lock_open"
                label: content.texts.text("folderDetailsUnlocked")
                on: false
                onToggled: (value) => { if (value) folder.lock() }
            }
        }
    }
}
