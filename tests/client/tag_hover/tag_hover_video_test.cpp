// The tag card's video on the shared hover player (a scripted player, a hand-moved clock): it
// attaches, plays its source at the card's volume × 100 and turns ready; a card that goes while
// its video still opens never turns ready and lets go of its session.
#include "support/fake_hover_player.h"
#include "support/manual_hover_clock.h"

#include "features/playback/hover_player_service.h"
#include "tag_hover_video.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using quonta_test::FakeHoverPlayer;
using quonta_test::ManualHoverClock;

class TagHoverVideoTest : public QObject {
    Q_OBJECT

    std::shared_ptr<ManualHoverClock> m_clock;
    QPointer<FakeHoverPlayer> m_player;
    std::unique_ptr<HoverPlayerService> m_service;
    int m_openMs = 0;

    std::unique_ptr<TagHoverVideoPlayer> video(const QString &source, double volume)
    {
        auto v = std::make_unique<TagHoverVideoPlayer>();
        v->setService(m_service.get());
        v->classBegin();
        v->setSource(source);
        v->setVolume(volume);
        v->componentComplete();
        return v;
    }

private slots:
    void init()
    {
        m_clock = std::make_shared<ManualHoverClock>();
        m_service = std::make_unique<HoverPlayerService>(HoverPlayerService::Dependencies{
            .registry = nullptr, .settings = nullptr, .clock = m_clock, .makePlayer = [this](QObject *parent) {
                auto *p = new FakeHoverPlayer(parent);
                p->openClock = m_clock;
                p->openMs = m_openMs;
                m_player = p;
                return p;
            }});
    }
    void cleanup()
    {
        m_service.reset();
        m_openMs = 0;
    }

    void aVideoFirstAssetPlaysAtTheCardsVolume()
    {
        auto v = video(QStringLiteral("/lib/assets/a.mp4"), 0.5);
        QCOMPARE(m_service->attachCount(), 1);
        QVERIFY(v->videoOutput());
        QTRY_VERIFY(v->ready());
        QVERIFY(m_player->playing());
        QVERIFY(m_player->calls.contains(QStringLiteral("volume 50")));
        QVERIFY(m_player->calls.contains(QStringLiteral("open file:///lib/assets/a.mp4")));
        v.reset();
        QCOMPARE(m_service->attachCount(), 0);
        // Its leaving pauses the player 150 ms later.
        m_clock->advance(150);
        QVERIFY(!m_player->playing());
    }

    void aCardClosedWhileOpeningNeverFadesIn()
    {
        m_openMs = 300;
        auto v = video(QStringLiteral("/lib/assets/a.mp4"), 0.5);
        QSignalSpy ready(v.get(), &TagHoverVideoPlayer::readyChanged);
        m_clock->advance(100);
        QVERIFY(!v->ready());
        QPointer<TagHoverVideoPlayer> gone = v.get();
        v.reset();
        QCOMPARE(m_service->attachCount(), 0);
        m_clock->advance(500);
        QCOMPARE(ready.count(), 0);
        // Overtaken by the detach, the open ends paused: nobody plays it.
        QVERIFY(!m_player->playing());
    }

    void noSourceAttachesNothing()
    {
        auto v = video(QString(), 0.5);
        QCOMPARE(m_service->attachCount(), 0);
        QVERIFY(!m_player);
    }
};

QTEST_MAIN(TagHoverVideoTest)
#include "tag_hover_video_test.moc"
