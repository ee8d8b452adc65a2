// The picture hover box's figures: from the box's opening on a card's magnifier to the first frame that
// shows the picture, for a 6000 x 4000 JPEG and a 4000 x 3000 PNG, against a bare QImageReader
// decode of the same file at the box's size; and the p95 frame time of 20 wheel notches in the
// box, one a frame, against a bare QML Image of the same picture under a scale. Run offscreen,
// and under Xvfb with OpenGL.
#include "core/providers/app_scope.h"
#include "core/utils/preferences_store.h"
#include "features/asset_grid/cards/hoverable_card_state.h"
#include "hover_image_overlay_state.h"
#include "hover_views_support.h"
#include "support/frame_times.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Returns the path on success and an empty string when the save fails. With no format given, Qt
// picks the encoder from the file suffix, so .jpg and .png in the path decide what is measured.
// The bars sit every 300 pixels from x = 0: a picture 6000 wide gets 20 of them, the last at 5700.
QString writePicture(const QString &path, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor("#1d3557"));
    g.setColorAt(1, QColor("#e63946"));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor("#a8dadc"), 24));
    for (int x = 0; x < size.width(); x += 300)
        p.drawLine(x, 0, x, size.height());
    // The painter has to let go of the image before it is saved.
    p.end();
    return image.save(path, nullptr, 90) ? path : QString();
}

// Polls instead of sleeping, so the moment a condition turns true is seen with little delay added
// to the timings. The condition is tested before the clock: one that already holds returns without
// handling any event, and one that turns true in the last round still counts. False means the time
// ran out.
bool waitFor(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Waits for the window's next frame after now.
void nextFrame(QQuickWindow *window)
{
    bool swapped = false;
    // The lambda writes to a local variable, so the connection must be cut before this function
    // returns, also after a timeout.
    auto c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    // A still scene draws nothing by itself; without this request the wait could run its full 5
    // seconds.
    window->update();
    waitFor([&] { return swapped; }, 5000);
    QObject::disconnect(c);
}

void wheelAt(QQuickWindow *window, QPoint at)
{
    // An angle delta of 120 is one notch of a common wheel. The event is sent, not posted, so it
    // has been handled when the call returns.
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &wheel);
}

// Measures one picture in the box and then bare, in the same window. open() has to succeed before
// picture() is called, since every step there needs the stage's window.
class Bench {
public:
    Bench()
    {
        m_preferences = std::make_shared<PreferencesStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences});
    }
    bool open() { return m_stage.open(QSize(1600, 1000)); }

    void picture(const QString &label, const QString &path, QSize size)
    {
        QQuickItem *card = m_stage.place("import Quonta.AssetGrid\nimport Quonta.AssetHover\n"
                                         "HoverableAssetCard { x: 300; y: 200; width: 250; height: 250; assetId: \"a\"\n"
                                         "  hoverLayer: Component { AssetCardHoverOverlay {} }\n"
                                         "  actions: GridCellActions {} }");
        if (!card)
            return;
        card->setProperty("scope", QVariant::fromValue(m_scope.get()));
        Asset asset;
        asset.id = QStringLiteral("a");
        asset.filename = QFileInfo(path).fileName();
        asset.filePath = path;
        asset.width = size.width();
        asset.height = size.height();
        card->setProperty("hoverAsset", QVariant::fromValue(CardAsset(asset)));
        HoverableCardState::Dependencies cardDeps;
        // With a delay of 0 the card's hover layer need not be waited for. These settings must be
        // in place before the first mouse move below.
        cardDeps.previewSettings = [] {
            PreviewSettingsState s;
            s.hoverDebutDelayMs = 0;
            return std::optional<PreviewSettingsState>(s);
        };
        card->findChild<HoverableCardState *>()->setDependencies(std::move(cardDeps));
        QQuickWindow *window = m_stage.window();
        // Both points lie within the card, which spans 300 to 550 across and 200 to 450 down.
        QTest::mouseMove(window, QPoint(400, 300));
        QTest::mouseMove(window, QPoint(410, 310));
        QQuickItem *trigger = nullptr;
        HoverImageOverlayState *overlay = nullptr;
        // The condition also stores the trigger it finds, so after a successful wait the pointer
        // is set.
        if (!waitFor([&] { return (trigger = visibleNamed(card, QStringLiteral("magnifierTrigger"))) != nullptr; })) {
            std::printf("%s: no magnifier\n", qPrintable(label));
            return;
        }
        // findChildren also returns objects of derived classes; comparing the meta-object keeps
        // only one whose class is exactly this.
        for (HoverImageOverlayState *state : card->findChildren<HoverImageOverlayState *>())
            if (state->metaObject() == &HoverImageOverlayState::staticMetaObject)
                overlay = state;
        // Default settings and an empty markOpened stand in for the real ones, and must be set
        // before the pointer opens the box.
        HoverImageOverlayState::Dependencies deps;
        deps.previewSettings = [] { return std::optional<PreviewSettingsState>(PreviewSettingsState{}); };
        deps.markOpened = [](const QString &) {};
        overlay->setDependencies(std::move(deps));

        // From the pointer entering the trigger, which opens the box in the same delivery: the
        // box's own making is part of its figure (a handler on its opening would run after it).
        QElapsedTimer elapsed;
        elapsed.start();
        QTest::mouseMove(window, centreOf(trigger));
        if (!overlay->isOpen()) {
            std::printf("%s: the box did not open\n", qPrintable(label));
            return;
        }
        QQuickItem *shown = nullptr;
        const bool ready = waitFor([&] {
            shown = childNamed(window->contentItem(), QStringLiteral("hoverImageOverlayPicture"));
            // Status 1 is Image.Ready. The item is looked up anew on each poll, as it may not
            // exist yet on the first.
            return shown && shown->property("status").toInt() == 1;
        });
        if (!ready) {
            std::printf("%s: the picture never showed\n", qPrintable(label));
            return;
        }
        // Ready means loaded, not drawn, so the figure ends only after one more frame.
        nextFrame(window);
        const double box = elapsed.nsecsElapsed() / 1e6;
        // Item sizes are in logical units and decoding is in pixels: at a device ratio of 2, an
        // item of 900 x 600 needs 1800 x 1200.
        const QSize at = (QSizeF(shown->width(), shown->height()) * window->effectiveDevicePixelRatio()).toSize();

        QElapsedTimer bareTimer;
        bareTimer.start();
        QImageReader reader(path);
        // This reads the size from the file's header; the scaled size has to be set before read().
        // A 6000 x 4000 picture fitted into 1500 x 900 gives 1350 x 900.
        const QSize full = reader.size();
        reader.setScaledSize(full.scaled(at, Qt::KeepAspectRatio));
        const QImage bare = reader.read();
        const double decode = bareTimer.nsecsElapsed() / 1e6;
        std::printf("%s to its first frame in the box: %.1f ms, bare decode at %dx%d %.1f ms (ratio %.2f, at most 1.3)\n", qPrintable(label), box,
                    bare.width(), bare.height(), decode, decode > 0 ? box / decode : 0.0);

        QQuickItem *boxItem = visibleNamed(window->contentItem(), QStringLiteral("hoverImageOverlayBox"));
        const QPoint centre = centreOf(boxItem);
        // The pointer is brought onto the box before the first notch, which is sent to the same
        // centre.
        QTest::mouseMove(window, centre);
        QTest::mouseMove(window, centre + QPoint(3, 3));
        const double zoom = benchsupport::frameTimeP95(*window, 20, 0, [&](int) { wheelAt(window, centre); });
        overlay->close();
        m_stage.clear();
        // Waits for the old box to go, so that it is not drawn along with the bare Image.
        waitFor([&] { return !visibleNamed(window->contentItem(), QStringLiteral("hoverImageOverlayBox")); }, 5000);

        QQuickItem *plain = m_stage.place(QByteArray("Image { width: ") +
                                          QByteArray::number(shown->width()) + "; height: " + QByteArray::number(shown->height()) +
                                          "; fillMode: Image.PreserveAspectFit; asynchronous: true; smooth: true; source: \"" +
                                          QUrl::fromLocalFile(path).toEncoded() + "\"; sourceSize.width: " + QByteArray::number(at.width()) +
                                          "; sourceSize.height: " + QByteArray::number(at.height()) +
                                          "; transform: Scale { id: s; objectName: \"scale\"; origin.x: width / 2; origin.y: height / 2 } }");
        // Loading is asynchronous; waiting for Ready keeps it out of the frame times.
        if (!plain || !waitFor([&] { return plain->property("status").toInt() == 1; })) {
            std::printf("%s: the bare Image never showed\n", qPrintable(label));
            return;
        }
        QObject *scale = plain->findChild<QObject *>(QStringLiteral("scale"));
        const double bareZoom = benchsupport::frameTimeP95(*window, 20, 0, [&](int i) {
            // Grows by 12% a step up to 8: the first step gives 1.12, the eighteenth about 7.69,
            // and the last two are held at 8.
            const double factor = std::min(8.0, std::pow(1.12, i + 1));
            scale->setProperty("xScale", factor);
            scale->setProperty("yScale", factor);
        });
        m_stage.clear();
        std::printf("%s, 20 wheel notches: p95 frame %.2f ms in the box, %.2f ms for a bare Image (ratio %.2f, at most 1.5)\n", qPrintable(label),
                    zoom, bareZoom, bareZoom > 0 ? zoom / bareZoom : 0.0);
    }

private:
    OffscreenStage m_stage;
    // Members are destroyed in reverse order: the scope first, then the store, then the folder
    // holding its file.
    QTemporaryDir m_home;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<AppScope> m_scope;
};

} // namespace

// Without an argument the program runs itself twice, with "jpeg" and then "png"; with one, it
// measures that picture.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Each picture in a process of its own, on a window that never showed another box.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty()) {
        for (const char *kind : {"jpeg", "png"}) {
            QProcess run;
            run.setProcessChannelMode(QProcess::ForwardedOutputChannel);
            run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kind)});
            // No time limit, and the second run starts only after the first has ended, so the two
            // never compete for the machine.
            run.waitForFinished(-1);
        }
        return 0;
    }
    // Declared before the bench, so the picture's folder is removed only after the window is gone.
    QTemporaryDir dir;
    const bool jpeg = only == u"jpeg";
    const QSize size = jpeg ? QSize(6000, 4000) : QSize(4000, 3000);
    const QString path = writePicture(dir.filePath(jpeg ? QStringLiteral("large.jpg") : QStringLiteral("large.png")), size);
    if (path.isEmpty()) {
        std::printf("the picture could not be written\n");
        return 1;
    }
    Bench bench;
    if (!bench.open()) {
        std::printf("no window\n");
        return 1;
    }
    bench.picture(jpeg ? QStringLiteral("6000 x 4000 JPEG") : QStringLiteral("4000 x 3000 PNG"), path, size);
    // Puts the figures out before the window and the scope are torn down.
    std::fflush(stdout);
    return 0;
}
