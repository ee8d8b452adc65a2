import QtQuick
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.AssetGrid

// A protected folder that is not unlocked: a lock in the colour of its protection level, what
// the level means and an Unlock Folder button, which opens the folder through the grid's
// folder navigation (the password prompt, then the folder, whose content replaces this).
Item {
    id: root

    property string folderId
    property string securityLevel: "ui_only" // "ui_only", "fast_header" or "full_encryption"
    property GridCellActions actions: null

    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property bool appLock: securityLevel !== "fast_header" && securityLevel !== "full_encryption"
    readonly property color levelColor: securityLevel === "fast_header" ? Colors.amber
                                        : securityLevel === "full_encryption" ? Colors.redAccent : scheme.primary
    readonly property string levelLabel: texts.text(securityLevel === "fast_header" ? "securityLevelFastEncryption"
                                                    : securityLevel === "full_encryption" ? "securityLevelFullEncryption"
                                                    : "securityLevelAppLock")

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(title.implicitWidth, 440)

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 120
            height: 120
            radius: 60
            color: Colors.withAlpha(root.levelColor, 0.05)
            MaterialIcon {
                anchors.centerIn: parent
                name: "lock"
                size: 48
                color: Colors.withAlpha(root.levelColor, 0.7)
            }
        }
        Item { width: 1; height: 24 }
        Text {
            id: title
            objectName: "lockedTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.texts.text(root.appLock ? "gridLockedProtectedTitle" : "gridLockedEncryptedTitle")
            color: Colors.withAlpha(root.scheme.onSurface, 0.9)
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        Item { width: 1; height: 12 }
        Text {
            objectName: "lockedMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.appLock ? root.texts.text("gridLockedProtectedMessage")
                               : root.texts.text("gridLockedEncryptedMessage").replace("{label}", root.levelLabel)
            color: Colors.withAlpha(root.scheme.onSurface, 0.5)
            font.pixelSize: 14
        }
        Item { width: 1; height: 32 }
        Rectangle {
            objectName: "unlockFolderButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: unlockRow.implicitWidth + 48
            height: unlockRow.implicitHeight + 24
            radius: 12
            color: unlockHover.hovered ? Qt.lighter(root.levelColor, 1.1) : root.levelColor
            Row {
                id: unlockRow
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "lock_open"
                    size: 18
                    color: Colors.white
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.texts.text("gridUnlockFolder")
                    color: Colors.white
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
            HoverHandler {
                id: unlockHover
                cursorShape: Qt.PointingHandCursor
            }
            // The press is the button's alone: the grid's own tap beside the cards would take the
            // keyboard focus back from the password dialog this opens.
            TapHandler {
                gesturePolicy: TapHandler.WithinBounds
                onTapped: if (root.actions) root.actions.openFolder(root.folderId, false)
            }
        }
    }
}
