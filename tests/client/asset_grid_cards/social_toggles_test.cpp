// One asset's favourite and reaction toggles: shown at once, sent to the engine in tap order,
// and read back from the engine when one fails, so a later tap is never lost.
#include "features/asset_grid/cards/asset_social_metadata.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// A scripted engine: what it holds, the calls in the order they reached it, and which of them
// fail or answer late.
struct Engine {
    // What the engine holds. A call changes it after it has succeeded, and a test may fill it
    // before it creates the controller, whose first load then returns it.
    AssetSocialMetadata stored;
    // Includes the calls that fail, since a call is noted before it is refused.
    QStringList calls;
    QStringList failing;           // calls that fail ("fav:true", "+🔥")
    QString slow;                  // a call that answers after 60 ms
    // Counts the loads made through deps(). A test that puts its own load in place is not counted.
    int loads = 0;

    // The lambdas point back to this Engine, so it has to outlive the controller. The tests
    // declare it first, which destroys it last.
    AssetSocialMetadataController::Dependencies deps()
    {
        AssetSocialMetadataController::Dependencies d;
        d.load = [this](QString) -> QCoro::Task<AssetSocialMetadata> {
            ++loads;
            co_return stored;
        };
        d.setFavorite = [this](QString, bool favorite) -> QCoro::Task<void> {
            const QString call = QStringLiteral("fav:") + (favorite ? QStringLiteral("true") : QStringLiteral("false"));
            // A refused call throws here, so the line that changes stored is not reached and the
            // engine keeps its old value.
            co_await answer(call);
            stored.isFavorite = favorite;
        };
        // The sign in front of the emoji tells adding from removing, so "+🔥" and "-🔥" can be
        // scripted to fail or lag separately.
        d.setReaction = [this](QString, QString emoji, bool add) -> QCoro::Task<void> {
            const QString call = (add ? QStringLiteral("+") : QStringLiteral("-")) + emoji;
            co_await answer(call);
            if (add)
                stored.reactions.append(emoji);
            else
                stored.reactions.removeAll(emoji);
        };
        return d;
    }
    QCoro::Task<void> answer(QString call)
    {
        // The sleep comes before the call is noted. If a later tap did not wait for the slow one,
        // it would be noted first and the order in calls would show it.
        if (call == slow)
            co_await QCoro::sleepFor(60ms);
        calls << call;
        if (failing.contains(call))
            throw std::runtime_error("refused");
    }
};

// Turns an exception into a value that a test can compare. The task is taken by value, so this
// coroutine's frame keeps it alive across the wait.
QCoro::Task<bool> failed(QCoro::Task<void> task)
{
    try {
        co_await task;
    } catch (const std::exception &) {
        co_return true;
    }
    co_return false;
}

// Notes in `*failedFlag` whether the toggle failed. A coroutine of its own: a lambda called at
// once would leave its frame reading captures of a closure already gone.
QCoro::Task<void> noteFailure(QCoro::Task<void> task, bool *failedFlag)
{
    *failedFlag = co_await failed(std::move(task));
}

} // namespace

// There is no shared fixture: each test scripts its own Engine and creates its controller from it.
// Checks placed before the first QTRY macro run before the event loop does, so they see what a tap
// does at once.
class SocialTogglesTest : public QObject {
    Q_OBJECT

private slots:
    void nothingBeforeTheMetadataLoaded()
    {
        Engine engine;
        auto deps = engine.deps();
        deps.load = [](QString) -> QCoro::Task<AssetSocialMetadata> {
            // Keeps the load open for 60 ms, so the taps below arrive while the status is still
            // Loading.
            co_await QCoro::sleepFor(60ms);
            co_return AssetSocialMetadata{};
        };
        AssetSocialMetadataController c(QStringLiteral("a"), deps);
        QCOMPARE(c.status(), AssetSocialMetadataController::Status::Loading);
        c.toggleFavorite();
        c.toggleReaction(QStringLiteral("🔥"));
        QVERIFY(engine.calls.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(c.status(), AssetSocialMetadataController::Status::Data, 2000);
        // The two early taps were dropped and not saved up: neither shows once the load has
        // finished.
        QVERIFY(!c.value().isFavorite && c.value().reactions.isEmpty());
    }

    void tapsReachTheEngineInTheirOrder()
    {
        Engine engine;
        // The first tap is made the slowest, so the expected order can come only from the later
        // taps waiting for it.
        engine.slow = QStringLiteral("+🔥");
        AssetSocialMetadataController c(QStringLiteral("a"), engine.deps());
        QTRY_COMPARE_WITH_TIMEOUT(c.status(), AssetSocialMetadataController::Status::Data, 2000);
        auto first = c.toggleReaction(QStringLiteral("🔥"));
        auto second = c.toggleReaction(QStringLiteral("👍"));
        auto third = c.toggleFavorite();
        // All three show at once.
        QCOMPARE(c.value().reactions, (QStringList{QStringLiteral("🔥"), QStringLiteral("👍")}));
        QVERIFY(c.value().isFavorite);
        QTRY_COMPARE_WITH_TIMEOUT(engine.calls.size(), 3, 2000);
        QCOMPARE(engine.calls, (QStringList{QStringLiteral("+🔥"), QStringLiteral("+👍"), QStringLiteral("fav:true")}));
        // Shown value and engine agree after the last call, in content and in order.
        QCOMPARE(engine.stored.reactions, c.value().reactions);
    }

    // Both reactions show at first. The engine refuses "+🔥" after 60 ms and then takes "+👍", so it
    // holds just 👍, and that is what the controller has to end up showing.
    void aFailureReadsTheEngineBackAndKeepsLaterTaps()
    {
        Engine engine;
        engine.slow = QStringLiteral("+🔥");
        engine.failing = {QStringLiteral("+🔥")};
        AssetSocialMetadataController c(QStringLiteral("a"), engine.deps());
        QTRY_COMPARE_WITH_TIMEOUT(c.status(), AssetSocialMetadataController::Status::Data, 2000);
        // Taken after the first load, so the check at the end counts just the reading back.
        const int loadsBefore = engine.loads;
        // Each flag starts as the opposite of what is expected, so a toggle that never finishes
        // cannot pass for a right result.
        bool firstFailed = false, secondFailed = true;
        auto first = noteFailure(c.toggleReaction(QStringLiteral("🔥")), &firstFailed);
        auto second = noteFailure(c.toggleReaction(QStringLiteral("👍")), &secondFailed);
        QTRY_COMPARE_WITH_TIMEOUT(engine.calls.size(), 2, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(firstFailed && !secondFailed, 2000);
        // The refused reaction is gone, the later one stays, and the engine was asked again.
        QCOMPARE(c.value().reactions, QStringList{QStringLiteral("👍")});
        QCOMPARE(engine.stored.reactions, QStringList{QStringLiteral("👍")});
        QCOMPARE(engine.loads, loadsBefore + 1);
    }

    void aFailedFavoriteShowsTheEnginesValue()
    {
        Engine engine;
        engine.failing = {QStringLiteral("fav:true")};
        AssetSocialMetadataController c(QStringLiteral("a"), engine.deps());
        QTRY_COMPARE_WITH_TIMEOUT(c.status(), AssetSocialMetadataController::Status::Data, 2000);
        bool didFail = false;
        auto run = noteFailure(c.toggleFavorite(), &didFail);
        QTRY_VERIFY_WITH_TIMEOUT(didFail, 2000);
        // The toggle showed true at first; the engine still holds false, and that value is back
        // when the failure is reported.
        QVERIFY(!c.value().isFavorite);
    }

    void aFourthReactionIsRefusedAtOnce()
    {
        Engine engine;
        // Has to be set before the controller is created, because its first load reads it.
        engine.stored.reactions = {QStringLiteral("😂"), QStringLiteral("🔥"), QStringLiteral("👍")};
        AssetSocialMetadataController c(QStringLiteral("a"), engine.deps());
        QTRY_COMPARE_WITH_TIMEOUT(c.status(), AssetSocialMetadataController::Status::Data, 2000);
        bool didFail = false;
        auto run = noteFailure(c.toggleReaction(QStringLiteral("🎉")), &didFail);
        // Checked without a wait: the refusal has to be complete when the call returns, before any
        // call to the engine.
        QVERIFY(didFail);
        QCOMPARE(c.value().reactions.size(), 3);
        QVERIFY(engine.calls.isEmpty());
        // A present one is removed.
        auto remove = c.toggleReaction(QStringLiteral("🔥"));
        // The limit of three stops adding, not removing, so this tap goes through and leaves two.
        QTRY_COMPARE_WITH_TIMEOUT(engine.calls, QStringList{QStringLiteral("-🔥")}, 2000);
        QCOMPARE(c.value().reactions, (QStringList{QStringLiteral("😂"), QStringLiteral("👍")}));
    }

    void aFailedLoadIsAnError()
    {
        Engine engine;
        auto deps = engine.deps();
        deps.load = [](QString) -> QCoro::Task<AssetSocialMetadata> {
            // The co_return after the throw is not reached, but it makes the lambda a coroutine.
            // The exception is therefore kept in the task and thrown where the task is awaited,
            // not out of the call to load.
            throw std::runtime_error("no such asset");
            co_return AssetSocialMetadata{};
        };
        AssetSocialMetadataController c(QStringLiteral("a"), deps);
        QTRY_COMPARE_WITH_TIMEOUT(c.status(), AssetSocialMetadataController::Status::Error, 2000);
        // The text of the exception comes through unchanged.
        QCOMPARE(c.errorMessage(), QStringLiteral("no such asset"));
    }
};

// The event loop of the QCoreApplication made here drives the QCoro sleeps.
QTEST_GUILESS_MAIN(SocialTogglesTest)
#include "social_toggles_test.moc"
