import QtQuick
import Quonta.Theme
import Quonta.Widgets

// The keyboard-operable button of the relationship screens: enabled exactly while it has an
// action, Enter and Space run it, and a thin ring in the primary colour shows the keyboard focus.
FocusScope {
    id: relationAction

    property string label
    // Null disables the button.
    property var action: null
    readonly property bool active: action !== null && action !== undefined

    function activate() {
        const run = action
        if (run)
            run()
    }

    implicitWidth: button.width
    implicitHeight: button.height
    activeFocusOnTab: active
    enabled: active
    opacity: active ? 1 : 0.45

    Accessible.role: Accessible.Button
    Accessible.name: label
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: activate()

    QuontaButton {
        id: button
        objectName: "relationActionButton"
        label: relationAction.label
        variant: QuontaButton.Variant.Secondary
        leftPadding: 12
        rightPadding: 12
        topPadding: 6
        bottomPadding: 6
        action: relationAction.active ? () => relationAction.activate() : null
    }
    Rectangle {
        anchors.fill: button
        anchors.margins: -2
        radius: 10
        color: "transparent"
        border.width: 1.5
        border.color: Theme.colorScheme.primary
        visible: relationAction.activeFocus
    }
}
