import QtQuick
import Quonta.Theme
import Quonta.Localization
import Quonta.AssetDetails

// One place in the user's order of sections: the section whose key it is given (Properties,
// Tags, Folders or File Info), folded or not; nothing for an empty key. Qt 6.4 refuses bound components in a
// Loader, so this file stays unbound and its two bodies read `slot` through the context.
CollapsiblePanelSection {
    id: slot

    required property AssetDetailsPanelState details

    visible: slot.sectionKey !== ""
    accent: slot.details.legibleAccent(slot.details.accent.valid ? slot.details.accent : Theme.colorScheme.primary, Theme.isDark)
    title: slot.sectionKey === "properties" ? Localization.current.text("detailsSectionProperties")
         : slot.sectionKey === "tags" ? Localization.current.text("detailsSectionTags")
         : slot.sectionKey === "folders" ? Localization.current.text("detailsSectionFolders")
         : Localization.current.text("detailsSectionFileInfo")

    // The sections' components go to Loaders, which Qt 6.4 refuses to instantiate when they are
    // bound to this file's scope, so they read `slot` through the context (the suppressions below).
    Loader {
        width: slot.width
        active: !slot.collapsed && slot.sectionKey === "properties"
        visible: active
        sourceComponent: Component {
            AssetDetailsForm {
                details: slot.details // qmllint disable unqualified
                scope: slot.scope // qmllint disable unqualified
            }
        }
    }
    Loader {
        width: slot.width
        active: !slot.collapsed && slot.sectionKey === "file_info"
        visible: active
        sourceComponent: Component {
            AssetInfoSection {
                details: slot.details // qmllint disable unqualified
            }
        }
    }
    Loader {
        width: slot.width
        active: !slot.collapsed && slot.sectionKey === "tags"
        visible: active
        sourceComponent: Component {
            AssetTagsDisplay {
                details: slot.details // qmllint disable unqualified
            }
        }
    }
    Loader {
        width: slot.width
        active: !slot.collapsed && slot.sectionKey === "folders"
        visible: active
        sourceComponent: Component {
            AssetFolderDisplay {
                details: slot.details // qmllint disable unqualified
            }
        }
    }
}
