// The list's header and rows are components the ListView makes; Qt 6.4 refuses to make bound
// components there, so the lines that read the menu's and the list's ids through the context say
// so ("unqualified").
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls
import Quonta.Core
import Quonta.Localization
import Quonta.Theme
import Quonta.Widgets
import Quonta.TitleBar

// The search scope menu under the search field: a frosted frame with the 19 columns the search
// looks in, each switched by a tap, and a header that switches them all. It is modal without
// dimming: a press anywhere outside it, the scope button included, only closes it.
Popup {
    id: menu
    objectName: "searchScopeMenu"

    property AppScope scope: null
    readonly property var texts: Localization.current
    readonly property color onSurface: Theme.colorScheme.onSurface
    readonly property color primary: Theme.colorScheme.primary
    readonly property SearchScopeMenuModel rows: SearchScopeMenuModel {
        scope: menu.scope
        language: Localization.localeName
    }

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function iconName(icon) { return icon.replace(/_(rounded|outlined)$/, "") }

    x: 0
    width: 240
    height: Math.min(list.contentHeight + 16, (Window.window ? Window.window.height : 800) * 0.7 + 16)
    padding: 0
    modal: true
    // Undimmed: the barrier is clear, but it still holds every click and key of the window.
    dim: true
    focus: true
    // Closed on the release, so the press that closes it, held by the modal layer, never reaches
    // what lies beneath (the scope button would open it again).
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnReleaseOutside
    background: null
    Overlay.modal: ModalBarrier {}

    contentItem: GlassModalContainer { // qmllint disable deferred-property-id
        blurSigma: 30
        surfaceColor: menu.tint(Theme.colorScheme.surface, 0.65)
        borderColor: menu.tint(menu.onSurface, 0.10)
        showAmbientGlow: true

        ListView {
            id: list
            anchors.fill: parent
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: menu.rows
            header: Item {
                width: list.width // qmllint disable unqualified
                height: 32
                Text {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: menu.texts.text("searchScopesIncludes") // qmllint disable unqualified
                    font.family: Typography.family
                    font.pixelSize: 11
                    font.weight: 600
                    color: menu.tint(menu.onSurface, 0.5) // qmllint disable unqualified
                }
                QuontaTooltip {
                    objectName: "searchScopesAllButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    width: 32
                    height: 32
                    message: menu.rows.allOn ? menu.texts.text("searchScopesUnselectAll") : menu.texts.text("searchScopesSelectAll") // qmllint disable unqualified
                    MaterialIcon {
                        anchors.centerIn: parent
                        outlined: true
                        name: menu.rows.allOn ? "check_box" : "check_box_outline_blank" // qmllint disable unqualified
                        size: 20
                        color: menu.tint(menu.onSurface, 0.7) // qmllint disable unqualified
                    }
                    TapHandler { onTapped: menu.rows.setAll(!menu.rows.allOn) } // qmllint disable unqualified
                }
            }
            delegate: Item {
                id: row
                required property string column
                required property string label
                required property string icon
                required property bool included
                width: list.width // qmllint disable unqualified
                height: Math.max(16, rowLabel.implicitHeight) + 16
                Rectangle {
                    anchors.fill: parent
                    color: rowHover.hovered ? menu.tint(menu.onSurface, 0.06) : "transparent" // qmllint disable unqualified
                }
                MaterialIcon {
                    id: rowIcon
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: menu.iconName(row.icon) // qmllint disable unqualified
                    outlined: row.icon.endsWith("_outlined")
                    size: 16
                    color: row.included ? menu.primary : menu.tint(menu.onSurface, 0.4) // qmllint disable unqualified
                }
                Text {
                    id: rowLabel
                    x: rowIcon.x + 16 + 12
                    width: parent.width - x - 16 - (tick.visible ? 16 + 8 : 0)
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.label
                    elide: Text.ElideRight
                    font.family: Typography.family
                    font.pixelSize: 12
                    color: menu.onSurface // qmllint disable unqualified
                }
                MaterialIcon {
                    id: tick
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.included
                    name: "check"
                    size: 16
                    color: menu.primary // qmllint disable unqualified
                }
                HoverHandler { id: rowHover }
                TapHandler { onTapped: menu.rows.toggle(row.column) } // qmllint disable unqualified
            }
        }
    }
}
