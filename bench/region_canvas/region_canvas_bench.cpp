// The regions tool's canvas on a real window (run under Xvfb with OpenGL):
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl \
//     ENGINE_NATIVE_LIB_DIR=build/bin build/bin/bench_region_canvas
//
// A 3000 x 2000 picture with 200 saved regions (150 rectangles, 50 polygons of 500 vertices) is
// opened in the detail viewer with the regions tool running. Then, once with the canvas shown
// and once with it hidden (the yardstick: the same viewer, the same events, in the same run):
// (a) a rectangle drag of 300 pointer moves, one per frame;
// (b) 300 frames of the pointer hovering across the picture.
// Each frame time is the time from the pointer event to the next frame drawn (a frame is asked
// for after every event, so one that changes nothing still counts its handling and a frame). Prints the p95 of
// each and the ratios (target within 1.5x).
#include "asset_display_scope.h"
#include "asset_display_view_state.h"
#include "core/grid/grid_scope.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "support/bench_windows.h"
#include "support/event_loop_waits.h"
#include "support/named_regions.h"
#include "support/open_grid.h"
#include "support/quick_items.h"
#include "support/temporary_libraries.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QtMath>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <clocale>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AnimatedPicturesPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetHoverPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetDisplayPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_MediaWorkbenchPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_BoardsPlugin)

namespace {

// Every wait sleeps between events: a loop that never waited would take a core from the frames
// it times.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    return benchsupport::waitUntil(done, ms, 2);
}

QQuickItem *findNamed(QQuickItem *root, const char *name)
{
    return benchsupport::findNamedItem(root, name);
}

SpatialSelectionGeometry shapeAt(int i, QRandomGenerator &random)
{
    const double cx = 0.1 + random.bounded(0.8), cy = 0.1 + random.bounded(0.8), r = 0.02 + random.bounded(0.06);
    if (i % 4 != 3)
        return SpatialSelectionGeometry::rectangle(cx - r, cy - r, 2 * r, 2 * r);
    // A star of 500 vertices: simple, every vertex distinct.
    QList<SpatialPoint> points;
    for (int k = 0; k < 500; ++k) {
        const double a = 2 * M_PI * k / 500, radius = r * (k % 2 ? 0.7 : 1.0);
        points << SpatialPoint{cx + radius * std::cos(a), cy + radius * std::sin(a)};
    }
    return SpatialSelectionGeometry::polygon(points);
}

double percentile95(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(int(values.size() * 0.95));
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QImage harbour(3000, 2000, QImage::Format_RGB32);
    {
        QPainter p(&harbour);
        QLinearGradient g(0, 0, 3000, 2000);
        g.setColorAt(0, QColor("#1d5c8a"));
        g.setColorAt(1, QColor("#e0a040"));
        p.fillRect(harbour.rect(), g);
    }
    quonta_test::TemporaryLibraries libraries;
    libraries.startEngine();
    libraries.openNext(QStringLiteral("Regions"));
    const QString picture = libraries.importPictures({{QStringLiteral("harbour.png"), harbour}}).value(0);
    if (picture.isEmpty()) {
        std::printf("the picture was not imported\n");
        return 1;
    }
    QRandomGenerator random(7);
    QElapsedTimer clock;
    clock.start();
    int saved = 0;
    for (int i = 0; i < 200; ++i) {
        try {
            quonta_test::saveNamedRegion(picture, shapeAt(i, random), QStringLiteral("Region %1").arg(i + 1));
            ++saved;
        } catch (const std::exception &e) {
            std::printf("region %d not saved: %s\n", i, e.what());
        }
    }
    std::printf("saved %d regions in %.1f s\n", saved, clock.elapsed() / 1000.0);

    AppScope scope({}, benchsupport::engineGrid());
    benchsupport::openGrid(scope);
    if (!spinUntil([&] { return GridScope::of(scope).assetGridProvider()->loadedCount() > 0; }, 30000)) {
        std::printf("the grid never loaded\n");
        return 1;
    }
    benchsupport::BenchWindows windows;
    std::unique_ptr<QQuickWindow> window = windows.open("import QtQuick\nimport Quonta.AssetDisplay\nWindow { width: 1440; height: 900; visible: true; color: 'black'\n"
                                                        "  property alias view: view\n  AssetDisplayView { id: view; anchors.fill: parent } }");
    if (!window)
        return 1;
    auto *view = window->property("view").value<QQuickItem *>();
    view->setProperty("scope", QVariant::fromValue(&scope));
    FilterHistory *history = NavigationScope::of(scope).filterHistoryProvider();
    QObject::connect(history, &FilterHistory::changed, view, [&] {
        const NavigationState current = history->currentState();
        const auto *detail = std::get_if<DetailViewState>(&current);
        view->setProperty("assetId", detail ? detail->assetId : QString());
    });
    std::printf("renderer: %s\n", window->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL ? "OpenGL" : "other");
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] {
        ++frames;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    spinUntil([&] { return frames > 2; }, 10000);

    AssetDisplayActions().open(&scope, picture);
    auto *viewer = view->property("viewer").value<AssetDisplayViewState *>();
    QQuickItem *shown = nullptr;
    if (!spinUntil([&] {
            shown = findNamed(window->contentItem(), "imagePreviewPicture");
            return viewer->shownId() == picture && shown && shown->property("status").toInt() == 1;
        }, 20000)) {
        std::printf("the picture never showed\n");
        return 1;
    }
    MediaToolSessionController::of(scope).activate(picture, *MediaToolCatalog::byId(QLatin1String(MediaToolIds::regions)));
    QQuickItem *canvas = nullptr;
    if (!spinUntil([&] { return (canvas = findNamed(window->contentItem(), "regionEditorCanvas")) != nullptr; }, 10000)) {
        std::printf("the canvas never showed\n");
        return 1;
    }
    spinUntil([] { return false; }, 1000); // the regions read and drawn
    RegionEditorController *editor = RegionEditors::of(scope).regionEditorProvider(picture);
    QQuickItem *box = findNamed(window->contentItem(), "imageZoomViewport");
    const QPointF origin = box->mapToScene(QPointF(0, 0));
    const QSizeF size = box->size();

    // One pointer event, then the time to the next frame.
    const auto step = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        const int before = frames;
        QElapsedTimer t;
        t.start();
        QMouseEvent event(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
        // A frame follows every event, also one that changed nothing on screen.
        window->update();
        spinUntil([&] { return frames > before; }, 1000);
        return t.nsecsElapsed() / 1e6;
    };
    const auto run = [&](bool canvasShown, QList<double> &drag, QList<double> &hover) {
        canvas->setVisible(canvasShown);
        spinUntil([] { return false; }, 300);
        editor->cancel();
        editor->chooseMode(RegionEditorMode::Rectangle);
        const QPointF start = origin + QPointF(size.width() * 0.2, size.height() * 0.2);
        step(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 0; i < 300; ++i)
            drag << step(QEvent::MouseMove, start + QPointF(i * size.width() * 0.002, i * size.height() * 0.0015), Qt::LeftButton);
        step(QEvent::MouseButtonRelease, start + QPointF(299 * size.width() * 0.002, 299 * size.height() * 0.0015), Qt::NoButton);
        editor->cancel();
        editor->chooseMode(RegionEditorMode::Select);
        for (int i = 0; i < 300; ++i) {
            const double f = i / 300.0;
            hover << step(QEvent::MouseMove, origin + QPointF(size.width() * (0.1 + 0.8 * f), size.height() * (0.5 + 0.3 * std::sin(f * 12))),
                          Qt::NoButton);
        }
    };
    QList<double> drag, hover, bareDrag, bareHover;
    run(true, drag, hover);
    run(false, bareDrag, bareHover);
    const double pd = percentile95(drag), ph = percentile95(hover), bd = percentile95(bareDrag), bh = percentile95(bareHover);
    std::printf("(a) rectangle drag, 300 frames: p95 %.2f ms with the canvas, %.2f ms without, ratio %.2f (target <= 1.5)\n", pd, bd,
                pd / std::max(0.001, bd));
    std::printf("(b) hovering, 300 frames: p95 %.2f ms with the canvas, %.2f ms without, ratio %.2f (target <= 1.5)\n", ph, bh,
                ph / std::max(0.001, bh));
    return 0;
}
