pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quonta.Theme
import Quonta.Localization
import Quonta.LibraryMerge

// The engine's report of the last merge or import.
Item {
    id: root

    property LibraryMergeController controller: null
    signal confirmed()

    readonly property var texts: Localization.current
    readonly property var scheme: Theme.colorScheme
    readonly property var errors: controller ? controller.reportErrors : []

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 10

        MergeGlyph {
            Layout.alignment: Qt.AlignHCenter
            codePoint: 0xe86c
            size: 52
            color: Colors.success
        }
        Text {
            objectName: "reportTitle"
            Layout.alignment: Qt.AlignHCenter
            text: root.texts.text("libraryMergeCompleted")
            font.family: Typography.family
            font.pixelSize: Typography.titleLarge
            font.bold: true
            color: Theme.current.primaryTextColor
        }
        Text {
            objectName: "reportSummary"
            Layout.fillWidth: true
            text: root.texts.text("libraryMergeSummary")
                .replace("{imported}", root.controller ? root.controller.reportImportedCount : 0)
                .replace("{skipped}", root.controller ? root.controller.reportSkippedCount : 0)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.family: Typography.family
            font.pixelSize: Typography.bodyLarge
            color: Theme.current.primaryTextColor
        }
        Text {
            objectName: "errorsTitle"
            visible: root.errors.length > 0
            Layout.topMargin: 4
            text: root.texts.text("libraryMergeErrorsTitle")
            font.family: Typography.family
            font.pixelSize: Typography.body
            font.bold: true
            color: root.scheme.error
        }
        Rectangle {
            objectName: "errorsBox"
            visible: root.errors.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 8
            color: Qt.rgba(root.scheme.error.r, root.scheme.error.g, root.scheme.error.b, 0.1)
            border.width: 1
            border.color: Qt.rgba(root.scheme.error.r, root.scheme.error.g, root.scheme.error.b, 0.3)

            ListView {
                id: errorList
                objectName: "errorList"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.errors
                spacing: 4
                ScrollBar.vertical: ScrollBar {}
                delegate: Text {
                    required property string modelData
                    width: ListView.view.width - 8
                    text: "• " + modelData
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.family: Typography.monoFamily
                    font.pixelSize: Typography.caption
                    color: Theme.current.primaryTextColor
                }
            }
        }
        Item {
            visible: root.errors.length === 0
            Layout.fillHeight: true
        }
        MergeButton {
            objectName: "confirmButton"
            Layout.alignment: Qt.AlignHCenter
            look: MergeButton.Look.Filled
            label: root.texts.text("libraryMergeConfirm")
            action: () => root.confirmed()
        }
    }
}
