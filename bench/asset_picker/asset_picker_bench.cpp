// The asset picker on a library of 100,000 synthetic assets: the time from
// AssetPickerDialog::show to the first frame that shows cards, beside the bare getAllAssets call
// through the bridge (what the picker has to wait for in any case), in a 1280 x 800 window.
// Each figure is the median of five runs. Also prints how many card cells exist then (the
// layout makes only the cells on screen and a small band around them) and how many of them
// are in view.
//
//   bench_asset_picker [asset count]        (default: 100000)
// QUONTA_BENCH_LIBRARY=<library folder> times an existing library (built by bench_grid_library).
#include "api/assets/read.h"
#include "asset_picker_controller.h"
#include "asset_picker_dialog.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_scope.h"
#include "core/utils/qml_facade.h"
#include "features/icons/icon_resolver.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <vector>
#include "../support/bench_library.h"
#include "../support/event_loop_waits.h"
#include "support/scene_items.h"

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridLayoutPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetPickerPlugin)

namespace {

using benchsupport::median;
using benchsupport::waitUntil;
using quonta_test::findItem;


constexpr int kRuns = 5;

constexpr auto kWindow = R"(
import QtQuick
import Quonta.Widgets
Window {
    width: 1280; height: 800; visible: true
    QuontaAppBackdrop { anchors.fill: parent }
    Item { objectName: "overlay"; anchors.fill: parent }
}
)";

double elapsedMs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

struct Opening {
    double ms = 0;
    int cells = 0;
    int inView = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quonta.*.debug=false"));
    registerThemeFonts();
    quonta::waitFor(EngineLib::instance().init());
    QTemporaryDir work;
    const QString library = benchsupport::openBenchLibrary(work, argc, argv);
    if (library.isEmpty())
        return 1;
    AppScope scope;
    quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future());

    // The bare call: what any picker waits for before it can show a card.
    std::vector<double> bare;
    qsizetype listed = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        listed = quonta::waitFor(api::getAllAssets()).size();
        bare.push_back(elapsedMs(clock));
    }
    std::printf("%s: %lld assets\n", qPrintable(library), qlonglong(listed));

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
    QQuickItem *overlay = window->findChild<QQuickItem *>(QStringLiteral("overlay"));
    waitUntil([&] { return window->isExposed(); }, 10000);
    DialogHost dialogs({.overlay = [overlay] { return overlay; }});

    int frames = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });

    std::vector<double> shown;
    Opening last;
    for (int i = 0; i < kRuns; ++i) {
        bool closed = false;
        QElapsedTimer clock;
        clock.start();
        [](DialogHost *dialogs, AppScope *scope, bool *closed) -> QCoro::Task<void> {
            AssetPickerDialog::Dependencies deps;
            deps.scope = scope;
            deps.dialogs = dialogs;
            auto picked = AssetPickerDialog::show(std::move(deps));
            co_await picked;
            *closed = true;
        }(&dialogs, &scope, &closed);
        // Cards laid out, then the frame that draws them.
        QQuickItem *layout = nullptr;
        const bool laidOut = waitUntil([&] {
            layout = findItem(overlay, QStringLiteral("assetPickerLayout"));
            return layout && layout->isVisible() && layout->property("cellCount").toInt() > 0;
        });
        const int framesBefore = frames;
        if (!laidOut || !waitUntil([&] { return frames > framesBefore; }, 10000)) {
            std::fprintf(stderr, "the picker never showed its cards\n");
            return 1;
        }
        shown.push_back(elapsedMs(clock));
        last.cells = layout->property("cellCount").toInt();
        last.inView = 0;
        for (QQuickItem *cell : layout->childItems())
            if (cell->isVisible() && cell->property("inView").toBool())
                ++last.inView;
        QQuickItem *dialog = nullptr;
        for (QQuickItem *child : overlay->childItems())
            if (child->metaObject()->indexOfSignal("answered(QVariant)") >= 0)
                dialog = child;
        // The next run must not time a picker that is still closing.
        if (!dialog || !QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()))
            || !waitUntil([&] { return closed; }, 10000)
            || !waitUntil([&] { return findItem(overlay, QStringLiteral("assetPickerLayout")) == nullptr; }, 10000)) {
            std::fprintf(stderr, "the picker did not close\n");
            return 1;
        }
    }

    const double bareMs = median(bare);
    const double shownMs = median(shown);
    std::printf("  %-44s %9.2f ms\n", "getAllAssets through the bridge", bareMs);
    std::printf("  %-44s %9.2f ms   ratio %5.2f (the picker adds %+.0f %%)\n", "show to the first frame with cards", shownMs,
                shownMs / bareMs, (shownMs / bareMs - 1) * 100);
    std::printf("  card cells made: %d, of which in view: %d\n", last.cells, last.inView);
    return 0;
}
