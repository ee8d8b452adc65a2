#include "batch_social_actions.h"
#include "batch_thumbnail_regeneration.h"
#include "support/temporary_libraries.h"
#include "support/window_feed.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "api/import.h"
#include "api/init.h"
#include "api/thumbnail_ops.h"
#include "core/providers/app_scope.h"
#include "core/services/asset_actions.h"
#include "core/utils/preferences_store.h"
#include "localization/app_localizations.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Lets the event loop turn once, so a scripted call ends after others started.
QCoro::Task<void> nextTurn()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

// The engine's social metadata of a few assets, and every call made on it in order.
struct FakeSocial {
    QHash<QString, AssetSocialMetadata> social;
    QSet<QString> failing; // "remove:id:emoji", "add:id:emoji", "favorite:id"
    QStringList calls;

    BatchSocialActions::Calls calls_()
    {
        BatchSocialActions::Calls c;
        c.read = [this](QString id) -> QCoro::Task<AssetSocialMetadata> {
            co_await nextTurn();
            calls << "read:" + id;
            co_return social.value(id);
        };
        c.addReaction = [this](QString id, QString emoji) -> QCoro::Task<void> {
            co_await nextTurn();
            calls << "add:" + id + ":" + emoji;
            if (failing.contains("add:" + id + ":" + emoji))
                throw std::runtime_error("refused");
            social[id].reactions.append(emoji);
        };
        c.removeReaction = [this](QString id, QString emoji) -> QCoro::Task<void> {
            co_await nextTurn();
            calls << "remove:" + id + ":" + emoji;
            if (failing.contains("remove:" + id + ":" + emoji))
                throw std::runtime_error("refused");
            social[id].reactions.removeAll(emoji);
        };
        c.setFavorite = [this](QString id, bool favorite) -> QCoro::Task<void> {
            co_await nextTurn();
            calls << "favorite:" + id;
            if (failing.contains("favorite:" + id))
                throw std::runtime_error("refused");
            social[id].isFavorite = favorite;
        };
        c.refreshAsset = [this](QString id) -> QCoro::Task<void> {
            calls << "refresh:" + id;
            co_return;
        };
        c.invalidate = [this](QString id) { calls << "invalidate:" + id; };
        c.finished = [this] { calls << "finished"; };
        return c;
    }
};

AssetSocialMetadata withReactions(QStringList reactions)
{
    AssetSocialMetadata m;
    m.reactions = std::move(reactions);
    return m;
}

QString failureOf(QCoro::Task<void> task)
{
    try {
        quonta::waitFor(std::move(task));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

Asset assetNamed(const QString &id)
{
    Asset a;
    a.id = id;
    a.filePath = "/somewhere/" + id + ".png";
    a.thumbnailPath = "cache/previews/small/" + id + ".jpg";
    return a;
}

} // namespace

class BatchActionsTest : public QObject {
    Q_OBJECT

    quonta_test::TemporaryLibraries m_libraries;
    QTemporaryDir m_home;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<quonta_test::WindowFeed> m_feed;

    void newScope()
    {
        m_feed.reset();
        m_scope.reset();
        auto preferences = std::make_shared<PreferencesStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = preferences});
        m_feed = std::make_unique<quonta_test::WindowFeed>(*m_scope);
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Batch"));
    }
    void init() { newScope(); }
    void cleanupTestCase()
    {
        m_feed.reset();
        m_scope.reset();
    }

    // A reaction an asset carries is skipped, a full asset fails without an engine call, the
    // rest get it; every asset's views read again; the error counts the failures.
    void addSkipsAndCountsFailures()
    {
        FakeSocial fake;
        fake.social["a"] = withReactions({"😀"});
        fake.social["b"] = withReactions({"1", "2", "3"});
        fake.social["c"] = withReactions({});
        fake.social["d"] = withReactions({});
        fake.failing << "add:d:😀";
        auto &actions = BatchSocialActions::of(*m_scope);
        actions.setCalls(fake.calls_());
        QCOMPARE(failureOf(actions.addReactionForAssets({"a", "b", "c", "d"}, "😀")),
                 QStringLiteral("Failed to add reaction on 2 selected assets."));
        QCOMPARE(fake.calls, (QStringList{"read:a", "invalidate:a", "read:b", "invalidate:b", "read:c", "add:c:😀", "refresh:c",
                                          "invalidate:c", "read:d", "add:d:😀", "invalidate:d", "finished"}));
        // Removing skips those without it; no failure.
        fake.calls.clear();
        QCOMPARE(failureOf(actions.removeReactionForAssets({"a", "b", "c"}, "😀")), QString());
        QVERIFY(!fake.calls.contains("remove:b:😀"));
        QVERIFY(fake.social["a"].reactions.isEmpty() && fake.social["c"].reactions.isEmpty());
    }

    // A clear stops at its first failure on an asset (what went stays gone) and goes on with
    // the next asset.
    void clearStopsAtFirstFailure()
    {
        FakeSocial fake;
        fake.social["a"] = withReactions({"x", "y", "z"});
        fake.social["b"] = withReactions({"x"});
        fake.social["c"] = withReactions({});
        fake.failing << "remove:a:y";
        auto &actions = BatchSocialActions::of(*m_scope);
        actions.setCalls(fake.calls_());
        QCOMPARE(failureOf(actions.clearReactionsForAssets({"a", "b", "c"})), QStringLiteral("Failed to clear reactions on 1 selected assets."));
        QCOMPARE(fake.social["a"].reactions, (QStringList{"y", "z"}));
        QVERIFY(!fake.calls.contains("remove:a:z"));
        QVERIFY(fake.social["b"].reactions.isEmpty());
        QVERIFY(!fake.calls.contains("refresh:c"));
        fake.failing = {"favorite:b"};
        QCOMPARE(failureOf(actions.setFavoriteForAssets({"a", "b", "c"}, true)), QStringLiteral("Failed to update favorite on 1 selected assets."));
        QVERIFY(fake.social["a"].isFavorite && fake.social["c"].isFavorite);
    }

    // Two picks started at once run in the order started: the add's writes all land before the
    // remove reads, so the reaction ends absent everywhere.
    void picksRunInOrder()
    {
        FakeSocial fake;
        for (const char *id : {"a", "b", "c"})
            fake.social[id] = withReactions({});
        auto &actions = BatchSocialActions::of(*m_scope);
        actions.setCalls(fake.calls_());
        auto add = actions.addReactionForAssets({"a", "b", "c"}, "🔥");
        auto remove = actions.removeReactionForAssets({"a", "b", "c"}, "🔥");
        quonta::waitFor(std::move(add));
        quonta::waitFor(std::move(remove));
        for (const char *id : {"a", "b", "c"})
            QVERIFY2(fake.social[id].reactions.isEmpty(), id);
        QVERIFY(fake.calls.indexOf("add:c:🔥") < fake.calls.indexOf("remove:a:🔥"));
    }

    // The run's cases on scripted calls and a short hide delay: a failure kept for the retry,
    // a run without failures hiding itself, a dismissal mid-run, a start while running, a
    // library switch mid-run.
    void regeneration()
    {
        auto &controller = BatchThumbnailRegenerationController::of(*m_scope);
        QStringList calls;
        QSet<QString> failing{"b"};
        bool holdNext = false;
        BatchThumbnailRegenerationController::Calls c;
        c.regenerateThumbnail = [&](QString id) -> QCoro::Task<void> {
            co_await nextTurn();
            while (holdNext)
                co_await nextTurn();
            calls << "thumb:" + id;
            if (failing.contains(id))
                throw std::runtime_error("no picture");
        };
        c.regenerateColors = [&](QString id) -> QCoro::Task<void> {
            calls << "colors:" + id;
            co_return;
        };
        c.getAssetById = [&](QString id) -> QCoro::Task<std::optional<Asset>> {
            Asset a = assetNamed(id);
            if (id == "nothumb")
                a.thumbnailPath.reset();
            co_return a;
        };
        c.currentLibrary = []() -> QCoro::Task<QString> { co_return QStringLiteral("/lib.quonta"); };
        c.evict = [&](QString path) { calls << "evict:" + path; };
        c.updateAsset = [&](Asset a) { calls << "update:" + a.id; };
        c.bumpVersions = [&](QString id) { calls << "bump:" + id; };
        c.autoHideMs = 30;
        controller.setCalls(c);

        quonta::waitFor(controller.start({assetNamed("a"), assetNamed("b"), assetNamed("c")}));
        auto s = controller.state();
        QVERIFY(s.isVisible && !s.isActive);
        QCOMPARE(s.total, 3);
        QCOMPARE(s.completed, 2);
        QCOMPARE(s.failed, 1);
        QCOMPARE(s.failedAssets.size(), 1);
        QCOMPARE(s.failedAssets.first().id, QStringLiteral("b"));
        QVERIFY(calls.contains("evict:/lib.quonta/cache/previews/small/a.jpg"));
        QVERIFY(!calls.contains("bump:b"));
        AppLocalizationsEn en;
        auto strip = BatchThumbnailStripSource::stateOf(s, en);
        QVERIFY(strip && strip->failed && strip->hasRetry);
        QCOMPARE(strip->title, en.batchThumbnailsPartial());
        QCOMPARE(strip->detail, QStringLiteral("3 of 3 processed · 1 failed"));

        // The retry runs the failed asset alone, and a run without failures hides itself.
        failing.clear();
        calls.clear();
        quonta::waitFor(controller.retryFailed());
        QCOMPARE(controller.state().total, 1);
        QCOMPARE(calls.first(), QStringLiteral("thumb:b"));
        QVERIFY(controller.state().isVisible);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.state().isVisible, 3000);

        // An asset without a thumbnail is counted without an eviction.
        calls.clear();
        quonta::waitFor(controller.start({assetNamed("nothumb")}));
        QCOMPARE(controller.state().completed, 1);
        QVERIFY(std::none_of(calls.cbegin(), calls.cend(), [](const QString &call) { return call.startsWith("evict:"); }));
        // An empty list changes nothing.
        const auto before = controller.state();
        quonta::waitFor(controller.start({}));
        QCOMPARE(controller.state(), before);

        // A dismissal mid-run hides at once and stops after the asset in progress; a start
        // while running is ignored.
        QList<Asset> ten;
        for (int i = 0; i < 10; ++i)
            ten << assetNamed(QString::number(i));
        holdNext = true;
        auto running = controller.start(ten);
        QVERIFY(controller.state().isActive);
        quonta::waitFor(controller.start({assetNamed("other")}));
        QCOMPARE(controller.state().total, 10);
        controller.dismiss();
        QVERIFY(!controller.state().isVisible);
        holdNext = false;
        quonta::waitFor(std::move(running));
        QVERIFY(!controller.state().isActive && !controller.state().isVisible);
        QCOMPARE(controller.state().completed, 1);

        // A library switch mid-run ends it hidden; the answers of its asset are dropped.
        calls.clear();
        holdNext = true;
        auto switched = controller.start(ten);
        m_scope->resetForLibrarySwitch();
        QVERIFY(!controller.state().isVisible && !controller.state().isActive);
        holdNext = false;
        quonta::waitFor(std::move(switched));
        QVERIFY(!calls.contains("update:0") && !calls.contains("thumb:1"));
    }

    // On the real engine: five assets favoured, given reactions and a rating; a fourth
    // reaction refused by the engine; a regeneration naming the new thumbnail; the library
    // the run evicts from is the library's path.
    void realEngine()
    {
        m_libraries.openNext(QStringLiteral("Real"));
        newScope();
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < 5; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 60, 200, 200));
            pictures.append({QStringLiteral("real%1/p%2.png").arg(m_libraries.number()).arg(i), image});
        }
        const QStringList ids = m_libraries.importPictures(pictures);
        QCOMPARE(ids.size(), 5);
        auto &actions = BatchSocialActions::of(*m_scope);
        quonta::waitFor(actions.setFavoriteForAssets(ids, true));
        for (const QString &id : ids)
            QVERIFY(quonta::waitFor(api::getAssetSocialMetadata(id)).isFavorite);
        for (const QString &emoji : {QStringLiteral("😀"), QStringLiteral("🔥"), QStringLiteral("👍")})
            quonta::waitFor(actions.addReactionForAssets(ids.mid(0, 4), emoji));
        // The engine itself refuses a fourth reaction; the batch counts that asset as failed.
        QVERIFY(!failureOf(api::addAssetReaction({.assetId = ids[0], .emoji = QStringLiteral("🎉")})).isEmpty());
        QCOMPARE(failureOf(actions.addReactionForAssets(ids, QStringLiteral("🎉"))), QStringLiteral("Failed to add reaction on 4 selected assets."));
        QCOMPARE(quonta::waitFor(api::getAssetSocialMetadata(ids[4])).reactions, QStringList{"🎉"});
        quonta::waitFor(actions.clearReactionsForAssets(ids));
        for (const QString &id : ids)
            QVERIFY(quonta::waitFor(api::getAssetSocialMetadata(id)).reactions.isEmpty());
        quonta::waitFor(AssetActions::updateRatingForAssets(*m_scope, ids, quint8(4)));
        for (const QString &id : ids)
            QCOMPARE(quonta::waitFor(api::getAssetById(id))->rating, std::optional<quint8>(4));

        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), quonta::waitFor(api::getLibraryPath()));
        QFile::remove(QDir(quonta::waitFor(api::getCurrentLibrary())).filePath(*quonta::waitFor(api::getAssetById(ids[0]))->thumbnailPath));
        quonta::waitFor(api::regenerateThumbnail(ids[0]));
        const Asset after = *quonta::waitFor(api::getAssetById(ids[0]));
        QVERIFY(after.thumbnailPath && !after.thumbnailPath->isEmpty());
        QVERIFY(QFileInfo::exists(QDir(quonta::waitFor(api::getCurrentLibrary())).filePath(*after.thumbnailPath)));

        QList<Asset> assets;
        for (const QString &id : ids)
            assets << *quonta::waitFor(api::getAssetById(id));
        auto &controller = BatchThumbnailRegenerationController::of(*m_scope);
        quonta::waitFor(controller.start(assets));
        QCOMPARE(controller.state().completed, 5);
        QCOMPARE(controller.state().failed, 0);
    }
};

QTEST_MAIN(BatchActionsTest)
#include "batch_actions_test.moc"
