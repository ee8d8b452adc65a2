pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.Icons

// The library's name, look and place, drawn in the preset being chosen so the form previews it.
// Choosing a look changes only this form; the library keeps it once it has been created.
Item {
    id: step

    property string parentFolder
    property string errorText
    property string suggestedName
    property Item backdrop: null
    signal pickFolder()
    signal back()
    signal create(string name, string themeId)

    readonly property var texts: Localization.current
    property string selectedThemeId
    // The theme chosen before the form was made anew (after a failed create); empty: the current one.
    property string initialThemeId
    property bool nameFilled: false

    // The preset being previewed: the one chosen, else the first.
    readonly property var preset: {
        const all = Theme.presets
        for (let i = 0; i < all.length; ++i) {
            if (all[i].id === selectedThemeId)
                return all[i]
        }
        return all[0]
    }
    readonly property bool dark: preset.isDark
    readonly property var pScheme: preset.colorScheme
    readonly property color accent: preset.accentColor
    readonly property color primaryText: preset.primaryTextColor
    readonly property color secondaryText: preset.secondaryTextColor
    readonly property color inputIdle: preset.themeExtension.inputIdleColor
    readonly property var sameVibePresets: [...Theme.presets].filter(p => p.isDark === step.dark)
    readonly property string trimmedName: nameField.text.trim()

    function alpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function updateTheme(id) { selectedThemeId = id }

    Component.onCompleted: {
        // Read once: later changes of the application's theme do not move the choice.
        selectedThemeId = initialThemeId !== "" ? initialThemeId : Theme.current.id
        if (suggestedName.length > 0) {
            nameField.text = suggestedName
            nameFilled = true
        }
        if (!nameFilled && nameField.text.length === 0) {
            nameField.text = texts.text("onboardingDefaultLibraryName")
            nameFilled = true
        }
    }

    component SectionLabel: Text {
        font.family: Typography.family
        font.pixelSize: Typography.caption
        font.weight: 800
        font.letterSpacing: 1.2
        color: step.secondaryText
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, form.height)
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        GlassModalContainer {
            id: form
            objectName: "libraryConfigForm"
            width: Math.min(480, scroller.width)
            height: column.implicitHeight + 64
            x: (scroller.width - width) / 2
            y: Math.max(0, (scroller.height - height) / 2)
            borderRadius: 24
            blurSigma: 12
            showAmbientGlow: true
            surfaceColor: step.alpha(step.pScheme.surface, GraphicsInfo.api === GraphicsInfo.Software ? 0.97 : 0.86)
            borderColor: step.alpha(step.dark ? Colors.light(1) : Colors.shade(1), step.dark ? 0.12 : 0.1)
            glowColor: step.alpha(step.accent, 0.24)
            blurSource: step.backdrop

            Column {
                id: column
                x: 32
                y: 32
                width: form.width - 64

                // The error box.
                Rectangle {
                    objectName: "createError"
                    visible: step.errorText.length > 0
                    width: parent.width
                    height: visible ? errorRow.implicitHeight + 28 : 0
                    radius: 14
                    color: step.alpha(step.pScheme.error, 0.55)
                    Row {
                        id: errorRow
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        QuontaIcon { iconId: "ui:error_outline"; size: 20; color: step.pScheme.onError }
                        Text {
                            width: column.width - 28 - 30
                            wrapMode: Text.Wrap
                            text: step.errorText
                            color: step.pScheme.onError
                            font.family: Typography.family
                            font.pixelSize: Typography.body
                            font.weight: 500
                        }
                    }
                }
                Item { width: 1; height: step.errorText.length > 0 ? 20 : 0 }

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    radius: 32
                    color: step.alpha(step.accent, 0.13)
                    QuontaIcon { anchors.centerIn: parent; iconId: "ui:auto_awesome"; size: 32; color: step.accent }
                }
                Item { width: 1; height: 24 }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: step.texts.text("onboardingPersonalizeTitle")
                    color: step.primaryText
                    font.family: Typography.family
                    font.pixelSize: Typography.headlineLarge
                    font.weight: 800
                    font.letterSpacing: -1.0
                }
                Item { width: 1; height: 4 }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: step.texts.text("onboardingPersonalizeSubtitle")
                    color: step.secondaryText
                    font.family: Typography.family
                    font.pixelSize: Typography.bodyLarge
                }
                Item { width: 1; height: 28 }

                // The name field.
                Rectangle {
                    width: parent.width
                    height: 60
                    radius: 16
                    color: step.alpha(step.inputIdle, 0.5)
                    QuontaIcon {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        iconId: "ui:drive_file_rename"
                        size: 22
                        color: step.secondaryText
                    }
                    Text {
                        x: 50
                        y: 10
                        text: step.texts.text("onboardingLibraryName")
                        color: step.secondaryText
                        font.family: Typography.family
                        font.pixelSize: Typography.small
                    }
                    TextField {
                        id: nameField
                        objectName: "libraryNameField"
                        x: 50
                        y: 26
                        width: parent.width - 64
                        height: 26
                        padding: 0
                        background: null
                        color: step.primaryText
                        selectionColor: step.alpha(step.accent, 0.4)
                        selectedTextColor: step.primaryText
                        font.family: Typography.family
                        font.pixelSize: Typography.title
                        font.weight: 500
                        selectByMouse: true
                    }
                }
                Item { width: 1; height: 12 }

                // Where the library folder is made.
                Rectangle {
                    objectName: "locationRow"
                    width: parent.width
                    height: 60
                    radius: 16
                    color: step.alpha(step.inputIdle, 0.3)
                    border.width: 1
                    border.color: step.parentFolder.length > 0 ? "transparent" : step.alpha(step.pScheme.primary, 0.5)
                    Rectangle {
                        anchors.fill: parent
                        radius: 16
                        color: step.primaryText
                        opacity: locationTap.pressed ? 0.1 : locationHover.hovered ? 0.05 : 0
                    }
                    QuontaIcon {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        iconId: "ui:location_on"
                        size: 22
                        color: step.secondaryText
                    }
                    Column {
                        x: 50
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 50 - 48
                        spacing: 2
                        Text {
                            text: step.texts.text("onboardingLocation")
                            color: step.secondaryText
                            font.family: Typography.family
                            font.pixelSize: Typography.caption
                            font.weight: 500
                        }
                        Text {
                            objectName: "locationText"
                            width: parent.width
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            text: step.parentFolder.length > 0 ? step.parentFolder : step.texts.text("onboardingBrowseFolders")
                            color: step.primaryText
                            font.family: Typography.family
                            font.pixelSize: Typography.bodyLarge
                            font.weight: 600
                        }
                    }
                    QuontaIcon {
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        iconId: "ui:folder_open"
                        size: 22
                        color: step.accent
                    }
                    HoverHandler { id: locationHover; cursorShape: Qt.PointingHandCursor }
                    TapHandler { id: locationTap; onTapped: step.pickFolder() }
                }
                Item { width: 1; height: 18 }

                // The look: collapsed at first.
                Item {
                    id: vibeTile
                    property bool expanded: false
                    width: parent.width
                    height: header.height + (expanded ? vibeBody.implicitHeight + 12 : 0)
                    clip: true
                    Behavior on height { NumberAnimation { duration: QuontaMotion.durationOf(200); easing.type: Easing.OutCubic } }

                    Item {
                        id: header
                        objectName: "vibeHeader"
                        width: parent.width
                        height: 52
                        Column {
                            x: 4
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                text: step.texts.text("onboardingSelectVibe")
                                color: step.primaryText
                                font.family: Typography.family
                                font.pixelSize: Typography.bodyLarge
                                font.weight: 700
                            }
                            Text {
                                text: step.dark ? step.texts.text("onboardingVibeDark") : step.texts.text("onboardingVibeLight")
                                color: step.secondaryText
                                font.family: Typography.family
                                font.pixelSize: Typography.body
                            }
                        }
                        QuontaIcon {
                            anchors.right: parent.right
                            anchors.rightMargin: 4
                            anchors.verticalCenter: parent.verticalCenter
                            iconId: "ui:expand_more"
                            size: 24
                            color: step.secondaryText
                            rotation: vibeTile.expanded ? 180 : 0
                            Behavior on rotation { NumberAnimation { duration: QuontaMotion.durationOf(200) } }
                        }
                        HoverHandler { cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: vibeTile.expanded = !vibeTile.expanded }
                    }
                    Column {
                        id: vibeBody
                        y: header.height + 4
                        width: parent.width
                        visible: vibeTile.expanded || vibeTile.height > header.height

                        SectionLabel { text: step.texts.text("onboardingSelectVibe") }
                        Item { width: 1; height: 8 }
                        Row {
                            width: parent.width
                            spacing: 16
                            Repeater {
                                model: [
                                    { label: "onboardingVibeDark", icon: "nightlight", dark: true, id: "quonta_dark" },
                                    { label: "onboardingVibeLight", icon: "wb_sunny", dark: false, id: "clean_light" }
                                ]
                                Rectangle {
                                    id: vibeCard
                                    required property var modelData
                                    readonly property bool selected: modelData.dark === step.dark
                                    objectName: "vibe-" + modelData.id
                                    width: (vibeBody.width - 16) / 2
                                    height: cardColumn.implicitHeight + 40
                                    radius: 20
                                    color: selected ? step.accent : step.alpha(step.inputIdle, 0.5)
                                    border.width: 2
                                    border.color: selected ? Colors.light(0x3D / 255) : "transparent"
                                    Behavior on color { ColorAnimation { duration: QuontaMotion.durationOf(200) } }
                                    Column {
                                        id: cardColumn
                                        anchors.centerIn: parent
                                        spacing: 8
                                        QuontaIcon {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            iconId: "ui:" + vibeCard.modelData.icon
                                            size: 28
                                            color: vibeCard.selected ? Colors.white : step.secondaryText
                                        }
                                        Text {
                                            anchors.horizontalCenter: parent.horizontalCenter
                                            text: step.texts.text(vibeCard.modelData.label)
                                            color: vibeCard.selected ? Colors.white : step.secondaryText
                                            font.family: Typography.family
                                            font.pixelSize: Typography.bodyLarge
                                            font.weight: 700
                                        }
                                    }
                                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                                    TapHandler { onTapped: step.updateTheme(vibeCard.modelData.id) }
                                }
                            }
                        }

                        Item { width: 1; height: 20; visible: step.sameVibePresets.length >= 2 }
                        SectionLabel {
                            visible: step.sameVibePresets.length >= 2
                            text: step.texts.text("onboardingThemeColor")
                        }
                        Item { width: 1; height: 12; visible: step.sameVibePresets.length >= 2 }
                        ListView {
                            visible: step.sameVibePresets.length >= 2
                            width: parent.width
                            height: 44 + 8 + 12
                            orientation: ListView.Horizontal
                            spacing: 16
                            clip: false
                            leftMargin: 6
                            topMargin: 6
                            model: step.sameVibePresets
                            delegate: Item {
                                id: swatch
                                required property var modelData
                                readonly property bool selected: modelData.id === step.selectedThemeId
                                objectName: "swatch-" + modelData.id
                                width: 44
                                height: 44
                                CircleShadow {
                                    diameter: 44
                                    color: Colors.shade(0.05)
                                    offsetY: 2
                                    blur: 4
                                }
                                CircleShadow {
                                    visible: swatch.selected
                                    diameter: 44
                                    color: step.alpha(step.accent, 0.3)
                                    blur: 10
                                    spread: 1
                                }
                                GradientFill {
                                    anchors.fill: parent
                                    radius: 22
                                    gradient: LinearGradient {
                                        x1: 0; y1: 0; x2: 44; y2: 44
                                        GradientStop { position: 0; color: swatch.modelData.gradientStart }
                                        GradientStop { position: 1; color: swatch.modelData.gradientEnd }
                                    }
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 22
                                    color: "transparent"
                                    antialiasing: true
                                    border.width: swatch.selected ? 3 : 1.5
                                    border.color: swatch.selected ? step.accent
                                        : step.dark ? Colors.light(0.15) : Colors.shade(0.08)
                                }
                                QuontaIcon {
                                    anchors.centerIn: parent
                                    visible: swatch.selected
                                    iconId: "ui:check"
                                    size: 22
                                    color: swatch.modelData.isDark ? Colors.white : Colors.shade(0xDD / 255)
                                }
                                HoverHandler { cursorShape: Qt.PointingHandCursor }
                                TapHandler { onTapped: step.updateTheme(swatch.modelData.id) }
                            }
                        }
                    }
                }
                Item { width: 1; height: 24 }

                // Back and create.
                Row {
                    width: parent.width
                    spacing: 16
                    Rectangle {
                        objectName: "backButton"
                        width: (parent.width - 16) / 3
                        height: 60
                        radius: 16
                        color: backHover.hovered ? step.alpha(step.secondaryText, 0.1) : "transparent"
                        Text {
                            anchors.centerIn: parent
                            text: step.texts.text("onboardingBack")
                            color: step.secondaryText
                            font.family: Typography.family
                            font.pixelSize: Typography.subtitle
                            font.weight: 600
                        }
                        HoverHandler { id: backHover; cursorShape: Qt.PointingHandCursor }
                        TapHandler { onTapped: step.back() }
                    }
                    Item {
                        id: createButton
                        objectName: "createButton"
                        readonly property bool enabledNow: step.trimmedName.length > 0
                        width: (parent.width - 16) * 2 / 3
                        height: 60
                        opacity: enabledNow ? 1 : 0.45
                        BoxShadow {
                            visible: createButton.enabledNow
                            color: step.alpha(step.accent, 0.3)
                            offsetY: 3
                            blur: 10
                            radius: 16
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 16
                            color: step.accent
                            Rectangle {
                                anchors.fill: parent
                                radius: 16
                                color: Colors.white
                                opacity: createButton.enabledNow && createHover.hovered ? 0.1 : 0
                            }
                        }
                        Text {
                            anchors.centerIn: parent
                            text: step.texts.text("onboardingCreateLibrary")
                            color: Colors.white
                            font.family: Typography.family
                            font.pixelSize: Typography.title
                            font.weight: 700
                        }
                        HoverHandler { id: createHover; cursorShape: createButton.enabledNow ? Qt.PointingHandCursor : Qt.ArrowCursor }
                        TapHandler {
                            enabled: createButton.enabledNow
                            onTapped: step.create(step.trimmedName, step.selectedThemeId)
                        }
                    }
                }
            }
        }
    }
}
