// bench_menus [assets]: on a library of 100,000 assets (or QUONTA_BENCH_LIBRARY), opens the asset
// menu of 100 grid assets in turn and times each from the request to the frame that shows it
// (its metadata read from the engine), beside a bare QML Popup of the same number of rows; then
// the selection's menu for 5,000 ids, most of them not loaded in the grid, beside bare
// getAssetById reads of the same ids. Prints medians, the 95th percentile and the slowest.
#include "support/bench_library.h"
#include "support/event_loop_waits.h"
#include "support/open_grid.h"
#include "support/window_ticks.h"
#include "widgets/offscreen_stage.h"

#include "api/assets/read.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "asset_menus.h"
#include "core/grid/grid_selection.h"
#include "widgets/context_menu_manager.h"
#include "widgets/qml_dialog.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)

namespace {

using benchsupport::nextFrame;
using benchsupport::waitUntil;

struct Figures {
    double median, p95, max;
};

Figures figuresOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    return {at(0.5), at(0.95), ms.back()};
}

QQuickItem *childNamed(QQuickItem *parent, const char *name)
{
    for (QQuickItem *child : parent->childItems())
        if (child->objectName() == QLatin1String(name))
            return child;
    return nullptr;
}

// The rows of the top panel and its submenus (Repeater rows live in the item tree only).
int rowsUnder(QQuickItem *item)
{
    int n = item->objectName().startsWith(QLatin1String("contextMenuRow_")) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += rowsUnder(child);
    return n;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-44s median %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", what, f.median, f.p95, f.max);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    quonta::waitFor(EngineLib::instance().init());
    QTemporaryDir work;
    if (benchsupport::openBenchLibrary(work, argc, argv).isEmpty())
        return 1;
    AppScope scope({}, benchsupport::engineGrid());
    auto *grid = benchsupport::openGrid(scope);
    if (!waitUntil([&] { return benchsupport::gridSettled(*grid); }, 60000))
        return 1;
    const QList<Asset> assets = grid->state().assets->mid(0, 100);
    std::printf("library: %lld assets, %lld loaded\n", qlonglong(grid->state().totalCount.value_or(0)),
                qlonglong(grid->state().assets->size()));

    OffscreenStage stage;
    if (!stage.open(QSize(1100, 800)))
        return 1;
    QQuickWindow *window = stage.window();
    DialogHost dialogs(DialogHost::Dependencies{.overlay = [&] { return stage.stage(); }, .responder = {}, .preferences = {}});
    AssetMenus menus;
    QQmlEngine::setContextForObject(&menus, qmlContext(stage.stage()));
    menus.setScope(&scope);
    menus.setDialogs(&dialogs);
    menus.setOpenUrl([](const QUrl &) { return true; });
    auto *selection = GridScope::of(scope).gridSelectionProvider();

    // One card's menu, then the same number of rows in a bare Popup.
    std::vector<double> menuMs, popupMs;
    int rows = 0;
    for (const Asset &asset : assets) {
        selection->deselectAll();
        QElapsedTimer clock;
        clock.start();
        menus.showAssetMenu(asset.id, QPointF(300, 120));
        if (!waitUntil([&] { return childNamed(stage.stage(), "quontaContextMenu") != nullptr; }, 10000) || !nextFrame(window))
            return 1;
        menuMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        rows = std::max(rows, rowsUnder(childNamed(stage.stage(), "quontaContextMenu")));
        ContextMenuManager::dismiss(dialogs);
        if (!waitUntil([&] { return childNamed(stage.stage(), "quontaContextMenu") == nullptr; }, 5000))
            return 1;
    }
    rows = rows > 0 ? rows : 19;
    for (int i = 0; i < int(assets.size()); ++i) {
        QElapsedTimer clock;
        clock.start();
        QQuickItem *holder = stage.place(QByteArray("import QtQuick.Controls\nItem { anchors.fill: parent\n"
                                                    "  Popup { objectName: \"barePopup\"; x: 300; y: 120; width: 300; visible: true\n"
                                                    "    Column { Repeater { model: ")
                                         + QByteArray::number(rows)
                                         + "; delegate: Text { height: 32; text: \"Row \" + index } } } } }");
        if (!holder || !nextFrame(window))
            return 1;
        popupMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        delete holder;
        QCoreApplication::processEvents();
    }
    print("asset menu to its first frame", figuresOf(menuMs));
    print("bare Popup of the same rows", figuresOf(popupMs));

    // The selection's menu for 5,000 ids, most not loaded, beside bare reads of them.
    const QList<Asset> all = quonta::waitFor(api::getAllAssets());
    QStringList ids;
    for (qsizetype i = all.size() - 1; i >= 0 && ids.size() < 5000; --i)
        ids.append(all[i].id);
    ids.prepend(assets.first().id);
    selection->selectAll(ids);
    std::vector<double> multiMs, readMs;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        menus.showAssetMenu(assets.first().id, QPointF(300, 120));
        if (!waitUntil([&] { return childNamed(stage.stage(), "quontaContextMenu") != nullptr; }, 120000) || !nextFrame(window))
            return 1;
        multiMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        ContextMenuManager::dismiss(dialogs);
        // A menu still open would be taken for the next one.
        if (!waitUntil([&] { return childNamed(stage.stage(), "quontaContextMenu") == nullptr; }, 5000))
            return 1;
        clock.restart();
        for (const QString &id : ids)
            quonta::waitFor(api::getAssetById(id));
        readMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("selection of %lld ids\n", qlonglong(ids.size()));
    print("selection menu to its first frame", figuresOf(multiMs));
    print("bare getAssetById of the same ids", figuresOf(readMs));
    return 0;
}
