pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.HelpCenter

// The help center over the whole window. Its close control, Escape or a click on the barrier
// closes it (answered(undefined)); each opening starts with empty fields on `initialSection`.
FloatingWindowDialog {
    id: dialog

    property int initialSection: HelpCenterSection.Support
    readonly property alias helpState: help

    title: Localization.current.text("helpCenterTitle")
    barrierName: "helpCenterBarrier"
    windowName: "helpCenterWindow"
    fadeDuration: 200
    initialSize: Qt.size(920, 740) // qmllint disable type
    minSize: Qt.size(760, 560) // qmllint disable type

    HelpCenterState {
        id: help
        Component.onCompleted: section = dialog.initialSection
    }

    Item {
        anchors.fill: parent
        anchors.margins: 20

        Row {
            id: header
            width: parent.width
            spacing: 14
            QuontaLogo {
                size: 44
                padding: 4
                radius: 8
            }
            Column {
                width: parent.width - 44 - 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    width: parent.width
                    text: Localization.current.text("helpCenterTitle")
                    font.family: Typography.family
                    font.pixelSize: 19
                    font.weight: 700
                    color: Theme.current.primaryTextColor
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: Localization.current.text("helpCenterSubtitle")
                    font.family: Typography.family
                    font.pixelSize: 12
                    lineHeight: 1.35
                    wrapMode: Text.Wrap
                    color: Theme.current.secondaryTextColor
                }
            }
        }

        Item {
            y: header.height + 18
            width: parent.width
            height: parent.height - y

            HelpCenterNav {
                id: nav
                width: 210
                height: parent.height
                section: help.section
                onSectionChosen: (section) => help.section = section
            }

            Item {
                id: sections
                x: nav.width + 20
                width: parent.width - x
                height: parent.height

                component SectionPage: Flickable {
                    id: page
                    required property int key
                    default property alias body: holder.data
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: holder.childrenRect.height
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    opacity: help.section === key ? 1 : 0
                    visible: opacity > 0
                    enabled: help.section === key
                    Behavior on opacity { NumberAnimation { duration: QuontaMotion.durationOf(160) } }
                    ScrollBar.vertical: ScrollBar {}
                    Item {
                        id: holder
                        width: page.width
                        height: childrenRect.height
                    }
                }

                SectionPage {
                    objectName: "helpSection-support"
                    key: HelpCenterSection.Support
                    Column {
                        width: parent.width
                        HelpSectionTitle {
                            width: parent.width
                            title: Localization.current.text("helpSupportTitle")
                            subtitle: Localization.current.text("helpSupportSubtitle")
                        }
                        Item { width: 1; height: 18 }
                        HelpActionTile {
                            objectName: "helpTile-suggestion"
                            width: parent.width
                            icon: "lightbulb"
                            title: Localization.current.text("helpNavSuggestion")
                            subtitle: Localization.current.text("helpTileSuggestionSubtitle")
                            onClicked: help.section = HelpCenterSection.Suggestion
                        }
                        HelpActionTile {
                            objectName: "helpTile-bug"
                            width: parent.width
                            icon: "bug_report"
                            title: Localization.current.text("helpNavBug")
                            subtitle: Localization.current.text("helpTileBugSubtitle")
                            onClicked: help.section = HelpCenterSection.Bug
                        }
                        HelpActionTile {
                            objectName: "helpTile-website"
                            width: parent.width
                            icon: "public"
                            title: Localization.current.text("helpOfficialWebsite")
                            subtitle: HelpCenterLinks.website
                            onClicked: HelpCenterLinks.open(HelpCenterLinks.website)
                        }
                    }
                }
                SectionPage {
                    objectName: "helpSection-suggestion"
                    key: HelpCenterSection.Suggestion
                    HelpFeedbackForm {
                        width: parent.width
                        helpState: help
                        bugReport: false
                    }
                }
                SectionPage {
                    objectName: "helpSection-bug"
                    key: HelpCenterSection.Bug
                    HelpFeedbackForm {
                        width: parent.width
                        helpState: help
                        bugReport: true
                    }
                }
                SectionPage {
                    objectName: "helpSection-about"
                    key: HelpCenterSection.About
                    Column {
                        width: parent.width
                        HelpSectionTitle {
                            width: parent.width
                            title: Localization.current.text("helpNavAbout")
                            subtitle: Localization.current.text("helpAboutSubtitle")
                        }
                        Item { width: 1; height: 18 }
                        Text {
                            text: "Quonta"
                            font.family: Typography.family
                            font.pixelSize: 18
                            font.weight: 700
                            color: Theme.current.primaryTextColor
                        }
                        Item { width: 1; height: 6 }
                        Text {
                            text: Localization.current.text("helpAboutVersion").replace("{version}", HelpCenterLinks.appVersion)
                            font.family: Typography.family
                            font.pixelSize: 12
                            color: Theme.current.secondaryTextColor
                        }
                        Item { width: 1; height: 12 }
                        Text {
                            width: parent.width
                            text: Localization.current.text("helpAboutLegal")
                            font.family: Typography.family
                            font.pixelSize: 12
                            lineHeight: 1.4
                            elide: Text.ElideRight
                            color: Theme.current.secondaryTextColor
                        }
                        Item { width: 1; height: 20 }
                        HelpAboutActions {
                            width: parent.width
                        }
                    }
                }
            }
        }
    }
}
