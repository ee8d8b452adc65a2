import QtQuick
import Quonta.Widgets
import Quonta.Localization
import Quonta.Boards
import Quonta.Create

// What the create page shows below its title bar: the landing, or the open board's workspace
// until the user leaves it.
Item {
    id: page

    readonly property string boardTitle: pageModel.openTitle
    readonly property CreatePageModel model: pageModel

    CreatePageModel {
        id: pageModel
        onCreationFailed: QuontaSnackBar.show(Localization.current.text("boardsUnavailable"))
    }

    Loader {
        objectName: "createLanding"
        anchors.fill: parent
        active: pageModel.workspace === null
        // Qt 6.4 refuses bound components in a Loader, hence the unqualified lookups.
        sourceComponent: CreateLanding { model: pageModel } // qmllint disable unqualified
    }
    Loader {
        objectName: "createWorkspace"
        anchors.fill: parent
        active: pageModel.workspace !== null
        sourceComponent: BoardWorkspace {
            model: pageModel.workspace // qmllint disable unqualified
        }
    }
}
