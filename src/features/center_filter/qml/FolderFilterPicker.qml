pragma ComponentBehavior: Bound
import QtQuick
import Quonta.Theme
import Quonta.Widgets
import Quonta.Localization
import Quonta.CenterFilter

// The folder picker: the library's folder tree with asset counts, fully expanded (flat while a
// search is entered); a left click includes a folder, a right click excludes it, the switch
// combines the included ones by any or all. Every change is reported.
GlassModalContainer {
    id: picker

    property alias scope: controller.scope
    property alias initialAny: controller.initialAny
    property alias initialAll: controller.initialAll
    property alias initialExcluded: controller.initialExcluded
    readonly property var texts: Localization.current
    readonly property color ink: Theme.colorScheme.onSurface
    // In a smart folder rule: no Any/All switch, since the rule's operator says it.
    property bool ruleEditorMode: false
    signal changed(var any, var all, var excluded)
    signal closeRequested()

    width: 400
    height: 520
    borderRadius: 12

    FolderPickerController {
        id: controller
        onChanged: (any, all, excluded) => picker.changed(any, all, excluded)
    }

    Column {
        anchors.fill: parent
        Item {
            width: parent.width
            height: 44
            MaterialIcon {
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "folder"
                outlined: true
                size: 18
                color: picker.ink
            }
            Text {
                x: 40
                anchors.verticalCenter: parent.verticalCenter
                text: picker.texts.text("folderPickerTitle")
                font.family: Typography.family
                font.pixelSize: Typography.title
                font.weight: 600
                color: picker.ink
            }
            LogicSwitch {
                visible: !picker.ruleEditorMode
                anchors.right: closeButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                allLogic: controller.allLogic
                onChosen: all => controller.allLogic = all
            }
            HoverBox {
                id: closeButton
                objectName: "pickerClose"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 28
                height: 28
                borderRadius: 14
                tapAction: () => picker.closeRequested()
                MaterialIcon { anchors.centerIn: parent; name: "close"; size: 18; color: Colors.withAlpha(picker.ink, 0.7) }
            }
        }
        SearchBox {
            x: 12
            width: parent.width - 24
            hint: picker.texts.text("folderPickerSearchHint")
            onEdited: text => controller.searchQuery = text
        }
        Item { width: 1; height: 6 }
        Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(picker.ink, 0.08) }
        Item {
            width: parent.width
            height: picker.height - 44 - 36 - 7 - 44
            QuontaBusyIndicator { anchors.centerIn: parent; width: 24; height: 24; visible: controller.loading }
            Text {
                anchors.centerIn: parent
                visible: controller.treeEmpty || controller.error !== ""
                text: controller.error !== ""
                      ? picker.texts.text("pickerError") + ": " + controller.error
                      : picker.texts.text("folderPickerNoFolders")
                font.family: Typography.family
                font.pixelSize: Typography.small
                color: Colors.withAlpha(picker.ink, 0.6)
            }
            ListView {
                anchors.fill: parent
                anchors.margins: 6
                clip: true
                model: controller.rows
                header: Text {
                    visible: controller.searchQuery === "" && !controller.treeEmpty
                    height: visible ? 24 : 0
                    leftPadding: 8
                    text: picker.texts.text("folderPickerAllFolders")
                    font.family: Typography.family
                    font.pixelSize: Typography.caption
                    font.weight: 600
                    color: Colors.withAlpha(picker.ink, 0.55)
                }
                delegate: HoverBox {
                    id: folderRow
                    required property string folderId
                    required property string name
                    required property string icon
                    required property string folderColor
                    required property int depth
                    required property var assetCount
                    required property int pickState
                    readonly property color tint: pickState === 2 ? Theme.colorScheme.error : Theme.colorScheme.primary
                    objectName: "folder_" + folderId
                    width: ListView.view.width
                    height: 36
                    borderRadius: 8
                    tapAction: () => controller.toggle(folderRow.folderId, false)
                    secondaryTapAction: () => controller.toggle(folderRow.folderId, true)
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        visible: folderRow.pickState !== 0
                        color: Colors.withAlpha(folderRow.tint, 0.1)
                        border.width: 1
                        border.color: Colors.withAlpha(folderRow.tint, 0.5)
                    }
                    MaterialIcon {
                        id: folderIcon
                        x: 8 + folderRow.depth * 24
                        anchors.verticalCenter: parent.verticalCenter
                        name: folderRow.pickState === 2 ? "folder_off" : "folder"
                        size: 18
                        color: folderRow.pickState !== 0 ? folderRow.tint
                             : folderRow.folderColor !== "" ? folderRow.folderColor : Colors.withAlpha(picker.ink, 0.6)
                    }
                    Text {
                        x: folderIcon.x + 26
                        width: parent.width - x - 60
                        anchors.verticalCenter: parent.verticalCenter
                        text: folderRow.name
                        elide: Text.ElideRight
                        font.family: Typography.family
                        font.pixelSize: Typography.body
                        font.weight: folderRow.pickState !== 0 ? 500 : 400
                        color: folderRow.pickState !== 0 ? folderRow.tint : picker.ink
                    }
                    Rectangle {
                        visible: folderRow.assetCount > 0
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: count.implicitWidth + 12
                        height: 18
                        radius: 9
                        color: Colors.withAlpha(picker.ink, 0.08)
                        Text {
                            id: count
                            anchors.centerIn: parent
                            text: String(folderRow.assetCount)
                            font.family: Typography.family
                            font.pixelSize: 10
                            color: Colors.withAlpha(picker.ink, 0.7)
                        }
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Colors.withAlpha(picker.ink, 0.08) }
        ClickLegend {
            width: parent.width
            height: 43
            showClear: controller.hasSelection
            onClearRequested: controller.clearAll()
        }
    }
}
