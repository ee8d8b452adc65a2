// Thirty characters typed into the name of a rule with 5 triggers and 10 actions, each keystroke
// timed to the frame that shows it, beside a bare Column of as many Text rows rebound to the same
// text; then a 25-node flow panned and zoomed at a fixed speed, each frame timed, beside a bare
// Flickable of as many Rectangles and ShapePaths. Run it under the renderer to be measured
// (Xvfb with Mesa's llvmpipe: QT_QPA_PLATFORM=xcb); it prints the figures, asserts nothing.
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "features/automation/ui/flow/flow_graph_controller.h"
#include "features/automation/ui/rule_editor_state.h"
#include "localization/app_localizations.h"
#include "features/icons/icon_resolver.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"
#include "support/window_ticks.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "../support/frame_figures.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// The QML modules are linked in statically. Each import here pulls a module's plugin into the
// program; without it, the matching import in the QML below, or in a module that it uses, could
// not be resolved at run time.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SmartFoldersPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterFilterPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AutomationEditorPlugin)

namespace {

// The window opens with no state. main sets editorState afterwards, and the binding carries it to
// the content, so building the window and filling it are separate steps.
constexpr auto kBuilder = R"(
import QtQuick
import QtQuick.Window
import Quonta.AutomationEditor
Window {
    id: host
    width: 920; height: 760; visible: true
    property RuleEditorState editorState: null
    RuleEditorContent { anchors.fill: parent; state: host.editorState }
}
)";

// Fifteen rows stand for 5 triggers and 10 actions. Every delegate's text reads name, so one write
// to that property rebinds all of them.
constexpr auto kBareRows = R"(
import QtQuick
import QtQuick.Window
Window {
    width: 920; height: 760; visible: true
    property string name: ""
    Column { Repeater { model: 15; delegate: Text { required property int index; text: name + " " + index } } }
}
)";

// The alias puts the canvas's controller on the root object, where main can set it through
// setProperty.
constexpr auto kFlow = R"(
import QtQuick
import QtQuick.Window
import Quonta.AutomationEditor
Window {
    width: 1200; height: 760; visible: true
    property alias controller: canvas.controller
    FlowCanvas { id: canvas; anchors.fill: parent }
}
)";

// The rectangles are laid out nine to a row: index 24 falls in column 6 of row 2, at x = 100 + 6 *
// 250 = 1600 and y = 90 + 2 * 190 = 470. The two aliases let main pan the view and scale the
// scene.
constexpr auto kBareFlow = R"(
import QtQuick
import QtQuick.Shapes
import QtQuick.Window
Window {
    width: 1200; height: 760; visible: true
    property alias view: view
    property alias scene: scene
    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: 6000; contentHeight: 3000
        Item {
            id: scene
            Repeater {
                model: 25
                delegate: Rectangle { required property int index; x: 100 + (index % 9) * 250; y: 90 + Math.floor(index / 9) * 190
                                      width: 190; height: 132; radius: 12; color: "#333"; border.color: "#6C63FF"; border.width: 1.5 }
            }
            Shape {
                Repeater {
                    model: 24
                    delegate: Item {}
                }
                ShapePath { strokeColor: "#888"; strokeWidth: 2; fillColor: "transparent"; startX: 290; startY: 156
                            PathLine { x: 2290; y: 156 } PathLine { x: 290; y: 346 } PathLine { x: 2290; y: 346 } PathLine { x: 290; y: 536 } }
            }
        }
    }
}
)";

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    registerThemeFonts();
    quonta::waitFor(EngineLib::instance().init());
    // Holds the app data and the library, and is deleted with them when main returns. Being
    // declared before the QML engine and the windows, it is destroyed after them.
    QTemporaryDir work;
    quonta::waitFor(api::setupAppDataDir(work.filePath(QStringLiteral("app-data"))));
    // Each of these steps is awaited before the next starts: the engine is up first, then its data
    // folder is set, and only then is a library created.
    quonta::waitFor(api::createLibrary({.name = QStringLiteral("Bench.quonta"), .parentDir = work.path()}));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    WindowUi ui{WindowUi::Dependencies{}};
    ui.provideTo(engine);
    IconResolver icons{nullptr};
    quonta::provideToQml(engine, &icons);
    AppScope scope;
    const auto texts = lookupAppLocalizations(QLocale(QStringLiteral("en")));
    MenuContext context;
    // The context holds a pointer to scope, and its callback refers to texts. Both live until main
    // ends and so outlast the editor states made in the blocks below.
    context.scope = &scope;
    context.texts = [&texts]() -> const AppLocalizations & { return *texts; };

    const auto makeState = [&](int triggers, int actions) {
        // The draft is looked up by a seed that carries the number of actions, so the two
        // scenarios, bench-10 and bench-19, ask for different drafts.
        AutomationRuleDraftSeed seed{QStringLiteral("bench-%1").arg(actions), std::nullopt, AutomationCatalogState::fromEngine()};
        auto state = std::make_unique<RuleEditorState>(context, automationRuleDraftProvider(scope).get(seed),
                                                       lookupAppLocalizations(QLocale(QStringLiteral("en"))));
        // Starts at 1, so a request for 5 triggers adds four: schedule for i = 1 and 3, import for
        // i = 2 and 4. The total of five therefore relies on the draft starting with one.
        for (int i = 1; i < triggers; ++i)
            state->chooseTriggerKind(std::nullopt, i % 2 ? QStringLiteral("core.trigger.onSchedule") : QStringLiteral("core.trigger.onImport"));
        for (int i = 0; i < actions; ++i)
            state->addCatalogAction(QStringLiteral("core.asset.rating.set"));
        return state;
    };

    // Keystrokes into the name.
    const QString typed = QStringLiteral("Sort the new pictures by stars");
    {
        // Declared before the windows because QML receives only a raw pointer to it. Locals are
        // destroyed in reverse order, so the state outlives the windows' handles.
        auto state = makeState(5, 10);
        auto builder = benchsupport::openWindow(engine, kBuilder);
        auto bare = benchsupport::openWindow(engine, kBareRows);
        if (!builder || !bare)
            return 1;
        // The first frame with the rows laid out is not a keystroke's.
        benchsupport::toFrame(*builder, [&] { builder->setProperty("editorState", QVariant::fromValue(state.get())); });
        std::vector<double> ours, plain;
        QString name;
        // The name grows by one character a pass ("S", "So", "Sor") for 30 passes. The two windows
        // take turns within a pass, so a change in the machine's load affects both series.
        for (const QChar c : typed) {
            name += c;
            // The name is set on the state directly, so the figure runs from the change of state
            // to the frame and leaves out the handling of a key event.
            ours.push_back(benchsupport::toFrame(*builder, [&] { state->setName(name); }));
            plain.push_back(benchsupport::toFrame(*bare, [&] { bare->setProperty("name", name); }));
        }
        benchsupport::printBeside("keystroke to frame", benchsupport::frameFigures(ours), benchsupport::frameFigures(plain));
    }

    // Pan and zoom over a 25-node flow.
    {
        auto state = makeState(5, 19);
        // Placed between the state and the window for the sake of lifetime: it refers to the state
        // and is itself referred to by the canvas, so it has to be destroyed after the one and
        // before the other.
        FlowGraphController controller;
        controller.setEditor(state.get());
        auto flow = benchsupport::openWindow(engine, kFlow);
        auto bare = benchsupport::openWindow(engine, kBareFlow);
        if (!flow || !bare)
            return 1;
        // The result is dropped on purpose: the frame that first lays out the nodes would distort
        // the pan figures.
        benchsupport::toFrame(*flow, [&] { flow->setProperty("controller", QVariant::fromValue(&controller)); });
        // The Flickable is handled through its properties, as its C++ class is not public in Qt.
        // The scene is an ordinary item, so its scale can be set directly.
        auto *view = bare->property("view").value<QObject *>();
        auto *scene = bare->property("scene").value<QQuickItem *>();
        std::vector<double> ours, plain;
        for (int i = 0; i < 240; ++i) {
            // Pan and zoom alternate in blocks of 40 frames: 0 to 39 pan, 40 to 79 zoom, and so
            // on, which gives 120 frames of each.
            const bool zoom = (i / 40) % 2 == 1;
            // The zoom blocks go out, in, out: 0.99 at frames 40 to 79, 1.01 at 120 to 159, 0.99
            // at 200 to 239. The scale falls to about 0.67, returns to nearly 1 and ends near 0.67
            // again, so it never drifts far.
            const qreal factor = (i / 80) % 2 ? 1.01 : 0.99;
            ours.push_back(benchsupport::toFrame(*flow, [&] {
                // The point (600, 380) is the middle of the 1200 by 760 window.
                if (zoom)
                    controller.zoomAt(factor, 600, 380);
                else
                    controller.panBy(-4, 0);
            }));
            plain.push_back(benchsupport::toFrame(*bare, [&] {
                if (zoom)
                    scene->setScale(scene->scale() * factor);
                else
                    view->setProperty("contentX", view->property("contentX").toReal() + 4);
            }));
        }
        benchsupport::printBeside("flow frame (pan and zoom)", benchsupport::frameFigures(ours), benchsupport::frameFigures(plain));
        // Printed so that the reader can check that the rule really gave the number of nodes the
        // scenario is meant to have.
        std::printf("nodes %d\n", controller.nodes()->count());
    }
    return 0;
}
