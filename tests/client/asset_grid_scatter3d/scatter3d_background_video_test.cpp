// The 3D backdrop's video with real libmpv and clips made with ffmpeg.
#include "scatter3d_background_video.h"

#include "../playback/clips.h"

#include <QTemporaryDir>
#include <QTest>

#include <clocale>

class Scatter3DBackgroundVideoTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_first;
    QString m_second;

    static std::unique_ptr<Scatter3DBackgroundVideo> made()
    {
        auto video = std::make_unique<Scatter3DBackgroundVideo>();
        video->classBegin();
        video->componentComplete();
        return video;
    }

    // Waits (bounded) until the set-ups have settled on one shown player whose source opened.
    static bool settled(Scatter3DBackgroundVideo &video, int ms = 15000)
    {
        const bool ok = QTest::qWaitFor([&] { return video.ready() && video.livePlayers() == 1; }, ms);
        return ok;
    }

private slots:
    void initTestCase()
    {
        std::setlocale(LC_NUMERIC, "C"); // libmpv refuses any other numeric locale
        m_first = quonta_test::makeClip(m_dir.filePath(QStringLiteral("first.mp4")), 2, QStringLiteral("red"), QStringLiteral("blue"));
        m_second = quonta_test::makeClip(m_dir.filePath(QStringLiteral("second.mp4")), 1, QStringLiteral("green"), QStringLiteral("yellow"));
        QVERIFY2(!m_first.isEmpty() && !m_second.isEmpty(), "ffmpeg could not make the clips");
    }

    void quickSourceChangesLeaveOnePlayer()
    {
        auto video = made();
        video->setEnabled(true);
        video->setSource(m_first);
        video->setSource(m_second);
        QVERIFY(video->livePlayers() >= 1);
        QVERIFY(settled(*video));
        // The superseded set-up's player is gone for good, not looping unseen.
        QTest::qWait(300);
        QCOMPARE(video->livePlayers(), 1);
        QVERIFY(video->player()->looping());
    }

    void theSameSourceDoesNotReopenAndColourDisposes()
    {
        auto video = made();
        video->setEnabled(true);
        video->setSource(m_first);
        QVERIFY(settled(*video));
        const int setups = video->setups();
        QPointer<MpvPlayer> player = video->player();
        video->setSource(m_first);
        video->setEnabled(true);
        QCOMPARE(video->setups(), setups);
        QCOMPARE(video->player(), player.data());
        // Back to a colour backdrop: no player is left.
        video->setEnabled(false);
        QCOMPARE(video->player(), nullptr);
        QCOMPARE(video->livePlayers(), 0);
        QVERIFY(QTest::qWaitFor([&] { return player.isNull() || player->disposed(); }, 5000));
    }

    void aSourceThatCannotOpenLeavesNoPlayer()
    {
        auto video = made();
        video->setEnabled(true);
        video->setSource(m_first);
        QVERIFY(settled(*video));
        video->setSource(m_dir.filePath(QStringLiteral("missing.mp4")));
        QVERIFY(QTest::qWaitFor([&] { return !video->player() && video->livePlayers() == 0; }, 15000));
        QVERIFY(!video->ready());
    }

    void relativeSourcesAreReadFromTheLibrary()
    {
        QCOMPARE(Scatter3DBackgroundVideo::resolvedSource(QStringLiteral("media/clip.mp4"), QStringLiteral("/libs/Home.quonta")),
                 QStringLiteral("/libs/Home.quonta/media/clip.mp4"));
        QCOMPARE(Scatter3DBackgroundVideo::resolvedSource(QStringLiteral("/abs/clip.mp4"), QStringLiteral("/libs/Home.quonta")),
                 QStringLiteral("/abs/clip.mp4"));
        QCOMPARE(Scatter3DBackgroundVideo::resolvedSource(QStringLiteral("https://example.org/a.mp4"), QStringLiteral("/libs/x")),
                 QStringLiteral("https://example.org/a.mp4"));

        // Opened through the library's folder: a clip beside the library, named relative to it.
        QDir(m_dir.path()).mkpath(QStringLiteral("lib/media"));
        QVERIFY(QFile::copy(m_second, m_dir.filePath(QStringLiteral("lib/media/clip.mp4"))));
        const QString relative = Scatter3DBackgroundVideo::resolvedSource(QStringLiteral("media/clip.mp4"), m_dir.filePath(QStringLiteral("lib")));
        auto video = made();
        video->setEnabled(true);
        video->setSource(relative);
        // A source that fails to open leaves no player (below): this one opened.
        QVERIFY(settled(*video));
    }
};

QTEST_MAIN(Scatter3DBackgroundVideoTest)
#include "scatter3d_background_video_test.moc"
