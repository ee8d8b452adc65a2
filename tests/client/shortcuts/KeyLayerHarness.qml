import QtQuick
import Quonta.Core
import Quonta.Shortcuts

// A routed shell in miniature: the content carries the global map with its go-back action, a
// grid area and a detail area carry their maps, text fields sit in each, and a dialog sits in
// the overlay beside the content. `reached` counts the keys that got through to a plain item.
Window {
    id: win
    width: 400
    height: 300

    property FilterHistory history
    property int reached: 0

    component Plain: Item {
        width: 10
        height: 10
        Keys.onPressed: (event) => {
            win.reached++
            event.accepted = true
        }
    }
    component Field: TextInput {
        width: 100
        height: 20
    }

    Item {
        anchors.fill: parent

        FocusScope {
            objectName: "content"
            anchors.fill: parent
            focus: true
            KeyLayer.shortcuts: AppShortcuts.globalDefaults
            GoBackAction {
                history: win.history
            }

            Plain { objectName: "plain"; focus: true }
            Field { objectName: "field" }
            FocusScope {
                objectName: "grid"
                width: 200
                height: 100
                KeyLayer.shortcuts: AppShortcuts.gridDefaults
                Plain { objectName: "gridItem" }
                Field { objectName: "gridField" }
            }
            FocusScope {
                objectName: "detail"
                width: 200
                height: 100
                KeyLayer.shortcuts: AppShortcuts.detailDefaults
                Plain { objectName: "detailItem" }
                Field { objectName: "detailField" }
            }
        }

        Item {
            objectName: "overlay"
            anchors.fill: parent
            z: 100
            Plain { objectName: "dialog" }
        }
    }
}
