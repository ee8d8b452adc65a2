// The folder tree of the library sidebar on a library of 100,000 synthetic assets and 5,000
// folders up to six levels deep (every asset in one folder):
// - from the folder list invalidated to the first frame that shows the panel's new rows, beside
//   the bare getFolderTree, getFolderAssetCounts and getFolderLatestThumbnails through the bridge;
// - a search keystroke (the rows flattened again and the frame drawn), beside a bare loop that
//   matches the same 5,000 names, where the panel opens (the tree below the main filters) and
//   scrolled so the tree fills the panel;
// and the number of row delegates alive (rows in view only). Medians of seven runs; the
// keystrokes, 31 of each, also give their 95th percentile.
//
//   bench_folder_tree [asset count]        (default: 100000)
// QUONTA_BENCH_LIBRARY=<library folder> uses an existing library (built by bench_grid_library).
#include "api/assets/read.h"
#include "api/folders.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "features/icons/icon_resolver.h"
#include "folder_tree_notifier.h"
#include "library_panel_state.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include "../support/bench_library.h"
#include "../support/event_loop_waits.h"

Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LibraryPanelPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_DragDropPlugin)

namespace {

using benchsupport::median;
using benchsupport::waitUntil;

constexpr int kFolders = 5000;
constexpr int kRuns = 7;
// QUONTA_BENCH_KEYSTROKES=<n> times n of each (to profile them).
const int kKeystrokes = qEnvironmentVariableIntValue("QUONTA_BENCH_KEYSTROKES") > 0 ? qEnvironmentVariableIntValue("QUONTA_BENCH_KEYSTROKES") : 31;

constexpr auto kWindow = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
import Quonta.LibraryPanel
Window {
    id: win
    width: 260; height: 900; visible: true
    property AppScope scope: null
    property alias panel: panel
    LibraryPanel { id: panel; anchors.fill: parent; scope: win.scope }
    // Changed before each timed frame, so a frame comes even when the rows came back unchanged.
    property alias tick: tick
    Rectangle { id: tick; width: 1; height: 1 }
}
)";

double ms(qint64 ns) { return double(ns) / 1e6; }

// The nearest-rank 95th percentile.
double p95(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(std::ceil(0.95 * double(values.size()))) - 1));
}

// 5,000 folders: ten roots, each level's folders with up to five children, down to depth 6.
QStringList makeFolders()
{
    QStringList made;
    QList<std::pair<QString, int>> frontier; // id, depth
    for (int i = 0; i < 10 && made.size() < kFolders; ++i) {
        const Folder f = quonta::waitFor(api::createFolder({.name = QStringLiteral("Root %1").arg(i), .parentId = std::nullopt}));
        made << f.id;
        frontier.append({f.id, 0});
    }
    for (qsizetype at = 0; at < frontier.size() && made.size() < kFolders; ++at) {
        const auto [parent, depth] = frontier.at(at);
        if (depth >= 5)
            continue;
        for (int c = 0; c < 5 && made.size() < kFolders; ++c) {
            const Folder f = quonta::waitFor(
                api::createFolder({.name = QStringLiteral("Folder %1-%2 d%3").arg(made.size()).arg(c).arg(depth + 1), .parentId = parent}));
            made << f.id;
            frontier.append({f.id, depth + 1});
        }
    }
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerThemeFonts();
    quonta::waitFor(EngineLib::instance().init());
    QTemporaryDir work;
    const QString library = benchsupport::openBenchLibrary(work, argc, argv);
    if (library.isEmpty())
        return 1;

    // The folders, and every asset in one of them (in batches of the asset list's order).
    QList<Folder> existing = quonta::waitFor(api::getFolderTree());
    if (FolderWithCount::countTotal(FolderWithCount::buildTree(existing, {}, {})) < kFolders) {
        const QStringList folders = makeFolders();
        const QList<Asset> assets = quonta::waitFor(api::getAllAssets());
        const qsizetype per = std::max<qsizetype>(1, assets.size() / folders.size());
        for (qsizetype i = 0; i < folders.size(); ++i) {
            QStringList ids;
            for (qsizetype a = i * per; a < std::min(assets.size(), (i + 1) * per); ++a)
                ids << assets.at(a).id;
            if (!ids.isEmpty())
                quonta::waitFor(api::addAssetsToFolder({.assetIds = ids, .folderId = folders.at(i)}));
        }
    }
    const QList<Folder> tree = quonta::waitFor(api::getFolderTree());
    std::printf("%s: %d folders\n", qPrintable(library), FolderWithCount::countTotal(FolderWithCount::buildTree(tree, {}, {})));

    AppScope scope;
    WindowUi ui{WindowUi::Dependencies{}};
    IconResolver icons{nullptr};
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    ui.provideTo(engine);
    quonta::provideToQml(engine, &icons);
    QQmlComponent component(&engine);
    component.setData(kWindow, QUrl(QStringLiteral("qrc:/bench/Window.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->setProperty("scope", QVariant::fromValue(&scope));
    auto *panel = window->property("panel").value<QQuickItem *>()->property("state").value<LibraryPanelState *>();
    auto folderRows = [panel] {
        int n = 0;
        for (const LibraryPanelRow &row : panel->rows()->items())
            n += row.kind == QLatin1String("folder");
        return n;
    };
    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    auto *tick = window->property("tick").value<QQuickItem *>();
    auto forceFrame = [tick, shade = 0]() mutable {
        tick->setProperty("color", QColor::fromRgb(0, 0, ++shade % 256));
    };
    int rebuilds = 0;
    QObject::connect(panel, &LibraryPanelState::changed, [&rebuilds] { ++rebuilds; });
    if (!waitUntil([&] { return folderRows() > 0; }, 600000)) {
        std::fprintf(stderr, "the tree never showed\n");
        return 1;
    }
    // Every folder open, so the flat list is the whole tree (the worst case for a rebuild). The
    // panel applies its first expansion on the turn after its first rows, replacing what was
    // open: wait for it, then open each root's subtree as the row menu's Expand All does, and
    // wait for the rows of that state.
    FolderTreeNotifier *treeState = FolderTreeScope::of(scope).folderTreeProvider();
    waitUntil([&] { return treeState->state().initialExpansionApplied; }, 2000);
    const int total = FolderWithCount::countTotal(FolderWithCount::buildTree(tree, {}, {}));
    for (const Folder &root : tree)
        treeState->setSubtreeExpansion(root.id, true);
    if (!waitUntil([&] { return folderRows() >= total; }, 600000)) {
        std::fprintf(stderr, "only %d of %d folder rows opened\n", folderRows(), total);
        return 1;
    }
    std::printf("visible folder rows: %d\n", folderRows());

    QElapsedTimer clock;
    // Waits for the rows built after `built` rebuilds (none when negative), then for the frame
    // that shows them.
    auto rebuiltAndDrawn = [&](int built) {
        if (built >= 0)
            waitUntil([&] { return rebuilds > built; }, 600000, 1);
        const int before = frames;
        forceFrame();
        waitUntil([&] { return frames > before; }, 600000, 1);
    };

    // The bare calls, one after the other as the list makes them.
    std::vector<double> bare, client, bareSearch, clientSearch;
    for (int run = 0; run < kRuns; ++run) {
        clock.start();
        quonta::waitFor(api::getFolderTree());
        quonta::waitFor(api::getFolderAssetCounts());
        quonta::waitFor(api::getFolderLatestThumbnails());
        bare.push_back(ms(clock.nsecsElapsed()));

        // Invalidated to the first frame drawn after the rows were built again.
        auto *provider = FoldersScope::of(scope).foldersWithCountsProvider();
        clock.start();
        provider->invalidate();
        waitUntil([&] { return !provider->peek().isLoading(); }, 600000, 1);
        rebuiltAndDrawn(rebuilds);
        client.push_back(ms(clock.nsecsElapsed()));
    }

    // One keystroke: "Folder 12" then "Folder 123" (narrower), and back.
    const QStringList names = [&] {
        QStringList out;
        std::function<void(const QList<Folder> &)> walk = [&](const QList<Folder> &list) {
            for (const Folder &f : list) {
                out << f.name;
                walk(f.children);
            }
        };
        walk(tree);
        return out;
    }();
    auto timeSearch = [&](std::vector<double> &bareTimes, std::vector<double> &clientTimes, int first) {
        for (int run = 0; run < kKeystrokes; ++run) {
            // Each run's query differs from the one before it (an unchanged one would build nothing).
            const QString query = (run + first) % 2 ? QStringLiteral("folder 12") : QStringLiteral("folder 123");
            clock.start();
            int matched = 0;
            const QString lower = query.toLower();
            for (const QString &name : names)
                matched += name.toLower().contains(lower);
            bareTimes.push_back(ms(clock.nsecsElapsed()));
            clock.start();
            treeState->setSearchQuery(query);
            rebuiltAndDrawn(rebuilds);
            clientTimes.push_back(ms(clock.nsecsElapsed()));
            if (matched < 0)
                std::fprintf(stderr, "no names\n");
        }
    };
    // Where the panel opens (the main filters on top, the tree below them), then scrolled so the
    // tree's search bar is at the top and its rows fill the panel, as while searching in it.
    timeSearch(bareSearch, clientSearch, 0);
    std::vector<double> bareFilled, clientFilled;
    auto *list = window->findChild<QQuickItem *>(QStringLiteral("libraryPanelList"));
    int searchRow = -1;
    for (qsizetype i = 0; i < panel->rows()->items().size(); ++i)
        if (panel->rows()->items().at(i).kind == QLatin1String("search"))
            searchRow = int(i);
    if (!list || searchRow < 0) {
        std::fprintf(stderr, "no list or search row\n");
        return 1;
    }
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, searchRow), Q_ARG(int, 1 /* ListView.Beginning */));
    rebuiltAndDrawn(-1);
    timeSearch(bareFilled, clientFilled, kKeystrokes % 2);

    // Delegates alive: the folder rows shown inside the list (rows in view only), and those kept
    // in the list's pool for reuse, outside its area.
    int delegates = 0, pooled = 0;
    const QRectF area = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    std::function<void(QQuickItem *)> count = [&](QQuickItem *item) {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == QLatin1String("folderRow") && child->isVisible()) {
                const bool inView = area.intersects(child->mapRectToScene(QRectF(0, 0, child->width(), child->height())));
                (inView ? delegates : pooled) += 1;
            }
            count(child);
        }
    };
    count(window->contentItem());

    const double bareMs = median(bare), clientMs = median(client);
    std::printf("folder list to first frame: %.1f ms (bare calls %.1f ms, the client adds %.0f %%)\n", clientMs, bareMs,
                bareMs > 0 ? (clientMs - bareMs) / bareMs * 100 : 0);
    std::printf("search keystroke to frame: %.2f ms, p95 %.2f ms (bare loop over %lld names %.2f ms, %.1fx)\n", median(clientSearch),
                p95(clientSearch), qlonglong(names.size()), median(bareSearch),
                median(bareSearch) > 0 ? median(clientSearch) / median(bareSearch) : 0);
    std::printf("live folder row delegates: %d of %d rows (and %d pooled)\n", delegates, folderRows(), pooled);
    std::printf("with the tree filling the panel, search keystroke to frame: %.2f ms, p95 %.2f ms (bare loop %.2f ms, %.1fx)\n",
                median(clientFilled), p95(clientFilled), median(bareFilled),
                median(bareFilled) > 0 ? median(clientFilled) / median(bareFilled) : 0);
    return 0;
}
