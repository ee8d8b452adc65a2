pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Quonta.AssetDisplay
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets

// A font asset as a specimen sheet: a line to type into, that line at four sizes, the Latin
// letters and the digits and symbols, all in the asset's own font; or why it cannot show.
Item {
    id: root
    objectName: "fontPreview"

    property AssetDisplayViewState viewer: null

    FontPreviewState {
        id: fontState
        viewer: root.viewer
    }

    readonly property string errorText: {
        const texts = Localization.current
        switch (fontState.failure) {
        case FontPreviewState.ServerNotReady: return texts.text("fontServerNotReady")
        case FontPreviewState.FolderLocked: return texts.text("fontFolderLocked")
        case FontPreviewState.FetchFailed: return texts.text("fontFetchFailed").replace("{status}", fontState.detail)
        case FontPreviewState.FileNotFound: return texts.text("fontFileNotFound")
        case FontPreviewState.LoadFailed: return texts.text("fontLoadFailed").replace("{error}", fontState.detail)
        default: return ""
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 16
        visible: fontState.status === FontPreviewState.Failed
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 48
            color: Colors.danger
        }
        Text {
            objectName: "fontPreviewError"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.errorText
            color: Colors.light(0.7)
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
        }
    }
    ThumbnailBusyIndicator {
        anchors.centerIn: parent
        visible: fontState.status === FontPreviewState.Loading
    }

    component SectionTitle: Text {
        color: Colors.light(0.5)
        font.family: Typography.family
        font.pixelSize: 12
        font.weight: Font.Bold
        font.letterSpacing: 1.2
        font.capitalization: Font.AllUppercase
        bottomPadding: 16
    }

    Flickable {
        id: sheet
        objectName: "fontSpecimen"
        anchors.fill: parent
        visible: fontState.status === FontPreviewState.Loaded
        contentHeight: column.height + 64
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 32
            y: 32
            width: sheet.width - 64

            Rectangle {
                width: parent.width
                height: 48
                radius: 12
                color: Colors.light(0.05)
                border.color: Colors.light(0.1)
                MaterialIcon {
                    id: editIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "edit_note"
                    size: 22
                    color: Colors.light(0.5)
                }
                TextField {
                    id: testDrive
                    objectName: "fontTestDrive"
                    anchors.left: editIcon.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    color: Colors.white
                    font.family: Typography.family
                    font.pixelSize: 16
                    placeholderText: Localization.current.text("fontTestDriveHint")
                    placeholderTextColor: Colors.light(0.3)
                    background: null
                    // The sample is set once, in the language of the first showing.
                    Component.onCompleted: text = Localization.current.text("fontSampleText")
                }
            }
            Item { width: 1; height: 32 }
            SectionTitle { text: Localization.current.text("fontSpecimen") }
            Repeater {
                model: [64, 48, 32, 18]
                Text {
                    required property int modelData
                    objectName: "fontSpecimenLine"
                    width: column.width
                    text: testDrive.text
                    color: Colors.white
                    font.family: fontState.family
                    font.styleName: fontState.styleName
                    font.pixelSize: modelData
                    elide: Text.ElideRight
                    bottomPadding: 12
                }
            }
            Item { width: 1; height: 40 }
            SectionTitle { text: Localization.current.text("fontCharacterMap") }
            Flow {
                width: parent.width
                spacing: 8
                Repeater {
                    model: "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz".split("")
                    Rectangle {
                        required property string modelData
                        width: 60
                        height: 60
                        radius: 8
                        color: Colors.light(0.05)
                        border.color: Colors.light(0.1)
                        Text {
                            anchors.centerIn: parent
                            text: parent.modelData
                            color: Colors.white
                            font.family: fontState.family
                            font.styleName: fontState.styleName
                            font.pixelSize: 24
                        }
                    }
                }
            }
            Item { width: 1; height: 40 }
            SectionTitle { text: Localization.current.text("fontNumbersSymbols") }
            Repeater {
                model: ["0123456789", "!@#$%^&*()_+-=[]{}|;:',./<>?"]
                Text {
                    required property string modelData
                    width: column.width
                    text: modelData
                    color: Colors.white
                    font.family: fontState.family
                    font.styleName: fontState.styleName
                    font.pixelSize: 32
                    elide: Text.ElideRight
                    bottomPadding: 12
                }
            }
        }
    }
}
