import QtQuick
import Quonta.Theme
import Quonta.AssetDetails

// The File Info section: size, type, name, path, dimensions, duration and dates.
GlassInfoCard {
    id: info

    required property AssetDetailsPanelState details

    rows: info.details.infoRows
    accent: info.details.legibleAccent(info.details.accent.valid ? info.details.accent : Theme.colorScheme.primary, Theme.isDark)
    copy: (value) => info.details.copyText(value, "")
}
