// The duplicate dialog's cards against the real engine: a video imported twice plays in both
// cards, muted and looping; a sound file imported twice shows the library copy's cover art beside
// the incoming file's sound tile. Reached the way a user reaches them: the file goes through the
// import queue a second time, the engine refuses it, the window's host asks. English and French;
// QUONTA_SHOT_DIR keeps a picture of each.
#include "dialog_window.h"
#include "support/scene_items.h"
#include "support/screenshots.h"
#include "playback/clips.h"
#include "support/temporary_libraries.h"

#include "api/assets/read.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/asset_import/duplicate_question_host.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include "features/asset_import/import_queue.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetImportPlugin)

namespace {

// One second of tone with `cover` as its attached picture; empty when ffmpeg failed.
QString makeSongWithCover(const QString &path, const QString &cover)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("sine=frequency=330:duration=1"), QStringLiteral("-i"), cover,
                  QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-c:a"),
                  QStringLiteral("libmp3lame"), QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-disposition:v"),
                  QStringLiteral("attached_pic"), QStringLiteral("-id3v2_version"), QStringLiteral("3"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

} // namespace

class DuplicateCardsTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Before the window's engine, which uses it until it goes.
    DecodedImageCache m_pictures{DecodedImageCache::Dependencies{}};
    quonta_test::DuplicateDialogWindow m_shown;
    WindowUi &m_ui = m_shown.ui;
    std::unique_ptr<QQuickWindow> &m_window = m_shown.window;
    std::unique_ptr<AppScope> m_scope;
    DuplicateResolverNotifier m_duplicates;
    std::unique_ptr<DuplicateQuestionHost> m_host;
    std::unique_ptr<ImportQueueNotifier> m_queue;
    // The second copies, outside the library, that the engine refuses.
    QString m_clipAgain;
    QString m_songAgain;

    QQuickItem *item(const QString &name, QQuickItem *under = nullptr)
    {
        return quonta_test::shownItem(under ? under : m_window->contentItem(), name);
    }

    // Whether the card's preview shows the clip: its upper half orange, its lower half navy.
    bool showsClip(QQuickItem *card)
    {
        QQuickItem *video = item(QStringLiteral("duplicatePreviewVideo"), card);
        if (!video)
            return false;
        const QImage shot = m_window->grabWindow();
        const qreal dpr = shot.devicePixelRatio();
        auto at = [&](qreal fy) {
            const QPointF p = video->mapToScene(QPointF(video->width() / 2, video->height() * fy)) * dpr;
            return QColor(shot.pixel(p.toPoint()));
        };
        const QColor top = at(0.3), bottom = at(0.7);
        return top.red() > 200 && top.green() > 100 && top.blue() < 80 && bottom.blue() > 90 && bottom.red() < 60;
    }

    // Whether the card's thumbnail shows the cover made in initTestCase (mauve at its centre),
    // not the blue sound tile.
    bool showsCover(QQuickItem *card)
    {
        QQuickItem *thumbnail = item(QStringLiteral("duplicatePreviewThumbnail"), card);
        if (!thumbnail)
            return false;
        const QImage shot = m_window->grabWindow();
        const QPointF p = thumbnail->mapToScene(QPointF(thumbnail->width() / 2, thumbnail->height() / 2)) * shot.devicePixelRatio();
        const QColor centre(shot.pixel(p.toPoint()));
        return centre.red() > 110 && centre.blue() > 110 && centre.green() < 130 && qAbs(centre.red() - centre.blue()) < 40;
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("cards"));
        const QString clip = quonta_test::makeClip(m_libraries.filePath(QStringLiteral("harbour.mp4")), 2, QStringLiteral("orange"),
                                                   QStringLiteral("navy"), 320, 180);
        QImage coverPicture(240, 240, QImage::Format_RGB32);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x)
                coverPicture.setPixel(x, y, qRgb(200 - y / 2, 60 + x / 3, 140));
        const QString cover = m_libraries.filePath(QStringLiteral("cover.jpg"));
        QVERIFY(coverPicture.save(cover));
        const QString song = makeSongWithCover(m_libraries.filePath(QStringLiteral("evening.mp3")), cover);
        QVERIFY2(!clip.isEmpty() && !song.isEmpty(), "ffmpeg could not make the fixtures");
        QVERIFY(QDir().mkpath(m_libraries.filePath(QStringLiteral("again"))));
        m_clipAgain = m_libraries.filePath(QStringLiteral("again/harbour.mp4"));
        m_songAgain = m_libraries.filePath(QStringLiteral("again/evening.mp3"));
        QVERIFY(QFile::copy(clip, m_clipAgain) && QFile::copy(song, m_songAgain));
        QCOMPARE(quonta::waitFor(api::importAssets(QStringList{clip, song})).size(), 2);

        m_scope = std::make_unique<AppScope>();
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        QTRY_VERIFY_WITH_TIMEOUT(!RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state().value_or(QString()).isEmpty(), 10000);

        ThumbnailImageProvider::installInto(m_shown.engine, m_pictures);
        const QString failure = m_shown.open();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // The window's side: the host reads the library through the scope, asks through the
        // window's dialogs; the queue runs the imports.
        m_host = std::make_unique<DuplicateQuestionHost>(
            DuplicateQuestionHost::Dependencies{.duplicates = &m_duplicates, .fetchAsset = {}, .showDialog = {}, .libraryContext = {}, .texts = {}});
        m_host->setScope(m_scope.get());
        m_host->setDialogs(m_shown.dialogs.get());
        ImportQueueNotifier::Dependencies deps;
        deps.scope = m_scope.get();
        deps.duplicates = &m_duplicates;
        m_queue = std::make_unique<ImportQueueNotifier>(std::move(deps));
    }

    void cleanupTestCase()
    {
        m_queue.reset();
        m_host.reset();
        m_shown.dialogs.reset();
        m_window.reset();
        m_scope.reset();
    }

    void cards_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("video");
        QTest::newRow("en video") << "en" << true;
        QTest::newRow("en sound") << "en" << false;
        QTest::newRow("fr video") << "fr" << true;
        QTest::newRow("fr sound") << "fr" << false;
    }

    void cards()
    {
        QFETCH(QString, language);
        QFETCH(bool, video);
        m_ui.localization()->apply(language);
        const std::optional<QString> job = m_queue->queueFiles({video ? m_clipAgain : m_songAgain}, ImportMode::managed);
        QVERIFY(job);
        QTRY_VERIFY_WITH_TIMEOUT(item("duplicatePrimary"), 20000);
        QQuickItem *left = item("duplicateLeftCard");
        QQuickItem *right = item("duplicateRightCard");
        QVERIFY(left && right);

        if (video) {
            // Both versions play: the incoming file from its path, the library copy from its
            // stored file; the players draw frames without any control on them.
            QTRY_VERIFY_WITH_TIMEOUT(left->property("videoRunning").toBool(), 30000);
            QTRY_VERIFY_WITH_TIMEOUT(right->property("videoRunning").toBool(), 30000);
            for (QQuickItem *card : {left, right}) {
                QQuickItem *video = item(QStringLiteral("duplicatePreviewVideo"), card);
                QVERIFY(video);
                QVERIFY(video->property("muted").toBool());
                QVERIFY(video->property("loop").toBool());
                QVERIFY(!item(QStringLiteral("duplicatePreviewIcon"), card));
                QObject *player = video->property("player").value<QObject *>();
                QVERIFY(player);
                QTRY_VERIFY_WITH_TIMEOUT(player->property("position").toDouble() > 0.3, 20000);
            }
            // The clip's picture is in both cards: orange above, navy below.
            QTRY_VERIFY_WITH_TIMEOUT(showsClip(left) && showsClip(right), 10000);
            QVERIFY(right->property("card").value<DuplicateCard>().previewSource.endsWith(QLatin1String(".mp4")));
        } else {
            // The incoming sound file is no picture: its tile, not a broken picture. The library
            // copy shows the cover art the engine kept at import.
            QQuickItem *icon = item(QStringLiteral("duplicatePreviewIcon"), left);
            QVERIFY(icon);
            QCOMPARE(icon->property("name").toString(), QStringLiteral("music_note"));
            QQuickItem *thumbnail = item(QStringLiteral("duplicatePreviewThumbnail"), right);
            QVERIFY(thumbnail);
            QObject *sources = thumbnail->property("sources").value<QObject *>();
            QVERIFY(sources);
            QTRY_VERIFY2_WITH_TIMEOUT(sources->property("mode").toInt() == int(AssetThumbnailSources::Mode::Picture),
                                      qPrintable(sources->property("source").toString() + " mode "
                                                 + QString::number(sources->property("mode").toInt())),
                                      10000);
            QVERIFY(!item(QStringLiteral("duplicatePreviewVideo"), right));
            QTRY_VERIFY_WITH_TIMEOUT(showsCover(right), 10000);
        }
        QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("duplicate-cards-%1-%2.png").arg(language, video ? "video" : "sound")));

        // Cancel: the job ends and nothing new came in.
        QQuickItem *close = item("duplicateClose");
        QVERIFY(close);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(m_queue->job(*job) && m_queue->job(*job)->isEnded(), 10000);
        QTRY_VERIFY(!item("duplicatePrimary"));
        QCOMPARE(quonta::waitFor(api::getAllAssets()).size(), 2);
    }
};

QTEST_MAIN(DuplicateCardsTest)
#include "duplicate_cards_test.moc"
