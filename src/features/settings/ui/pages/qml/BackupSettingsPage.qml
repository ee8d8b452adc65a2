pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.SettingsPages

// Backup: how often the engine snapshots the library's database, a snapshot by hand, and the
// recovery points with restore (behind a confirmation) and delete. While any command runs,
// every command waits; a failure is told by a toast.
Flickable {
    id: page

    property SettingsContext context: null
    property string searchQuery
    readonly property var texts: Localization.current
    readonly property alias pageState: pst

    contentWidth: width
    contentHeight: column.implicitHeight + 40
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    BackupPageState {
        id: pst
        context: page.context
        searchQuery: page.searchQuery
        onToast: (message) => QuontaSnackBar.show(message)
        onDialogClosed: page.forceActiveFocus()
    }

    function t(key: string): string { return page.texts.text(key) }
    function has(words: string): bool { return page.searchQuery === "" || words.toLowerCase().indexOf(page.searchQuery) >= 0 }

    component SectionHeader: Item {
        id: header
        required property string title
        required property string keywords
        property Item trailing: null
        readonly property bool shown: page.has(title) || page.has(keywords)
        visible: shown
        width: column.width
        height: shown ? Math.max(titleText.implicitHeight, trailing ? trailing.height : 0) : 0
        Text {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            text: header.title
            font.family: Typography.family
            font.pixelSize: Typography.title
            font.weight: 700
            color: Theme.current.primaryTextColor
        }
    }

    Column {
        id: column
        x: 24
        y: 8
        width: page.width - 48

        SectionHeader {
            objectName: "backupAutomaticHeader"
            title: page.t("backupAutomaticTitle")
            keywords: "automatic backup"
        }
        Item { width: 1; height: 16 }

        Rectangle {
            id: schedule
            objectName: "backupScheduleCard"
            readonly property bool shown: page.has("automatic backup schedule schedule backups snapshtos snapshot")
                                          || page.has(page.t("backupScheduleTitle")) || page.has(page.t("backupScheduleDescription"))
            visible: shown
            width: column.width
            height: shown ? scheduleColumn.implicitHeight + 32 : 0
            radius: 12
            color: Theme.isDark ? Colors.light(0.03) : Colors.shade(0.02)
            border.width: 1
            border.color: Theme.isDark ? Colors.light(0.08) : Colors.shade(0.08)

            Column {
                id: scheduleColumn
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                Item {
                    width: parent.width
                    height: Math.max(scheduleTexts.implicitHeight, 36)
                    MaterialIcon { id: spark; anchors.verticalCenter: parent.verticalCenter; name: "auto_awesome"; size: 22; color: Theme.current.accentColor }
                    Column {
                        id: scheduleTexts
                        x: spark.width + 12
                        width: parent.width - x - intervalSlot.width - 12
                        anchors.verticalCenter: parent.verticalCenter
                        Text { width: parent.width; text: page.t("backupScheduleTitle"); wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.body; font.weight: 600; color: Theme.current.primaryTextColor }
                        Text { width: parent.width; text: page.t("backupScheduleDescription"); wrapMode: Text.Wrap; font.family: Typography.family; font.pixelSize: Typography.caption; color: Theme.current.secondaryTextColor }
                    }
                    Item {
                        id: intervalSlot
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 220
                        height: 36
                        ProgressBar {
                            objectName: "backupIntervalLoading"
                            visible: pst.intervalLoading
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 100
                            indeterminate: true
                        }
                        Text {
                            objectName: "backupIntervalError"
                            visible: !pst.intervalLoading && pst.intervalFailed
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.t("backupScheduleError")
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            color: Theme.colorScheme.error
                        }
                        ComboBox {
                            id: intervalDropdown
                            objectName: "backupIntervalDropdown"
                            visible: !pst.intervalLoading && !pst.intervalFailed
                            enabled: !pst.busy
                            anchors.fill: parent
                            // In the order of backupIntervalOptions: "off", "hourly", "daily", "on_close".
                            model: [page.t("backupIntervalOff"), page.t("backupIntervalHourly"),
                                    page.t("backupIntervalDaily"), page.t("backupIntervalOnClose")]
                            currentIndex: pst.intervalIndex
                            displayText: currentIndex < 0 ? "" : currentText
                            onActivated: (index) => pst.chooseInterval(index)
                        }
                    }
                }
                Row {
                    width: parent.width
                    spacing: 8
                    MaterialIcon { id: infoIcon; name: "info"; size: 16; color: Theme.current.secondaryTextColor }
                    Text {
                        width: parent.width - infoIcon.width - 8
                        text: page.t("backupPruneNote")
                        wrapMode: Text.Wrap
                        font.family: Typography.family
                        font.pixelSize: Typography.caption
                        font.italic: true
                        color: Theme.current.secondaryTextColor
                    }
                }
            }
        }
        Item { width: 1; height: 32 }

        SectionHeader {
            id: recoveryHeader
            objectName: "backupRecoveryHeader"
            title: page.t("backupRecoveryPointsTitle")
            keywords: "recovery points"
            trailing: createButton
            QuontaButton {
                id: createButton
                objectName: "backupCreateButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                variant: QuontaButton.Variant.Text
                enabled: !pst.busy
                icon: pst.busy ? "" : "add"
                label: pst.busy ? page.t("backupBackingUp") : page.t("backupCreateSnapshot")
                child: pst.busy ? busyLabel : null
                action: () => pst.createSnapshot()
            }
            Row {
                id: busyLabel
                x: createButton.leftPadding
                y: createButton.topPadding
                visible: pst.busy
                spacing: 8
                QuontaBusyIndicator { width: 14; height: 14; anchors.verticalCenter: parent.verticalCenter; running: pst.busy }
                Text { text: page.t("backupBackingUp"); font.family: Typography.family; font.pixelSize: Typography.body; font.weight: 600; color: Theme.current.secondaryTextColor }
            }
        }
        Item { width: 1; height: 16 }

        Item {
            objectName: "backupListLoading"
            visible: pst.pointsLoading
            width: column.width
            height: visible ? 80 : 0
            QuontaBusyIndicator { anchors.centerIn: parent; width: 28; height: 28; running: parent.visible }
        }
        Text {
            objectName: "backupListError"
            visible: !pst.pointsLoading && pst.pointsError !== ""
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.t("backupLoadFailed") + pst.pointsError
            font.family: Typography.family
            font.pixelSize: Typography.body
            color: Theme.colorScheme.error
        }
        Column {
            objectName: "backupListEmpty"
            visible: !pst.pointsLoading && pst.pointsError === "" && pst.pointsEmpty
            width: column.width
            topPadding: 24
            spacing: 12
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "backup"; size: 48; color: Theme.current.secondaryTextColor }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.t("backupEmpty")
                font.family: Typography.family
                font.pixelSize: Typography.body
                color: Theme.current.secondaryTextColor
            }
        }
        Rectangle {
            objectName: "backupList"
            visible: !pst.pointsLoading && pst.pointsError === "" && pst.points.count > 0
            width: column.width
            height: visible ? tiles.implicitHeight : 0
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Theme.isDark ? Colors.light(0.08) : Colors.shade(0.08)
            Column {
                id: tiles
                width: parent.width
                Repeater {
                    model: pst.points
                    delegate: Item {
                        id: tile
                        required property int index
                        required property string pointId
                        required property string label
                        required property string createdAt
                        required property var sizeBytes
                        required property string description
                        objectName: "recoveryPoint:" + pointId
                        width: tiles.width
                        height: tileTexts.implicitHeight + 24
                        Rectangle {
                            visible: tile.index > 0
                            x: 16
                            width: parent.width - 32
                            height: 1
                            color: Theme.isDark ? Colors.light(0.08) : Colors.shade(0.08)
                        }
                        Column {
                            id: tileTexts
                            x: 16
                            y: 12
                            width: parent.width - 32 - tileButtons.width - 8
                            spacing: 2
                            Text { width: parent.width; text: tile.label; elide: Text.ElideRight; font.family: Typography.family; font.pixelSize: Typography.body; font.weight: 600; color: Theme.current.primaryTextColor }
                            Text {
                                objectName: "recoveryPointSubtitle"
                                width: parent.width
                                text: pst.subtitle(tile.createdAt, tile.sizeBytes, page.texts.localeName, page.t("backupSizeUnit"))
                                elide: Text.ElideRight
                                font.family: Typography.family
                                font.pixelSize: Typography.caption
                                color: Theme.current.secondaryTextColor
                            }
                            Text {
                                visible: tile.description !== ""
                                width: parent.width
                                text: tile.description
                                wrapMode: Text.Wrap
                                font.family: Typography.family
                                font.pixelSize: Typography.caption
                                font.italic: true
                                color: Theme.current.secondaryTextColor
                            }
                        }
                        Row {
                            id: tileButtons
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            ToolButton {
                                id: restoreButton
                                objectName: "recoveryPointRestore"
                                enabled: !pst.busy
                                contentItem: MaterialIcon { name: "settings_backup_restore"; size: 20; color: restoreButton.enabled ? Theme.current.accentColor : Theme.current.secondaryTextColor }
                                ToolTip.visible: hovered
                                ToolTip.text: page.t("backupRestoreTooltip")
                                Accessible.name: page.t("backupRestoreTooltip")
                                onClicked: pst.restorePoint(tile.pointId)
                            }
                            ToolButton {
                                id: deleteButton
                                objectName: "recoveryPointDelete"
                                enabled: !pst.busy
                                contentItem: MaterialIcon { name: "delete_outline"; size: 20; color: deleteButton.enabled ? Theme.colorScheme.error : Theme.current.secondaryTextColor }
                                ToolTip.visible: hovered
                                ToolTip.text: page.t("backupDeleteTooltip")
                                Accessible.name: page.t("backupDeleteTooltip")
                                onClicked: pst.deletePoint(tile.pointId)
                            }
                        }
                    }
                }
            }
        }
    }
}
