// The frame picker against the real engine on a temporary library: the time labels, scrubbing
// and "Use Frame" (the stored thumbnail and the three previews become the chosen frame, the
// version counters rise, the player leaves the registry), a save whose dialog was closed still
// refreshing, and an unreadable file's failure toast in English and French; and the muted,
// looping EmbeddedVideo views embed. Pictures of the dialog go to $QUONTA_SHOT_DIR when it is set.
#include "bounded.h"
#include "clips.h"
#include "support/scene_items.h"

#include "api/api_server.h"
#include "api/assets/read.h"
#include "api/import.h"
#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/grid/media_versions.h"
#include "core/models/preview_size.h"
#include "core/pictures/preview_paths.h"
#include "core/providers/app_scope.h"
#include "features/playback/frame_picker_controller.h"
#include "features/playback/frame_picker_dialog.h"
#include "localization/localization.h"
#include "playback_scope.h"
#include "player_registry.h"
#include "theme/theme_fonts.h"
#include "video_surface.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/window_ui.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <clocale>

// Runs the frame picker's dialog and controller, and the embedded video item, against a real
// engine, a temporary library and a real window. initTestCase starts the engine, creates the
// library, imports a three-colour clip and builds the window. The later slots share that state and
// run in declaration order, so a picture stored by one row is the starting point of the next. A
// test scrubs, saves, then reads the outcome from the player registry, the thumbnail version, the
// toasts, the stored asset and the centre colours of the preview files.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_PlaybackPlugin)

namespace {

// Samples one pixel in the middle of the picture, away from its edges. A missing or undecodable
// file gives an invalid colour, which both isGreen and isRed reject, so an absent preview never
// passes for the right one.
QColor centreOf(const QString &path)
{
    const QImage image(path);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// The clip's "green" is the named colour (0, 128, 0), not full green, so the floor is 90; the
// margins leave room for the shifts of video and picture compression.
bool isGreen(QColor c)
{
    return c.isValid() && c.green() > 90 && c.red() < 80 && c.blue() < 80;
}

// The named "red" is (255, 0, 0), which allows a higher floor than green has.
bool isRed(QColor c)
{
    return c.isValid() && c.red() > 150 && c.green() < 80 && c.blue() < 80;
}

} // namespace

class FramePickerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_appData;
    QString m_libraryPath;
    WindowUi m_ui{WindowUi::Dependencies{}};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Cleared by itself when the window goes, so the dialog host's lambda then returns null
    // instead of a dangling item.
    QPointer<QQuickItem> m_overlay;
    // The overlay is looked up at each call because it does not exist yet when this member is
    // built; initTestCase sets it later.
    DialogHost m_dialogs{{.overlay = [this] { return m_overlay.data(); }}};
    std::unique_ptr<AppScope> m_scope;
    // Path of the source file outside the library; the embedded video plays it directly.
    QString m_clip;
    Asset m_video; // red, then green, then blue, a second each
    // Each message the snack bar shows, in order. Tests clear it before the action they check,
    // since it lasts across slots.
    QStringList m_toasts;

    // Looks once without waiting, so its null result can be polled to see that a closed dialog's
    // items are gone; waitFor is the one to use for items about to appear.
    QQuickItem *find(const char *name) { return quonta_test::findItem(m_window->contentItem(), QLatin1String(name)); }
    QQuickItem *waitFor(const char *name) { return quonta_test::waitForShownItem(m_window.get(), QLatin1String(name)); }
    void click(QQuickItem *item) { quonta_test::clickCentre(m_window.get(), item); }
    // Does nothing unless the variable is set. The result of the save is not checked, so a
    // directory that cannot be written does not fail the test.
    void shoot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("QUONTA_SHOT_DIR");
        if (!dir.isEmpty())
            m_window->grabWindow().save(dir + QLatin1Char('/') + name);
    }
    PlayerRegistry *registry() { return PlaybackScope::of(*m_scope).playerRegistry(); }
    // Tests compare this number before and after a save and ask only that it rose, not by how
    // much.
    int thumbnailVersion(const QString &id) { return GridScope::of(*m_scope).thumbnailVersionProvider()->versionFor(id); }
private slots:
    void initTestCase()
    {
        // libmpv needs the C numeric locale, and the Qt application object may already have taken
        // the user's locale from the environment.
        std::setlocale(LC_NUMERIC, "C");
        registerThemeFonts();
        // Each step is waited for before the next: engine, then application data folder, then
        // library. The import and the scope below build on all three.
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        m_libraryPath = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Frames.quonta"), .parentDir = m_dir.path()}));
        m_clip = quonta_test::makeColourSteps(m_dir.filePath(QStringLiteral("steps.mp4")),
                                              {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")});
        QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the clip");
        // An empty import result gives a default Asset here, which the check of its id turns into
        // a failure instead of an out-of-range access.
        m_video = quonta::waitFor(api::importAssets({m_clip})).value(0);
        QVERIFY(!m_video.id.isEmpty());
        m_scope = std::make_unique<AppScope>();

        m_engine.addImportPath(QStringLiteral("qrc:/"));
        // Comes before the window is made, so the QML created in this engine finds the UI
        // services.
        m_ui.provideTo(m_engine);
        connect(m_ui.snackBar(), &QuontaSnackBar::shown, this, [this](const QString &m) { m_toasts.append(m); });
        QString error;
        m_window = quonta_test::makeDialogWindow(m_engine, 760, 640, &error);
        QVERIFY2(m_window, qPrintable(error));
        m_overlay = quonta_test::overlayOf(m_window.get());
        // Grabs and frame counts in later tests depend on the window really being drawn.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Members are destroyed in reverse order, so the scope would otherwise go before the window,
    // while items in the window may still point at it.
    void cleanupTestCase()
    {
        m_window.reset();
        m_scope.reset();
    }

    void theEmbeddedVideoPlaysMutedAndLooping()
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Quonta.Playback\nEmbeddedVideo { width: 320; height: 240 }\n", QUrl());
        // The scope and the source go in as initial properties, so they are set before the
        // component completes.
        std::unique_ptr<QObject> created(component.createWithInitialProperties(
            {{QStringLiteral("scope"), QVariant::fromValue(m_scope.get())}, {QStringLiteral("source"), m_clip}}));
        auto *video = qobject_cast<QQuickItem *>(created.get());
        QVERIFY2(video, qPrintable(component.errorString()));
        // Puts the item into the shown scene. This sets the visual parent alone; `created` still
        // owns the item and deletes it below.
        video->setParentItem(m_overlay);
        QTRY_VERIFY_WITH_TIMEOUT(video->property("running").toBool(), 10000);
        QCOMPARE(registry()->count(), 1);
        auto *player = qvariant_cast<MpvPlayer *>(video->property("player"));
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->playing(), 10000);
        QVERIFY(player->looping());
        // The inner coroutine takes the player and the name as parameters, which are copied into
        // its frame. Captures would belong to the temporary lambda and be gone once it resumes.
        // `within` wraps the answer in an optional, hence the optionals compared below.
        const auto read = [player](const QString &name) {
            return quonta_test::within([](QPointer<MpvPlayer> p, QString n) -> QCoro::Task<QString> {
                auto f = p->readProperty(n);
                co_return co_await f;
            }(player, name));
        };
        QCOMPARE(read(QStringLiteral("mute")), std::optional<QString>(QStringLiteral("yes")));
        QCOMPARE(read(QStringLiteral("hwdec")), std::optional<QString>(QStringLiteral("auto-copy")));
        QCOMPARE(video->property("error").toString(), QString());
        // Deleting the item must release its player at once: the count is compared directly,
        // without polling.
        created.reset();
        QCOMPARE(registry()->count(), 0);
    }

    void timeLabels_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("nothing yet") << 0.0 << QStringLiteral("0:00");
        QTest::newRow("the first second's range") << 1.0 << QStringLiteral("0:01");
        QTest::newRow("seven seconds") << 7.0 << QStringLiteral("0:07");
        // 75.9 s drops its fraction to 75 s, which is 1 minute and 15 seconds; rounding to nearest
        // would give 1:16.
        QTest::newRow("rounded down") << 75.9 << QStringLiteral("1:15");
        // Minutes do not carry into hours: 3600 / 60 gives 60 and a remainder of 0.
        QTest::newRow("an hour is sixty minutes") << 3600.0 << QStringLiteral("60:00");
    }
    void timeLabels()
    {
        QFETCH(double, seconds);
        QTEST(FramePickerController::timeLabel(seconds), "label");
    }

    void beforeTheVideoIsKnownTheBarSpansOneSecond()
    {
        // A media that never opens: the defaults stand, and a zero duration takes the asset's.
        Asset asset = m_video;
        // Without this the imported clip's own length would stand in for the missing one and the
        // one-second default would not show.
        asset.duration = std::nullopt;
        FramePickerController controller(asset, {.scope = m_scope.get(), .mediaLocation = [](Asset) -> QCoro::Task<std::optional<QString>> {
                                                      co_return std::nullopt;
                                                  }});
        // The player is registered by the constructor, before load is called.
        QCOMPARE(registry()->count(), 1);
        // A location that resolves to nothing is not an error for load: it completes and leaves
        // the defaults.
        quonta_test::succeeds(controller.load());
        QCOMPARE(controller.duration(), 1.0);
        QCOMPARE(controller.positionLabel(), QStringLiteral("0:00"));
        QCOMPARE(controller.durationLabel(), QStringLiteral("0:01"));
        // With no save running, close takes effect immediately and gives the player back.
        controller.close();
        QCOMPARE(registry()->count(), 0);
    }

    // The times lie in the middle of a colour's second, so a frame slightly off still has the
    // right colour: 1.5 s is green, 0.5 s is red. The row order matters, because the first leaves
    // green previews and the second then has a visible change to make.
    void scrubbingAndUseFrameChangeThePictures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("green");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("toast");
        QTest::newRow("English, the green second") << QStringLiteral("en") << 1.5 << true << QStringLiteral("0:01") << QStringLiteral("Thumbnail updated");
        QTest::newRow("French, back to the red one") << QStringLiteral("fr") << 0.5 << false << QStringLiteral("0:00") << QStringLiteral("Miniature mise à jour");
    }
    void scrubbingAndUseFrameChangeThePictures()
    {
        QFETCH(QString, language);
        QFETCH(double, seconds);
        QFETCH(bool, green);
        QFETCH(QString, toast);
        const auto isFrame = [&](QColor c) { return green ? isGreen(c) : isRed(c); };
        m_ui.localization()->apply(language);
        const int counterBefore = thumbnailVersion(m_video.id);
        const QColor before = centreOf(assetPreviewFilePath(m_libraryPath, m_video.id, PreviewSize::small));
        // The wanted colour must not be there already, or a save that changed nothing would pass
        // the checks at the end.
        QVERIFY(!isFrame(before));
        m_toasts.clear();

        // The task is kept, not awaited here: it ends when the dialog does, and the test has to
        // work the dialog in between.
        auto shown = FramePickerDialog::show(m_video, {.dialogs = &m_dialogs, .controller = {.scope = m_scope.get()}});
        QQuickItem *useButton = waitFor("framePickerUse");
        QQuickItem *surface = waitFor("framePickerSurface");
        QVERIFY(useButton && surface);
        // The dialog's player is its controller's own.
        MpvPlayer *player = qobject_cast<VideoSurface *>(surface)->player();
        auto *controller = player ? qobject_cast<FramePickerController *>(player->parent()) : nullptr;
        QVERIFY(controller);
        QCOMPARE(registry()->count(), 1);
        // The label reaches 0:03 once the media has opened and its length is known, so this also
        // waits for the player to be ready to seek.
        QTRY_COMPARE_WITH_TIMEOUT(controller->durationLabel(), QStringLiteral("0:03"), 10000);

        // Dragging: reports from the player do not move the bar until the drag ends.
        controller->scrub(seconds);
        QVERIFY(controller->dragging());
        // The player gets near the target asynchronously and may land up to 0.05 s away, while the
        // bar below must hold exactly the requested value.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(controller->player()->position() - seconds) < 0.05, 10000);
        QCOMPARE(controller->position(), seconds);
        controller->endScrub();
        QTEST(controller->positionLabel(), "label");
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<VideoSurface *>(surface)->framesRendered() > 0, 10000);
        // Frames rendered do not prove that the sought one is on screen, so the window is grabbed
        // again and again until the surface's centre has the expected colour.
        QTRY_VERIFY_WITH_TIMEOUT(isFrame(m_window->grabWindow().pixelColor(surface->mapToScene(QPointF(surface->width() / 2, surface->height() / 2)).toPoint())), 10000);
        shoot(QStringLiteral("frame-picker-playing-%1.png").arg(language));

        click(useButton);
        QVERIFY(quonta_test::succeeds(std::move(shown)));
        QCOMPARE(m_toasts, QStringList{toast});
        QTRY_VERIFY_WITH_TIMEOUT(!find("framePickerSurface"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(registry()->count(), 0, 5000);
        QVERIFY(thumbnailVersion(m_video.id) > counterBefore);
        // Read back from the engine because m_video is a copy taken at import and keeps its old
        // values.
        const std::optional<Asset> stored = quonta::waitFor(api::getAssetById(m_video.id));
        QVERIFY(stored && stored->thumbnailTimestamp);
        QVERIFY(std::abs(*stored->thumbnailTimestamp - seconds) < 0.05);
        for (const PreviewSize size : {PreviewSize::small, PreviewSize::medium, PreviewSize::large})
            QVERIFY2(isFrame(centreOf(assetPreviewFilePath(m_libraryPath, m_video.id, size))), qPrintable(previewSizeName(size)));
    }

    void aSaveWhoseDialogClosedStillRefreshes()
    {
        const int counterBefore = thumbnailVersion(m_video.id);
        m_toasts.clear();
        // A bare controller without a dialog, so the test decides exactly when it is closed.
        FramePickerController controller(m_video, {.scope = m_scope.get()});
        QSignalSpy saved(&controller, &FramePickerController::saved);
        // 2.5 s is the middle of the blue second; the rows above left red previews, so blue shows
        // that this save wrote them.
        controller.scrub(2.5);
        controller.endScrub();
        // The coroutine runs up to its first suspension inside this call, which is why saving() is
        // already true on the next line.
        auto save = controller.saveFrame();
        QVERIFY(controller.saving());
        // Closed from outside (the barrier) while the engine extracts: its own controls would not.
        controller.close();
        // close is ignored while a save runs; closeFromOutside is the call that gets through.
        QVERIFY(controller.isOpen());
        controller.closeFromOutside();
        // The save survives the close and still reports success; the version rises, but neither
        // the saved signal nor a toast follows.
        QCOMPARE(quonta_test::within(std::move(save)), std::optional<bool>(true));
        QVERIFY(thumbnailVersion(m_video.id) > counterBefore);
        QCOMPARE(saved.count(), 0);
        QVERIFY(m_toasts.isEmpty());
        const QColor blue = centreOf(assetPreviewFilePath(m_libraryPath, m_video.id, PreviewSize::medium));
        QVERIFY2(blue.blue() > 90 && blue.green() < 80, qPrintable(blue.name()));
    }

    // Just the translated start of the message is listed. What follows it is not fixed here, so
    // the test asks only that some text comes after the prefix.
    void anUnreadableFileShowsTheFailure_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("Failed to extract thumbnail: ");
        QTest::newRow("French") << QStringLiteral("fr") << QStringLiteral("Échec de l'extraction de la miniature : ");
    }
    void anUnreadableFileShowsTheFailure()
    {
        QFETCH(QString, language);
        QFETCH(QString, prefix);
        m_ui.localization()->apply(language);
        // Another copy whose file then goes away.
        const QString clip = quonta_test::makeColourSteps(m_dir.filePath(QStringLiteral("gone-%1.mp4").arg(language)),
                                                          {QStringLiteral("white"), QStringLiteral("gray")});
        const Asset gone = quonta::waitFor(api::importAssets({clip})).value(0);
        // Removes the library's file and leaves the asset's record, so the dialog opens normally
        // and the extraction is what fails.
        QVERIFY(QFile::remove(QDir(m_libraryPath).filePath(gone.filePath)));
        m_toasts.clear();

        auto shown = FramePickerDialog::show(gone, {.dialogs = &m_dialogs, .controller = {.scope = m_scope.get()}});
        QQuickItem *useButton = waitFor("framePickerUse");
        QVERIFY(useButton);
        QTRY_VERIFY_WITH_TIMEOUT(quonta_test::popupOpened(m_window.get()), 5000);
        click(useButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 1, 10000);
        shoot(QStringLiteral("frame-picker-failure-%1.png").arg(language));
        QVERIFY2(m_toasts.value(0).startsWith(prefix) && m_toasts.value(0).size() > prefix.size(), qPrintable(m_toasts.value(0)));
        // Still open for another attempt; Cancel closes it and releases the player.
        QQuickItem *cancel = waitFor("framePickerCancel");
        QVERIFY(cancel);
        // A disabled item takes no mouse clicks, so the click has to wait until Cancel is enabled
        // again after the failed attempt.
        QTRY_VERIFY_WITH_TIMEOUT(cancel->isEnabled(), 5000);
        // The failure leaves the player registered, ready for another attempt.
        QCOMPARE(registry()->count(), 1);
        click(cancel);
        QVERIFY(quonta_test::succeeds(std::move(shown)));
        QCOMPARE(registry()->count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!find("framePickerSurface"), 5000);
    }
};

QTEST_MAIN(FramePickerTest)
#include "frame_picker_test.moc"
