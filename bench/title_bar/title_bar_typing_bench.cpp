// Twelve characters typed 80 ms apart into the library search field on a library of 100,000
// synthetic assets, and the same into a bare text field: the longest gap between ticks of a
// 1 ms timer while typing (until the pause sends the search), then while the grid reloads with
// the search. Each figure is the median of five runs.
//
//   bench_title_bar_typing [asset count]        (default: 100000)
// QUONTA_BENCH_LIBRARY=<library folder> times an existing library (built by bench_grid_library).
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/navigation/navigation_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/providers/app_scope.h"
#include "theme/theme_fonts.h"
#include "widgets/window_ui.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include "../support/bench_library.h"
#include "../support/event_loop_waits.h"
#include "../support/open_grid.h"
#include "../support/window_ticks.h"

Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TitleBarPlugin)

namespace {

using benchsupport::median;
using benchsupport::runFor;
using benchsupport::TickWatch;

// Turns of at most 1 ms: the benchmark times the window thread's ticks meanwhile.
bool waitUntil(const std::function<bool()> &done)
{
    return benchsupport::waitUntil(done, 600000, 1);
}


constexpr auto kWindow = R"(
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Quonta.TitleBar
Window {
    width: 900; height: 200; visible: true
    property alias search: search
    property alias bare: bare
    GlobalSearchBar { id: search; x: 20; y: 20; offeredWidth: 600 }
    TextField { id: bare; x: 20; y: 100; width: 276; height: 29 }
}
)";

constexpr const char *kTyped = "harbor night"; // twelve characters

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

    AppScope scope({}, benchsupport::engineGrid());
    AssetGridDataNotifier *grid = benchsupport::openGrid(scope);
    const auto settled = [grid] { return benchsupport::gridSettled(*grid); };
    waitUntil(settled);
    std::printf("%s: %lld assets\n", qPrintable(library), qlonglong(grid->state().totalCount.value_or(0)));

    WindowUi ui{WindowUi::Dependencies{}};
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    ui.provideTo(engine);
    QQmlComponent component(&engine);
    component.setData(kWindow, QUrl(QStringLiteral("qrc:/bench/Window.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    auto *search = window->property("search").value<QQuickItem *>();
    search->setProperty("scope", QVariant::fromValue(&scope));
    auto *searchField = search->property("field").value<QQuickItem *>();
    auto *bare = window->property("bare").value<QQuickItem *>();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }

    TickWatch ticks;
    std::vector<double> typingGaps, reloadGaps, reloadTimes, bareGaps;
    auto *filter = NavigationScope::of(scope).filterProvider();
    for (int run = 0; run < 5; ++run) {
        // The field and the search start empty, the grid settled on the whole library.
        filter->showAll();
        searchField->setProperty("text", QString());
        waitUntil([&] { return settled() && !NavigationScope::of(scope).searchQueryProvider()->isActive(); });
        runFor(400);

        typingGaps.push_back(benchsupport::typeInto(window.get(), searchField, kTyped, ticks));
        // The pause sends the search; the grid reloads with it.
        ticks.start();
        QElapsedTimer clock;
        clock.start();
        waitUntil([&] { return NavigationScope::of(scope).searchQueryProvider()->state() == QLatin1String(kTyped); });
        waitUntil([&] { return settled() && grid->state().searchQuery == QString::fromLatin1(kTyped); });
        reloadTimes.push_back(double(clock.nsecsElapsed()) / 1e6);
        reloadGaps.push_back(ticks.stop());

        bare->setProperty("text", QString());
        runFor(200);
        bareGaps.push_back(benchsupport::typeInto(window.get(), bare, kTyped, ticks));
    }
    std::printf("  longest tick gap while typing, search field   %8.2f ms\n", median(typingGaps));
    std::printf("  longest tick gap while typing, bare field     %8.2f ms   ratio %5.2f\n", median(bareGaps),
                median(typingGaps) / median(bareGaps));
    std::printf("  longest tick gap from the pause to the grid   %8.2f ms   (reload %.1f ms after the last key; %s, %lld of %lld hits)\n",
                median(reloadGaps), median(reloadTimes), grid->isPageBacked() ? "paged" : "whole result",
                qlonglong(grid->state().assets ? grid->state().assets->size() : 0), qlonglong(grid->state().totalCount.value_or(0)));
    return 0;
}
