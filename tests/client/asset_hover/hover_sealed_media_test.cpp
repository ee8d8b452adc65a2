// The hover previews of sealed media against the real engine, over a temporary library whose
// folder is encrypted and unlocked: the clip plays on the shared hover player through its
// credentialed loopback address, the same address without its session is refused, and no log
// line holds the session; the sound has no stored bars, so its box draws the plain bar, where the
// same sound unsealed has its bars.
#include "playback/bounded.h"
#include "playback/clips.h"
#include "support/log_lines.h"
#include "support/temporary_libraries.h"

#include "api/api_server.h"
#include "api/assets/read.h"
#include "api/encryption.h"
#include "api/folders.h"
#include "api/settings.h"
#include "bridge/wait_for.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
#include "core/pictures/preview_paths.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/playback/hover_media_source.h"
#include "features/playback/hover_player.h"
#include "features/playback/hover_player_service.h"
#include "features/playback/playback_scope.h"
#include "hover_audio_preview_state.h"
#include "features/playback/video_surface.h"

#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>
#include <clocale>

namespace {
// Milliseconds, as an upper bound: the waits that take it poll and return as soon as their
// condition holds, so a long value costs time only when a test fails.
constexpr int kWait = 20000;
}

// Qt Test runs initTestCase first, then the test slots in the order they are declared, then
// cleanupTestCase. The two tests share the scope, the unlocked folder and the three assets that
// initTestCase prepares, so neither can run without it.
class HoverSealedMediaTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Made only once the folder is sealed, and declared after m_libraries, so it would be
    // destroyed before the library even without the reset in cleanupTestCase.
    std::unique_ptr<AppScope> m_scope;
    Asset m_clip, m_sound, m_plainSound;

    // Gives an empty string when the import returns no id, which initTestCase checks for.
    QString importFile(const QString &path) { return quonta_test::idsOf(quonta::waitFor(api::importAssets({path}))).value(0); }
    // Six seconds of a 330 Hz tone; ffmpeg picks the format from the extension of `name`. Returns
    // the path, or an empty string on failure.
    QString makeSound(const QString &name)
    {
        const QString path = m_libraries.filePath(name);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=330:duration=6"), path});
        // waitForFinished is also false when ffmpeg never started or ran past 60 s, so the exit
        // code counts only for a run that ended.
        return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 ? path : QString();
    }
    // The address the hover previews open for `asset`, once the scope can say it.
    std::optional<QString> sourceOf(const Asset &asset)
    {
        std::optional<QString> source;
        // The lambda stores each attempt in `source` and tests it. qWaitFor keeps the event loop
        // turning between attempts, so pending answers can arrive; after kWait the result is still
        // nullopt and the caller's check fails.
        QTest::qWaitFor([&] { return (source = hoverMediaSource(*m_scope, asset)).has_value(); }, kWait);
        return source;
    }

private slots:
    void initTestCase()
    {
        // libmpv needs the C numeric locale, and on Unix the Qt application object, already built
        // here, may have set the user's own.
        std::setlocale(LC_NUMERIC, "C");
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Sealed"));
        const QString clip = quonta_test::makeClip(m_libraries.filePath(QStringLiteral("sealed.mp4")), 3, QStringLiteral("red"), QStringLiteral("blue"));
        const QString sound = makeSound(QStringLiteral("sealed.flac"));
        const QString plain = makeSound(QStringLiteral("plain.flac"));
        QVERIFY2(!clip.isEmpty() && !sound.isEmpty() && !plain.isEmpty(), "ffmpeg could not make the media");
        const QString clipId = importFile(clip), soundId = importFile(sound), plainId = importFile(plain);
        QVERIFY(!clipId.isEmpty() && !soundId.isEmpty() && !plainId.isEmpty());

        const QString password = QStringLiteral("correct horse battery");
        quonta::waitFor(api::setMasterPassword(password));
        const Folder vault = quonta::waitFor(api::createFolder({.name = QStringLiteral("Sealed"), .parentId = std::nullopt}));
        // The plain sound stays out of the folder: it is the unsealed control that the waveform
        // test compares with.
        for (const QString &id : {clipId, soundId})
            quonta::waitFor(api::addAssetToFolder({.assetId = id, .folderId = vault.id}));
        quonta::waitFor(api::setFolderPassword({.folderId = vault.id, .securityLevel = QStringLiteral("full_encryption")}));
        auto sealing = api::encryptFolderAssets({.folderId = vault.id, .masterPassword = password, .securityLevel = QStringLiteral("full_encryption")});
        // Both assets added above must be sealed, hence 2.
        QCOMPARE(quonta::waitFor(std::move(sealing)), 2);

        // Keeping starts before the scope and the server exist, so whatever they log about a
        // session from its first use is there to be searched.
        quonta_test::startKeepingLog();
        m_scope = std::make_unique<AppScope>(AppScope::Stores{});
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        // As the locked folder's Unlock button does.
        quonta::waitFor(FoldersScope::of(*m_scope).folderUnlockStateProvider()->unlock(vault.id, password));
        // Read again by id after the sealing, since the check below and the hover code go by what
        // the asset record says now.
        m_clip = *quonta::waitFor(api::getAssetById(clipId));
        m_sound = *quonta::waitFor(api::getAssetById(soundId));
        m_plainSound = *quonta::waitFor(api::getAssetById(plainId));
        QVERIFY(isEncryptedOriginal(m_clip) && isEncryptedOriginal(m_sound) && !isEncryptedOriginal(m_plainSound));
    }

    void cleanupTestCase()
    {
        m_scope.reset();
        quonta_test::stopKeepingLog();
    }

    void aSealedClipPlaysThroughItsCredentialedAddressOnly()
    {
        const std::optional<QString> source = sourceOf(m_clip);
        QVERIFY(source);
        QVERIFY2(source->startsWith(QStringLiteral("http://127.0.0.1")), "a sealed clip opens from the loopback server");
        const QString session = QUrlQuery(QUrl(*source)).queryItemValue(QStringLiteral("desktop_session"), QUrl::FullyDecoded);
        QVERIFY(!session.isEmpty());

        HoverPlayerService *service = PlaybackScope::of(*m_scope).hoverPlayerServiceProvider();
        // Attached before the controller is asked for; the detach below balances it.
        service->attach();
        QVERIFY(service->videoController());
        QQuickWindow window;
        window.resize(320, 240);
        // Owned by the window's content item, so it goes with the window at the end of the test.
        auto *surface = new VideoSurface(window.contentItem());
        surface->setSize(QSizeF(320, 240));
        window.show();
        // Qt Quick draws only an exposed window; without this wait the frame count below could
        // stay at zero.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        surface->setPlayer(service->videoController()->player());
        QVERIFY(quonta_test::succeeds(service->play(*source, true)));
        HoverPlayer *player = service->existingPlayer();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 0.2, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesRendered() > 0, kWait);
        // The clip was made 3 s long; container rounding may shift that, so 2.7 to 3.3 passes.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(player->duration() - 3.0) < 0.3, kWait);

        // The same address without its session: the engine refuses it, and the play fails.
        QUrl bare(*source);
        QUrlQuery query(bare);
        // Only this one parameter goes. Host, port, path and the rest of the query stay as they
        // were in the play that worked, so the failure comes from the missing session.
        query.removeAllQueryItems(QStringLiteral("desktop_session"));
        bare.setQuery(query);
        QVERIFY(!quonta_test::succeeds(service->play(bare.toString(), true)));

        quonta_test::succeeds(service->detach());
        // The session was read fully decoded, but an address in a log line may carry it
        // percent-encoded, for example "%2B" for "+". Both forms are searched for.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(session));
        for (const QString &line : std::as_const(quonta_test::logLines()))
            QVERIFY2(!line.contains(session) && !line.contains(encoded), qPrintable(line));
    }

    void aSealedSoundDrawsThePlainBar()
    {
        HoverAudioPreviewState box;
        box.setScope(m_scope.get());
        // The plain sound goes first: it proves this box can read bars at all, so the empty result
        // after it means something. Using the same box again also shows that the first sound's
        // bars do not linger.
        box.setAsset(CardAsset(m_plainSound));
        QVERIFY2(!box.readWaveform().isEmpty(), "the unsealed sound has its bars");
        box.setAsset(CardAsset(m_sound));
        QVERIFY(box.readWaveform().isEmpty());
        // And it still plays, from its credentialed address.
        const std::optional<QString> source = sourceOf(m_sound);
        QVERIFY(source && source->startsWith(QStringLiteral("http://127.0.0.1")));
    }
};

QTEST_MAIN(HoverSealedMediaTest)
#include "hover_sealed_media_test.moc"
