// The detail viewer on a real window (run under Xvfb with OpenGL):
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" env QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl \
//     ENGINE_NATIVE_LIB_DIR=build/bin build/bin/bench_viewer [work folder] [count]
//
// A library of `count` (200) generated 24-megapixel JPEGs is imported by the engine (previews
// made at import). Then:
// (a) Open: for nine pictures not yet decoded, the time from the open (what a card's double
//     click calls) to the first frame showing the decoded original, beside a bare QImageReader
//     decode of the same file scaled to the same size, with where the time went and how many
//     frames were drawn meanwhile (each one competes with the decode). Prints both medians and the ratio
//     (target within 1.5x).
// (b) Right held: a Right key press every 33 ms (a key's repeat) from the first picture to the
//     last; every frame interval is recorded. Prints the pictures passed, the p95 and the worst
//     interval (target: none over 100 ms).
#include "api/import.h"
#include "api/init.h"
#include "asset_display_scope.h"
#include "asset_display_view_state.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/utils/qml_facade.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "support/open_grid.h"
#include "support/quick_items.h"
#include "features/icons/icon_resolver.h"
#include "theme/theme_fonts.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include "widgets/window_ui.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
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

namespace {

// Runs the event loop until `done` or `ms` passed; false on the time limit. It sleeps between
// events (a tick wakes it every 2 ms at the latest): a loop that never waited would take a core
// from the decode it times, which the bare decode beside it does not share.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    QTimer tick;
    tick.start(2);
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QQuickItem *findNamed(QQuickItem *root, const char *name)
{
    return benchsupport::findNamedItem(root, name, true);
}

// A 6000 x 4000 photo-like picture: gradients and noise, so the JPEG is of a photo's size.
QImage makePhoto(int seed)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 6000, 4000);
    g.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 180, 200));
    g.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 200, 90));
    p.fillRect(image.rect(), g);
    QRandomGenerator random(seed);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromHsv(random.bounded(360), 160, 220, 120));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(random.bounded(6000), random.bounded(4000)), random.bounded(40, 400), random.bounded(40, 400));
    }
    p.end();
    auto *bits = reinterpret_cast<quint32 *>(image.bits());
    for (qsizetype i = 0; i < qsizetype(image.width()) * image.height(); i += 3)
        bits[i] ^= random.generate() & 0x000f0f0f;
    return image;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir scratch;
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    const int count = argc > 2 ? std::max(10, atoi(argv[2])) : 200;
    QDir().mkpath(work + QStringLiteral("/photos"));
    QDir().mkpath(work + QStringLiteral("/data"));

    QElapsedTimer clock;
    clock.start();
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/photos/photo-%2.jpg").arg(work).arg(i, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path))
            makePhoto(i).save(path, "JPEG", 85);
        paths << path;
    }
    std::printf("made %d 24-megapixel JPEGs in %.1f s\n", count, clock.elapsed() / 1000.0);

    quonta::waitFor(EngineLib::instance().init());
    quonta::waitFor(api::setupAppDataDir(work + QStringLiteral("/data")));
    quonta::waitFor(api::createLibrary({.name = QStringLiteral("Viewer.quonta"), .parentDir = work}));
    clock.restart();
    const QList<Asset> imported = quonta::waitFor(api::importAssets(paths));
    std::printf("imported %lld in %.1f s\n", qlonglong(imported.size()), clock.elapsed() / 1000.0);

    AppScope scope({}, benchsupport::engineGrid());
    benchsupport::openGrid(scope);
    if (!spinUntil([&] { return GridScope::of(scope).assetGridProvider()->loadedCount() > 0; }, 30000)) {
        std::printf("the grid never loaded\n");
        return 1;
    }

    registerThemeFonts();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    WindowUi ui{WindowUi::Dependencies{}};
    ui.provideTo(engine);
    IconResolver icons(nullptr);
    quonta::provideToQml(engine, &icons);
    DecodedImageCache images({.limits = {300LL * 1024 * 1024, 1000}});
    ThumbnailImageProvider::installInto(engine, images);
    QQmlComponent host(&engine);
    host.setData("import QtQuick\nimport Quonta.AssetDisplay\nWindow { width: 1440; height: 900; visible: true; color: 'black'\n"
                 "  property alias view: view\n  AssetDisplayView { id: view; anchors.fill: parent } }",
                 QUrl(QStringLiteral("qrc:/bench/Host.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(host.create()));
    if (!window) {
        std::printf("%s\n", qPrintable(host.errorString()));
        return 1;
    }
    auto *view = window->property("view").value<QQuickItem *>();
    view->setProperty("scope", QVariant::fromValue(&scope));
    FilterHistory *history = NavigationScope::of(scope).filterHistoryProvider();
    auto shownEntry = [&] {
        const NavigationState current = history->currentState();
        const auto *detail = std::get_if<DetailViewState>(&current);
        return detail ? detail->assetId : QString();
    };
    QObject::connect(history, &FilterHistory::changed, view, [&] { view->setProperty("assetId", shownEntry()); });
    std::printf("renderer: %s\n", window->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL ? "OpenGL" : "other");
    int frames = 0;
    QElapsedTimer frameClock;
    frameClock.start();
    QList<qint64> frameTimes;
    bool recording = false;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] {
        ++frames;
        // Drawn on the render thread: wake the waiting loop so that it sees the frame now.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        if (recording)
            frameTimes << frameClock.nsecsElapsed();
    }, Qt::DirectConnection);
    spinUntil([&] { return frames > 2; }, 10000);

    const QList<Asset> loaded = *GridScope::of(scope).assetGridProvider()->state().assets;
    auto *viewer = view->property("viewer").value<AssetDisplayViewState *>();

    // (a) Open to the first frame of the decoded original.
    QList<double> opens, bare;
    for (int k = 0; k < 9; ++k) {
        const Asset &asset = loaded.at(loaded.size() - 1 - k * 4);
        images.clear();
        history->clear();
        view->setProperty("assetId", QString());
        spinUntil([] { return false; }, 200);
        QElapsedTimer t;
        const int framesAtOpen = frames;
        t.start();
        AssetDisplayActions().open(&scope, asset.id);
        QQuickItem *picture = nullptr;
        double tShown = -1, tSource = -1;
        const bool ready = spinUntil([&] {
            picture = findNamed(window->contentItem(), "imagePreviewPicture");
            if (tShown < 0 && viewer->shownId() == asset.id)
                tShown = t.nsecsElapsed() / 1e6;
            if (tSource < 0 && picture && !picture->property("source").toUrl().isEmpty())
                tSource = t.nsecsElapsed() / 1e6;
            return viewer->shownId() == asset.id && picture && picture->property("status").toInt() == 1;
        }, 20000);
        const double tReady = t.nsecsElapsed() / 1e6;
        const int framesDrawn = frames - framesAtOpen;
        const int before = frames;
        spinUntil([&] { return frames > before; }, 2000);
        const double shown = t.nsecsElapsed() / 1e6;
        if (!ready) {
            std::printf("picture %d never showed\n", k);
            return 1;
        }
        const QSize decode = picture->property("sourceSize").toSize();
        t.restart();
        QImageReader reader(viewer->imageSource());
        reader.setScaledSize(reader.size().scaled(decode, Qt::KeepAspectRatioByExpanding).boundedTo(reader.size()));
        const QImage direct = reader.read();
        const double reading = t.nsecsElapsed() / 1e6;
        opens << shown;
        bare << reading;
        std::printf("  open %d: %.1f ms to the first frame (shown %.1f, source asked %.1f, decoded %.1f, %d frames drawn meanwhile); "
                    "bare decode to %dx%d: %.1f ms\n",
                    k, shown, tShown, tSource, tReady, framesDrawn, direct.width(), direct.height(), reading);
    }
    std::printf("(a) open to first frame (median) %.1f ms, bare reader %.1f ms, ratio %.2f (target <= 1.5)\n", median(opens),
                median(bare), median(opens) / std::max(0.001, median(bare)));

    // (b) Right held from the first picture.
    history->clear();
    view->setProperty("assetId", QString());
    AssetDisplayActions().open(&scope, loaded.first().id);
    spinUntil([&] { return viewer->shownId() == loaded.first().id; }, 10000);
    spinUntil([] { return false; }, 500);
    view->forceActiveFocus();
    frameTimes.clear();
    recording = true;
    frameClock.restart();
    QElapsedTimer held;
    held.start();
    int presses = 0;
    while (viewer->shownId() != loaded.last().id && held.elapsed() < 120000) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), presses > 0);
        QCoreApplication::sendEvent(window.get(), &press);
        ++presses;
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < 33)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &release);
    recording = false;
    QList<double> intervals;
    for (int i = 1; i < frameTimes.size(); ++i)
        intervals << (frameTimes.at(i) - frameTimes.at(i - 1)) / 1e6;
    std::sort(intervals.begin(), intervals.end());
    const double p95 = intervals.isEmpty() ? 0 : intervals.at(int(intervals.size() * 0.95));
    const double worst = intervals.isEmpty() ? 0 : intervals.last();
    const int over = int(std::count_if(intervals.cbegin(), intervals.cend(), [](double v) { return v > 100; }));
    std::printf("(b) Right held: %d presses over %.1f s, %d of %lld loaded pictures passed, %lld frames, p95 %.1f ms, worst %.1f ms, "
                "%d over 100 ms\n",
                presses, held.elapsed() / 1000.0, viewer->index() + 1, qlonglong(loaded.size()), qlonglong(frameTimes.size()), p95,
                worst, over);
    return 0;
}
