// The relationship graph's canvas panned and zoomed, each step timed to the frame that shows
// it, beside a bare Flickable of as many Rectangles over a Shape of as many lines at the same
// places, in the same run. The graph is a walk of a temporary library: a hub of 150 neighbours,
// the first 31 of them linked to fourteen others each, so the walk holds 120 boxes and about 240
// lines. Run it under the renderer to be measured (Xvfb with Mesa's llvmpipe:
// QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl); it prints the figures, asserts nothing.
//
//   bench_graph_canvas [steps=240]
#include "api/api_server.h"
#include "api/init.h"
#include "bridge/wait_for.h"
#include "core/runtime/runtime_scope.h"
#include "features/asset_graph/asset_graph_view_state.h"
#include "features/asset_graph/logic/graph_geometry.h"
#include "features/asset_relationships/data/relationship_repository.h"
#include "hub_library.h"
#include "support/temporary_libraries.h"
#include "support/bench_windows.h"
#include "support/window_ticks.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// Times a relationship graph view against a plain QML scene of the same shapes. It seeds a
// temporary library through the loopback API, opens the graph on the hub picture and waits until
// the view state has loaded. Only then does it copy the box and line positions out of that state
// into a second, bare window, so both draw the same layout. One loop then gives both windows the
// same pan or zoom at each step and collects two lists of frame times, which are summed up and
// printed side by side. The exit code is 1 when the setup fails; a poor ratio still exits with 0.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGraphPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetRelationshipsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetDisplayPlugin)

namespace {

// Both required properties have to be supplied when the window is created. The view alias is how
// main reaches the AssetGraphView, and through it the state object.
constexpr auto kGraph = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.AssetGraph
Window {
    id: host
    width: 1280; height: 800; visible: true
    required property AppScope scope
    required property string assetId
    property alias view: view
    AssetGraphView { id: view; anchors.fill: parent; scope: host.scope; assetId: host.assetId }
}
)";

// The same boxes and lines drawn bare.
constexpr auto kBare = R"(
import QtQuick
import QtQuick.Shapes
import QtQuick.Window
Window {
    width: 1280; height: 800; visible: true
    property var boxes: []
    property var edges: []
    property real boxWidth: 180
    property real boxHeight: 72
    property alias view: view
    property alias scene: scene
    Flickable {
        id: view
        anchors.fill: parent
        contentWidth: 6000; contentHeight: 6000
        Item {
            id: scene
            transformOrigin: Item.TopLeft
            Shape {
                ShapePath {
                    id: lines
                    strokeColor: "#888"; strokeWidth: 1.5; fillColor: "transparent"
                    PathMultiline { paths: edges }
                }
            }
            Repeater {
                model: boxes.length
                delegate: Rectangle {
                    required property int index
                    x: boxes[index].x; y: boxes[index].y
                    width: boxWidth; height: boxHeight; radius: 10
                    color: "#2b2f3a"; border.color: "#6C63FF"; border.width: 1
                }
            }
        }
    }
}
)";

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Text that is not a number reads as 0 and so becomes 20 steps. Zooming begins at step 40, so
    // a run of 40 steps or fewer only pans.
    const int steps = argc > 1 ? std::max(20, std::atoi(argv[1])) : 240;
    benchsupport::BenchWindows windows;
    quonta_test::TemporaryLibraries libraries;
    libraries.startEngine();
    libraries.openNext(QStringLiteral("Graph"));
    constexpr int kNeighbours = 150, kLinked = 31;
    // One picture more than the neighbours, because ids[0] is the hub and ids[1] to ids[150]
    // surround it. importHub returns an empty list for a partial import too, so the check below
    // covers both cases.
    const QStringList ids = importHub(libraries, 1 + kNeighbours);
    if (ids.isEmpty()) {
        std::fprintf(stderr, "the pictures could not be imported\n");
        return 1;
    }
    const quint16 port = quonta::waitFor(api::startApiServer());
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    linkHub(ids, kNeighbours, base);
    {
        CanonicalRelationshipRepository seeding(base, api::getCurrentLibraryId());
        // The targets stay within ids[1] to ids[119], which with the hub make 120 pictures. For i
        // = 1, k = 1 the target is ids[8]; for i = 31, k = 14 the sum 128 wraps to 9 and gives
        // ids[10]. The offset k * 7 runs from 7 to 98, never a multiple of 119, so no picture is
        // linked to itself.
        for (int i = 1; i <= kLinked; ++i)
            for (int k = 1; k <= 14; ++k)
                quonta::waitFor(seeding.attach(ids[i], ids[1 + (i - 1 + k * 7) % 119], QStringLiteral("related"), QStringLiteral("reference")));
        seeding.close();
    }

    AppScope scope;
    benchsupport::startWindowScope(scope, port);
    quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future());

    // The window holds a pointer to scope. Being declared later, it is destroyed first, while
    // scope still exists.
    auto ours = windows.open(kGraph, {{QStringLiteral("scope"), QVariant::fromValue(&scope)}, {QStringLiteral("assetId"), ids[0]}});
    if (!ours)
        return 1;
    auto *state = ours->property("view").value<QQuickItem *>()->property("state").value<AssetGraphViewState *>();
    // The null test has to come first, since the wait dereferences state. Waiting for boxes as
    // well as for not being busy keeps an empty layout from being copied below.
    if (!state || !benchsupport::waitUntil([&] { return state->started() && !state->busy() && !state->boxes().isEmpty(); }, 60000)) {
        std::fprintf(stderr, "the graph did not load\n");
        return 1;
    }
    QQuickItem *viewport = benchsupport::namedItems(ours->contentItem(), QStringLiteral("graphViewport")).value(0);
    if (!viewport)
        return 1;

    QVariantList boxes, edges;
    for (const GraphBox &b : state->boxes())
        boxes.append(QPointF(b.x, b.y));
    const QPointF middle(GraphGeometry::kBoxWidth / 2, GraphGeometry::kBoxHeight / 2);
    // The bare rectangles hang from their top-left points, so both line ends are moved by half a
    // box. The inner list is wrapped in a QVariant so that append adds it as one nested path
    // instead of joining its two points to the outer list.
    for (const GraphEdge &e : state->edges())
        edges.append(QVariant(QVariantList{e.source + middle, e.target + middle}));
    auto bare = windows.open(kBare, {{QStringLiteral("boxes"), boxes}, {QStringLiteral("edges"), edges}});
    if (!bare)
        return 1;
    auto *view = bare->property("view").value<QObject *>();
    auto *scene = bare->property("scene").value<QQuickItem *>();
    // These results are dropped: the first frames carry one-off setup work that would distort the
    // figures.
    for (int i = 0; i < 5; ++i) {
        benchsupport::toFrame(*ours, [] {});
        benchsupport::toFrame(*bare, [] {});
    }

    // Pans of 4 px, then zooms by 1 %, in and out, at the same pace on both.
    std::vector<double> graph, plain;
    double scale = 0.6, x = 0;
    // Both windows start at scale 0.6, set outside the timed steps so that the jump is not
    // counted.
    QMetaObject::invokeMethod(viewport, "showAt", Q_ARG(double, scale), Q_ARG(double, x), Q_ARG(double, 0.0));
    scene->setScale(scale);
    for (int i = 0; i < steps; ++i) {
        // Blocks of 40 steps alternate: 0 to 39 pan, 40 to 79 shrink, 80 to 119 pan, 120 to 159
        // grow. The scale goes from 0.6 to about 0.40 and back to about 0.60, while x reaches -160
        // after the first block and holds during a zoom.
        const bool zoom = (i / 40) % 2 == 1;
        if (zoom)
            scale *= (i / 80) % 2 ? 1.01 : 0.99;
        else
            x -= 4;
        // The windows take turns within each step, so a slow spell of the machine tends to fall on
        // both lists.
        graph.push_back(benchsupport::toFrame(*ours, [&] {
            QMetaObject::invokeMethod(viewport, "showAt", Q_ARG(double, scale), Q_ARG(double, x), Q_ARG(double, 0.0));
        }));
        // x is an offset of the content and contentX a scroll position, hence the opposite sign: x
        // = -160 becomes contentX = 160.
        plain.push_back(benchsupport::toFrame(*bare, [&] {
            if (zoom)
                scene->setScale(scale);
            else
                view->setProperty("contentX", -x);
        }));
    }
    const auto a = benchsupport::frameFigures(graph), b = benchsupport::frameFigures(plain);
    const auto api = QQuickWindow::graphicsApi();
    std::printf("renderer %s, %lld boxes, %lld lines, %d steps\n",
                api == QSGRendererInterface::OpenGL ? "OpenGL" : api == QSGRendererInterface::Software ? "software" : "other",
                qlonglong(state->boxes().size()), qlonglong(state->edges().size()), steps);
    // The floor of 0.01 ms keeps the division finite. A canvas p95 of 12 ms over a bare 8 ms
    // prints 1.50.
    std::printf("graph pan and zoom to frame: canvas median %6.2f p95 %6.2f max %6.2f ms | bare median %6.2f p95 %6.2f max %6.2f ms | "
                "p95 ratio %.2f (at most 1.5)\n",
                a.median, a.p95, a.most, b.median, b.p95, b.most, a.p95 / std::max(0.01, b.p95));
    return 0;
}
