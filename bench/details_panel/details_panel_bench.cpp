// bench_details_panel [assets]: on a library of 100,000 assets (or QUONTA_BENCH_LIBRARY), selects
// 200 assets of the grid in turn and times each from the selection to the frame that shows the
// asset's header and Properties, beside the bare getAssetById, getAssetColors and
// getAssetSocialMetadata calls for the same assets, and beside a bare QML pane of the same fields
// set from those calls. Prints medians, the 95th percentile, the slowest frame and how many took
// over 50 ms, and what a frame with nothing changed costs.
#include "support/bench_library.h"
#include "support/open_grid.h"
#include "widgets/offscreen_stage.h"

#include "api/assets/read.h"
#include "bridge/engine_lib.h"
#include "api/colors.h"
#include "features/asset_details/asset_details_panel_state.h"
#include "core/grid/grid_selection.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

// Steps a live details pane through a run of selections and holds its times against two
// yardsticks: the bare calls, and a plain pane drawn on a second stage. Assets come from an opened
// grid, and each is pushed through the selection notifiers until the pane's state has caught up
// and a frame has followed. Waits pump the event loop, and a counter fed by frameSwapped shows
// that drawing took place. The order matters: the engine starts before the library opens, and the
// grid must settle before its assets are copied.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LibraryPanelPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetDetailsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TagHoverPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterControlPlugin)

namespace {

// Times are in milliseconds. over50 counts samples strictly above 50, so one of exactly 50.0 is
// left out.
struct Figures {
    double median, p95, max;
    int over50;
};

// Sorts its own copy, so the caller's samples stay in run order. The list must hold at least one
// sample: with none, ms.size() - 1 wraps round and ms.back() has nothing to return.
Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    // Picks a real sample by rank, without interpolation. With 200 samples, 0.5 gives index 100
    // and 0.95 gives index 190; with 50, 0.95 gives 47. The min keeps a q of 1 on the last
    // element.
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    return {at(0.5), at(0.95), ms.back(), int(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 50; }))};
}

// Tests the condition before the clock, so one that already holds returns true without handling
// any event. The limit is looked at only between passes, so a slow event handler can overrun it.
bool waitUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        // Frames and state changes arrive through the event loop, so a plain sleep here would hold
        // back what is being waited for. The 5 ms cap brings control back to the condition even
        // when events keep coming.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QGuiApplication, whose constructor picks the platform plugin. A platform
    // set by the caller wins over offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    quonta::waitFor(EngineLib::instance().init());
    // Declared before the scope and the stages, so its destructor, which deletes the folder, runs
    // after theirs.
    QTemporaryDir work;
    if (benchsupport::openBenchLibrary(work, argc, argv).isEmpty())
        return 1;
    AppScope scope({}, benchsupport::engineGrid());
    auto *grid = benchsupport::openGrid(scope);
    if (!waitUntil([&] { return benchsupport::gridSettled(*grid); }, 60000))
        return 1;
    // A copy of at most 200 records; a smaller library gives fewer. Later changes to the grid's
    // records do not reach it.
    const QList<Asset> assets = grid->state().assets->mid(0, 200);
    std::printf("library: %lld assets, %lld selected in turn\n", qlonglong(grid->state().totalCount.value_or(0)), qlonglong(assets.size()));

    OffscreenStage stage;
    if (!stage.open(QSize(380, 1000)))
        return 1;
    QQuickItem *panel = stage.place("import Quonta.AssetDetails\nAssetDetailsPanel { width: 360; height: 1000 }");
    if (!panel)
        return 1;
    // The pane shares the grid's scope, so selections made through that scope's notifiers reach
    // it. It holds a bare pointer: the scope is declared before the stage and so outlives it.
    panel->setProperty("scope", QVariant::fromValue(&scope));
    auto *state = panel->property("panelState").value<AssetDetailsPanelState *>();
    QQuickWindow *window = stage.window();
    quint64 frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });

    // The floor a frame costs here: the render loop's pacing of a frame with nothing changed.
    std::vector<double> idleMs;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer clock;
        clock.start();
        // Read before the request, so only a frame swapped afterwards ends the wait. The counter
        // is never reset.
        const quint64 before = frames;
        window->requestUpdate();
        if (!waitUntil([&] { return frames > before; }, 5000))
            break;
        idleMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    GridSelectionNotifier *selection = GridScope::of(scope).gridSelectionProvider();
    SelectedAsset *selected = SelectionScope::of(scope).selectedAssetProvider();
    std::vector<double> panelMs, bareMs;
    const quint64 framesBefore = frames;
    for (const Asset &asset : assets) {
        QElapsedTimer clock;
        clock.start();
        // What a card's click does, with the card's record as the grid holds it now (the
        // missing-file check marks records after the list above was taken).
        const auto &loaded = *grid->state().assets;
        // Looked up by id, not by index, since the grid's list may have changed; the earlier copy
        // stands in if the id is gone.
        const auto card = std::find_if(loaded.begin(), loaded.end(), [&](const Asset &a) { return a.id == asset.id; });
        selection->select(asset.id);
        selected->selectAsset(card != loaded.end() ? *card : asset);
        // The id test matters because the two loading flags may still describe the previous asset.
        const bool shown = waitUntil([&] { return state->assetId() == asset.id && state->settingsLoaded() && !state->paletteLoading(); }, 5000);
        // Taken once the data are in, so a frame drawn half filled does not end the sample.
        const quint64 before = frames;
        window->requestUpdate();
        const bool drawn = waitUntil([&] { return frames > before; }, 5000);
        if (!shown || !drawn) {
            // Ends the run, since dropping the slowest case would flatter the figures.
            std::fprintf(stderr, "asset %s never showed\n", qPrintable(asset.id));
            return 1;
        }
        panelMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // Each selection waits for at least one frame, so 1.00 is the floor; 2.00 means one extra
    // frame per selection on average.
    const double framesPerSelection = double(frames - framesBefore) / double(std::max<qsizetype>(1, assets.size()));
    for (const Asset &asset : assets) {
        QElapsedTimer clock;
        clock.start();
        quonta::waitFor(api::getAssetById(asset.id));
        quonta::waitFor(api::getAssetColors(asset.id));
        quonta::waitFor(api::getAssetSocialMetadata(asset.id));
        bareMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    // The yardstick for the pane's own drawing: a bare QML pane of plain texts and swatches with
    // the fields the pane's header and Properties show, set from the same three calls and drawn
    // on a stage of the same size.
    OffscreenStage bareStage;
    if (!bareStage.open(QSize(380, 1000)))
        return 1;
    QQuickItem *bare = bareStage.place(
        "import QtQuick\n"
        "Column { width: 360; spacing: 6\n"
        "  property string name; property string kind; property string dimensions; property string size\n"
        "  property string imported; property string modified; property string path; property bool favorite\n"
        "  property var swatches: []\n"
        "  Text { width: parent.width; text: parent.name; font.pixelSize: 16; font.bold: true; elide: Text.ElideRight }\n"
        "  Text { text: parent.favorite ? \"\u2605\" : \"\u2606\" }\n"
        "  Row { spacing: 4; Repeater { model: parent.parent.swatches; Rectangle { required property string modelData\n"
        "    width: 24; height: 24; radius: 4; color: modelData } } }\n"
        "  Repeater { model: [parent.kind, parent.dimensions, parent.size, parent.imported, parent.modified, parent.path]\n"
        "    Text { required property string modelData; width: 360; text: modelData; font.pixelSize: 12; elide: Text.ElideMiddle } }\n"
        "}");
    if (!bare)
        return 1;
    QQuickWindow *bareWindow = bareStage.window();
    quint64 bareFrames = 0;
    QObject::connect(bareWindow, &QQuickWindow::frameSwapped, [&bareFrames] { ++bareFrames; });
    std::vector<double> barePaneMs;
    for (const Asset &asset : assets) {
        QElapsedTimer clock;
        clock.start();
        const std::optional<Asset> record = quonta::waitFor(api::getAssetById(asset.id));
        const QList<AssetPaletteColor> colors = quonta::waitFor(api::getAssetColors(asset.id));
        const AssetSocialMetadata social = quonta::waitFor(api::getAssetSocialMetadata(asset.id));
        // Falls back to the grid's copy when the call returns no record.
        const Asset a = record.value_or(asset);
        QStringList swatches;
        for (const AssetPaletteColor &c : colors)
            swatches << c.hex;
        bare->setProperty("name", a.filename);
        bare->setProperty("kind", a.mimeType);
        bare->setProperty("dimensions", QStringLiteral("%1 × %2").arg(a.width.value_or(0)).arg(a.height.value_or(0)));
        bare->setProperty("size", QLocale().formattedDataSize(a.fileSize));
        bare->setProperty("imported", a.importedAt);
        bare->setProperty("modified", a.modifiedAt);
        bare->setProperty("path", a.filePath);
        bare->setProperty("favorite", social.isFavorite);
        bare->setProperty("swatches", swatches);
        // No events are handled between the property changes and this request, so they are drawn
        // together.
        const quint64 before = bareFrames;
        bareWindow->requestUpdate();
        if (!waitUntil([&] { return bareFrames > before; }, 5000))
            return 1;
        barePaneMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const Figures p = figuresOf(panelMs), b = figuresOf(bareMs), bp = figuresOf(barePaneMs);
    std::printf("selection to drawn pane: median %.2f ms, p95 %.2f ms, max %.2f ms, %d over 50 ms\n", p.median, p.p95, p.max, p.over50);
    std::printf("frames drawn per selection: %.2f\n", framesPerSelection);
    std::printf("bare three calls:        median %.2f ms, p95 %.2f ms, max %.2f ms\n", b.median, b.p95, b.max);
    // Empty if the very first idle frame timed out, and figuresOf needs a sample.
    if (!idleMs.empty()) {
        const Figures i = figuresOf(idleMs);
        std::printf("a frame with no change:  median %.2f ms, p95 %.2f ms\n", i.median, i.p95);
    }
    std::printf("bare pane, calls to frame: median %.2f ms, p95 %.2f ms, max %.2f ms\n", bp.median, bp.p95, bp.max);
    std::printf("ratio of medians to the bare calls: %.2f\n", b.median > 0 ? p.median / b.median : 0.0);
    // A pane median of 18 ms against 10 gives 1.80 and MET; 24 gives 2.40 and MISSED. A bare
    // median of zero prints 0.00 and MISSED. The verdict is only printed: the exit code is 0
    // either way.
    std::printf("ratio of medians to the bare pane: %.2f (target within 2) %s\n", bp.median > 0 ? p.median / bp.median : 0.0,
                bp.median > 0 && p.median <= 2 * bp.median ? "MET" : "MISSED");
    return 0;
}
