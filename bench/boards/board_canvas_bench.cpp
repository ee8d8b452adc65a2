// One card dragged across a board of 200 cards in the board workspace, 300 pointer moves each
// timed to the frame that shows it, beside the same board drawn as plain Image items (the same
// previews at the same places under the same view) with one of them dragged by the same moves,
// in the same run. Run it under the renderer to be measured (Xvfb with Mesa's llvmpipe:
// QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl); it prints the figures, asserts nothing.
//
//   bench_board_canvas [moves=300]
#include "api/boards.h"
#include "api/api_server.h"
#include "api/init.h"
#include "bridge/wait_for.h"
#include "data/canonical_board_repository.h"
#include "logic/board_edit_session.h"
#include "support/temporary_libraries.h"
#include "ui/board_workspace_model.h"
#include "support/bench_windows.h"
#include "support/window_ticks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_BoardsPlugin)

namespace {

constexpr int kCards = 200, kColumns = 20;
constexpr double kCardWidth = 150, kCardHeight = 112, kStepX = 170, kStepY = 200;

constexpr auto kBoard = R"(
import QtQuick
import QtQuick.Window
import Quonta.Boards
Window {
    id: host
    width: 1280; height: 800; visible: true
    required property BoardWorkspaceModel model
    BoardWorkspace { anchors.fill: parent; model: host.model }
}
)";

// The same cards as plain pictures: the canvas's view, one Image each, the first dragged.
constexpr auto kBare = R"(
import QtQuick
import QtQuick.Window
Window {
    width: 1280; height: 800; visible: true
    property var sources: []
    property var places: []
    property matrix4x4 view
    property real topOffset: 0
    Item {
        y: topOffset
        width: parent.width; height: parent.height - topOffset
        clip: true
        Item {
            transform: Matrix4x4 { matrix: view }
            Repeater {
                model: sources.length
                delegate: Image {
                    required property int index
                    objectName: "bareCard"
                    x: places[index].x; y: places[index].y
                    width: places[index].width; height: places[index].height
                    source: sources[index]
                    asynchronous: true
                    fillMode: Image.PreserveAspectCrop
                    DragHandler {}
                }
            }
        }
    }
}
)";

// Presses on `card`, moves the pointer `moves` times by (3, 1.5) px, each timed to its frame,
// and releases.
std::vector<double> drag(QQuickWindow &w, QQuickItem *card, int moves)
{
    QPointF at = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    std::vector<double> frames;
    for (int i = 0; i < moves; ++i) {
        at += QPointF(3, 1.5);
        frames.push_back(benchsupport::toFrame(w, [&] { QTest::mouseMove(&w, at.toPoint()); }));
    }
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    return frames;
}

// The pictures under `root` that are decoded and shown: plain Images, or the thumbnails' own
// rounded pictures.
int picturesShown(QQuickItem *root)
{
    const bool picture = root->inherits("QQuickImage") || root->inherits("RoundedPicture");
    int shown = picture && root->property("status").toInt() == 1 && root->isVisible();
    for (QQuickItem *child : root->childItems())
        shown += picturesShown(child);
    return shown;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int moves = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    benchsupport::BenchWindows windows;
    quonta_test::TemporaryLibraries libraries;
    libraries.startEngine();
    libraries.openNext(QStringLiteral("Boards"));
    QList<std::pair<QString, QImage>> pictures;
    for (int i = 0; i < kCards; ++i) {
        QImage image(1024, 768, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 120 + i % 120, 110 + (i * 7) % 140));
        pictures.append({QStringLiteral("board/%1.png").arg(i), image});
    }
    const QStringList ids = libraries.importPictures(pictures);
    if (ids.size() != kCards) {
        std::fprintf(stderr, "the pictures could not be imported\n");
        return 1;
    }
    const QString libraryFolder = quonta::waitFor(api::getLibraryPath());
    QStringList previews;
    for (const QString &id : ids)
        previews.append(QDir(libraryFolder).filePath(QStringLiteral("cache/previews/medium/%1.jpg").arg(id)));
    if (!benchsupport::waitUntil([&] { return std::all_of(previews.begin(), previews.end(), [](const QString &p) { return QFileInfo::exists(p); }); },
                   60000)) {
        std::fprintf(stderr, "the previews were not made\n");
        return 1;
    }

    AppScope scope;
    // The cards ask the loopback server for their previews, as in the program.
    benchsupport::startWindowScope(scope, quonta::waitFor(api::startApiServer()));
    quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future());
    // The previews are found under the library's folder once the window's scope knows it.
    benchsupport::waitUntil([&] { return !RuntimeScope::of(scope).libraryPathSyncProvider()->state().value_or(QString()).isEmpty(); }, 10000);
    auto repository = CanonicalBoardRepository::make(api::getCurrentLibraryId());
    QList<AssetBoardItem> items;
    for (int i = 0; i < kCards; ++i)
        items.append(AssetBoardItem(QStringLiteral("card-%1").arg(i), ids[i],
                                    {40 + (i % kColumns) * kStepX, 40 + double(i / kColumns) * kStepY}, {kCardWidth, kCardHeight}));
    const Board created = quonta::waitFor(repository->createBoard(QStringLiteral("Bench")));
    const Board board = quonta::waitFor(repository->saveBoard(created.withItems(items)));

    BoardWorkspaceModel model(BoardWorkspaceModel::Dependencies{.scope = &scope, .repository = repository}, board);
    auto ours = windows.open(kBoard, {{QStringLiteral("model"), QVariant::fromValue(&model)}});
    if (!ours)
        return 1;
    QQuickItem *root = ours->contentItem();
    if (!benchsupport::waitUntil([&] { return benchsupport::namedItems(root, QStringLiteral("boardCard")).size() == kCards; }, 20000)) {
        std::fprintf(stderr, "the board shows no cards\n");
        return 1;
    }
    model.fitView();
    QQuickItem *viewer = benchsupport::namedItems(root, QStringLiteral("boardCanvasView")).value(0);
    QQuickItem *area = benchsupport::namedItems(root, QStringLiteral("boardCanvasArea")).value(0);
    // Every card's picture decoded and shown before the drag starts.
    if (!benchsupport::waitUntil([&] { return picturesShown(root) >= kCards; }, 30000))
        std::fprintf(stderr, "only %d of the cards' pictures are shown\n", picturesShown(root));

    auto bare = windows.open(kBare);
    if (!bare || !viewer || !area)
        return 1;
    QVariantList sources, places;
    for (int i = 0; i < kCards; ++i) {
        sources.append(QUrl::fromLocalFile(previews[i]));
        places.append(QRectF(items[i].position().x, items[i].position().y, kCardWidth, kCardHeight));
    }
    bare->setProperty("topOffset", area->mapToScene(QPointF(0, 0)).y());
    bare->setProperty("view", viewer->property("matrix"));
    bare->setProperty("places", places);
    bare->setProperty("sources", sources);
    QQuickItem *bareRoot = bare->contentItem();
    if (!benchsupport::waitUntil([&] { return picturesShown(bareRoot) >= kCards; }, 30000))
        std::fprintf(stderr, "only %d of the plain pictures are shown\n", picturesShown(bareRoot));
    // A few frames of each first, so neither window's first frames fall in its figures.
    for (int i = 0; i < 5; ++i) {
        benchsupport::toFrame(*ours, [] {});
        benchsupport::toFrame(*bare, [] {});
    }

    // A look at both boards before the drag: QUONTA_SHOT_DIR names the folder.
    if (const QString shots = qEnvironmentVariable("QUONTA_SHOT_DIR"); !shots.isEmpty()) {
        ours->grabWindow().save(QDir(shots).filePath(QStringLiteral("board-canvas-bench.png")));
        bare->grabWindow().save(QDir(shots).filePath(QStringLiteral("board-canvas-bench-plain.png")));
    }
    const benchsupport::FrameFigures dragged = benchsupport::frameFigures(drag(*ours, benchsupport::namedItems(root, QStringLiteral("boardCard")).value(0), moves));
    const benchsupport::FrameFigures plain = benchsupport::frameFigures(drag(*bare, benchsupport::namedItems(bareRoot, QStringLiteral("bareCard")).value(0), moves));
    const auto api = QQuickWindow::graphicsApi();
    std::printf("renderer %s, %d cards, %d moves, view scale %.2f\n",
                api == QSGRendererInterface::OpenGL ? "OpenGL" : api == QSGRendererInterface::Software ? "software" : "other", kCards,
                moves, viewer->property("viewScale").toDouble());
    std::printf("card drag to frame: board median %6.2f p95 %6.2f max %6.2f ms | plain Images median %6.2f p95 %6.2f max %6.2f ms | "
                "p95 ratio %.2f (at most 1.5)\n",
                dragged.median, dragged.p95, dragged.most, plain.median, plain.p95, plain.most, dragged.p95 / std::max(0.01, plain.p95));
    // The drag's end saved the board: wait for it so the library closes with nothing in flight.
    quonta::waitFor(model.session().pending());
    return 0;
}
