// The settings window on a library of 1,000 assets (or the count given): from openTo to the first
// frame of each page, beside the window opened on a category without a page (the empty page);
// then twelve characters typed 80 ms apart into the sidebar's search with the Library Panel page
// shown, the longest gap between ticks of a 1 ms timer meanwhile, beside a bare text field. Each
// figure is the median of five runs. Run it under Xvfb for the figures of a drawn window.
//
//   bench_settings_window [asset count]        (default: 1000)
// QUONTA_BENCH_LIBRARY=<library folder> times an existing library (built by bench_grid_library).
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "features/settings/ui/pages/settings_context.h"
#include "features/settings/ui/pages/settings_page_state.h"
#include "features/settings/ui/settings_window.h"
#include "support/bench_library.h"
#include "support/event_loop_waits.h"
#include "support/host_window.h"
#include "support/window_ticks.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(Quonta_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SettingsPagesPlugin)

namespace {

using benchsupport::median;
using benchsupport::nextFrame;
using benchsupport::runFor;
using benchsupport::TickWatch;

bool waitUntil(const std::function<bool()> &done, int timeoutMs = 60000)
{
    return benchsupport::waitUntil(done, timeoutMs, 1);
}

constexpr auto kHost = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quonta.Core
Window {
    width: 1200; height: 820; visible: true; color: '#202226'
    property AppScope scope: null
    property alias overlay: overlay
    property alias bare: bare
    TextField { id: bare; x: 20; y: 20; width: 240; height: 32 }
    Item { id: overlay; anchors.fill: parent; z: 100 }
})";

constexpr const char *kTyped = "folder depth"; // twelve characters

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quonta::waitFor(EngineLib::instance().init());
    QTemporaryDir work;
    char defaultCount[] = "1000";
    char *args[] = {argv[0], argc > 1 ? argv[1] : defaultCount};
    if (benchsupport::openBenchLibrary(work, 2, args).isEmpty())
        return 1;

    AppScope scope;
    quonta_test::HostWindow host;
    host.prepare();
    if (!host.open(kHost, &scope)) {
        std::fprintf(stderr, "%s\n", qPrintable(host.error));
        return 1;
    }
    SettingsContext context({.scope = &scope, .dialogs = host.dialogs.get()});
    quonta::provideToQml(host.engine, &context);
    QQuickWindow *window = host.window.get();
    QQuickItem *overlay = host.overlay();
    const auto windowState = [&] { return overlay->findChild<SettingsWindowState *>(); };
    // The page of this opening is shown once every page state under the window has read.
    const auto pageReady = [&](const QString &category) {
        SettingsWindowState *state = windowState();
        if (!state || state->selectedCategory() != category)
            return false;
        for (SettingsPageState *page : overlay->findChildren<SettingsPageState *>())
            if (page->loading())
                return false;
        return true;
    };
    const auto close = [&] {
        QTest::keyClick(window, Qt::Key_Escape);
        return waitUntil([&] { return !windowState(); });
    };
    const auto openToFirstFrame = [&](const QString &category) {
        QElapsedTimer clock;
        clock.start();
        SettingsWindow::openTo(&context, category);
        if (!waitUntil([&] { return pageReady(category); }) || !nextFrame(window))
            return -1.0;
        return double(clock.nsecsElapsed()) / 1e6;
    };

    // Made at the first opening: that one is not timed.
    openToFirstFrame(QStringLiteral("General"));
    close();
    std::printf("openTo to the page's first frame (median of five)\n");
    std::vector<double> empty;
    for (int run = 0; run < 5; ++run) {
        empty.push_back(openToFirstFrame(QStringLiteral("Elsewhere")));
        close();
    }
    const double yardstick = median(empty);
    std::printf("  %-16s %8.2f ms\n", "(empty page)", yardstick);
    for (const char *category : {"General", "Appearance", "Grid", "Viewer", "Library Panel", "Details Panel", "Tags", "Search",
                                 "Beta features", "Backup", "Security"}) {
        std::vector<double> times;
        for (int run = 0; run < 5; ++run) {
            times.push_back(openToFirstFrame(QString::fromLatin1(category)));
            close();
        }
        std::printf("  %-16s %8.2f ms   ratio %5.2f\n", category, median(times), median(times) / yardstick);
    }

    TickWatch ticks;
    std::vector<double> searchGaps, bareGaps;
    auto *bare = window->property("bare").value<QQuickItem *>();
    for (int run = 0; run < 5; ++run) {
        openToFirstFrame(QStringLiteral("Library Panel"));
        QQuickItem *field = overlay->findChild<QQuickItem *>(QStringLiteral("settingsSearchField"));
        if (!field) {
            std::fprintf(stderr, "no search field\n");
            return 1;
        }
        runFor(300);
        searchGaps.push_back(benchsupport::typeInto(window, field, kTyped, ticks));
        close();
        bare->setProperty("text", QString());
        runFor(200);
        bareGaps.push_back(benchsupport::typeInto(window, bare, kTyped, ticks));
    }
    std::printf("longest tick gap while typing, settings search %8.2f ms\n", median(searchGaps));
    std::printf("longest tick gap while typing, bare field      %8.2f ms   ratio %5.2f\n", median(bareGaps),
                median(searchGaps) / median(bareGaps));
    return 0;
}
