// The state core against the real engine on a temporary library: settings, asset operations,
// tags, folders and the folder unlock exchange over the loopback API.
#include "api/api_server.h"
#include "api/assets/grid_page.h"
#include "api/assets/read.h"
#include "api/assets/write.h"
#include "api/folders.h"
#include "api/import.h"
#include "api/init.h"
#include "api/settings.h"
#include "api/tags/read.h"
#include "api/tags/write.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/folders/folder_unlock_state.h"
#include "core/grid/grid_state.h"
#include "core/runtime/runtime_context.h"
#include "core/selection/selection_providers.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/tags/tag_providers.h"
#include "core/services/asset_actions.h"
#include "core/services/tag_operations.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "support/temporary_libraries.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/navigation_scope.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_scope.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/tags/tag_editing_scope.h"
#include "core/tags/tags_scope.h"
#include "support/window_feed.h"

#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>


namespace {

// Checks both sides of a write: what the engine stored, and what the scope's providers show. The
// helpers block on asynchronous calls with waitFor and turn the results into ids or text that
// compare easily. The engine and the loopback server start once, while init gives a test its own
// library, scope and feed, so assets do not leak between tests. A typical test writes through
// AssetActions, reads the record back with stored(), then retries until the feed has brought the
// change to the selection or the grid. Checks made before a task is awaited cover what shows
// before the engine answers.
QString messageOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        return errorText(e);
    }
    // Stands for a call that threw nothing. A test that expects a failure then prints this text
    // and not an empty string.
    return QStringLiteral("<no error>");
}

// Reads the record from the engine again, not from a copy in the scope. The id has to name a
// stored asset, because the result is dereferenced.
Asset stored(const QString &id)
{
    return *quonta::waitFor(api::getAssetById(id));
}

// Sorted, so that comparisons do not depend on the order in which the engine lists folders.
QStringList folderIds(const Asset &asset)
{
    QStringList ids;
    for (const Folder &f : asset.folders)
        ids.append(f.id);
    ids.sort();
    return ids;
}

// A missing group gives an empty list and adds no key. The order is kept, and a tag filed twice
// would appear twice and fail the comparison.
QStringList tagIdsIn(const Asset &asset, const QString &group)
{
    QStringList ids;
    for (const Tag &t : asset.groupedTags.value(group))
        ids.append(t.id);
    return ids;
}

// Without groupIds the tag belongs to no group. The tests use this for tags that file under
// "default" or in the uncategorized section.
QString newTag(const QString &name, const QStringList &groupIds = {})
{
    Tag tag;
    tag.name = name;
    return quonta::waitFor(api::createTagWithRelationships({.groupIds = groupIds, .parentIds = {}, .tag = tag}));
}

} // namespace

class EngineStateTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    // Holds the libraries and the pictures to import. Both temporary directories are declared
    // before the scope, so they are removed after it is gone.
    QTemporaryDir m_libraries;
    // Goes up once per test and is part of library and picture names, which keeps them apart in
    // the shared directory.
    int m_libraryCount = 0;
    // The real port of the loopback server. A new scope does not know it, and unlockExchange
    // relies on that to check the refusal before it sets the port.
    quint16 m_port = 0;
    // New for each test. The feed below is built on a reference to it and has to go first.
    std::unique_ptr<AppScope> m_scope;
    // What every write changed reaches the scope as the running window's does: by the feed.
    std::unique_ptr<quonta_test::WindowFeed> m_feed;
    QList<Asset> m_assets;

    // Writes small pictures, imports them and returns their ids in the order the import reports.
    // File names depend on the library number and the index, so a second call in one test would
    // write over the first files.
    QStringList importImages(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // The width grows by one pixel and the hue moves by 90 degrees per picture. In library
            // 3, picture 1 is 17 by 12 with hue (111 + 90) % 360 = 201, so pictures of one batch
            // differ in size and colour.
            QImage image(16 + i, 12, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((m_libraryCount * 37 + i * 90) % 360, 200, 200));
            const QString path = m_libraries.filePath(QStringLiteral("img-%1-%2.png").arg(m_libraryCount).arg(i));
            image.save(path);
            paths.append(path);
        }
        QStringList ids;
        // Blocks until the import has finished, so the assets can be read as soon as this returns.
        for (const Asset &a : quonta::waitFor(api::importAssets(paths)))
            ids.append(a.id);
        return ids;
    }

private slots:
    void initTestCase()
    {
        // The engine comes first, then its data directory, then a library, then the server. The
        // data directory is a temporary one, so the tests leave the user's own settings alone.
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("First.quonta"), .parentDir = m_libraries.path()}));
        // The port is known once the server has started, so it is kept for the test that needs it.
        m_port = quonta::waitFor(api::startApiServer());
    }

    void init()
    {
        // Counted before use: the first test gets "L1.quonta".
        ++m_libraryCount;
        // Creating a library also makes it the current one, so this is what separates a test from
        // the one before.
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("L%1.quonta").arg(m_libraryCount), .parentDir = m_libraries.path()}));
        // Created after the library, so its providers read the new library and not the previous
        // one.
        m_scope = std::make_unique<AppScope>();
        m_feed = std::make_unique<quonta_test::WindowFeed>(*m_scope);
    }

    // The feed refers to the scope, so it is released first. Events still queued then run before
    // the next test builds its own scope.
    void cleanup()
    {
        m_feed.reset();
        m_scope.reset();
        QCoreApplication::processEvents();
    }

    void settingsRepository()
    {
        SettingsRepository repo;
        const QString key = QStringLiteral("grid.example_key");
        // A key that was not written reads as nullopt.
        QCOMPARE(quonta::waitFor(repo.getSetting(key)), std::nullopt);
        quonta::waitFor(repo.setSetting(key, QString()));
        // An empty text is a stored value and differs from a missing key.
        QCOMPARE(quonta::waitFor(repo.getSetting(key)), std::optional<QString>(QString()));
        quonta::waitFor(repo.setSetting(key, QStringLiteral("210.0")));
        QCOMPARE(quonta::waitFor(repo.getSetting(key)), std::optional<QString>(QStringLiteral("210.0")));
        quonta::waitFor(repo.deleteSetting(key));
        // Deleting leads back to nullopt, not to an empty text.
        QCOMPARE(quonta::waitFor(repo.getSetting(key)), std::nullopt);
        quonta::waitFor(repo.setSetting(key, QStringLiteral("x")));
        quonta::waitFor(repo.clearAllSettings());
        QCOMPARE(quonta::waitFor(repo.getSetting(key)), std::nullopt);

        // The engine refuses to write this key through the ordinary settings call. The repository
        // puts its own words in front of the engine's error, and the check is on those words
        // alone.
        const QString failure = messageOf(
            [&] { quonta::waitFor(repo.setSetting(QStringLiteral("library.security.master_password_hash"), QStringLiteral("x"))); });
        QVERIFY2(failure.startsWith(QLatin1String("Failed to set setting: ")), qPrintable(failure));
    }

    void runtimeContext()
    {
        auto &scope = *m_scope;
        // Until the bridge is marked as initialized the path is empty, although init() has already
        // opened a library.
        QCOMPARE(quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future()), QString());
        QCOMPARE(RuntimeScope::of(scope).libraryPathSyncProvider()->state(), std::optional<QString>(QString()));
        // Makes the path provider read again. The synchronous provider gives nullopt in between,
        // which tells "not known yet" from the empty path seen above.
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        QVERIFY(RuntimeScope::of(scope).libraryPathSyncProvider()->state() == std::nullopt); // reading again
        QCOMPARE(quonta::waitFor(RuntimeScope::of(scope).libraryPathProvider()->future()), quonta::waitFor(api::getCurrentLibrary()));

        // Without a port there is no address to build, so the result is nullopt and not a broken
        // link.
        QCOMPARE(RuntimeScope::of(scope).localServerStateProvider()->getAssetFileUrl(QStringLiteral("a1")), std::nullopt);
        // Any port number would do here, since the address is put together as text and no request
        // is sent.
        RuntimeScope::of(scope).localServerStateProvider()->setPort(41596);
        QCOMPARE(RuntimeScope::of(scope).localServerStateProvider()->getAssetFileUrl(QStringLiteral("a1")),
                 std::optional<QString>(QStringLiteral("http://127.0.0.1:41596/api/assets/a1/file")));

        // Taken as a starting number because the list also holds the libraries of earlier tests.
        const int before = quonta::waitFor(AppSettingsScope::of(scope).knownLibrariesProvider()->future()).size();
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("Extra%1.quonta").arg(m_libraryCount), .parentDir = m_libraries.path()}));
        // The list is cached, so the library just created is missing until the refresh signal.
        // With 5 known libraries this reads 5 here and 6 after notify().
        QCOMPARE(quonta::waitFor(AppSettingsScope::of(scope).knownLibrariesProvider()->future()).size(), before);
        AppSettingsScope::of(scope).knownLibrariesRefreshSignalProvider()->notify();
        QCOMPARE(quonta::waitFor(AppSettingsScope::of(scope).knownLibrariesProvider()->future()).size(), before + 1);
    }

    // Every text edit reaches the engine, the selected asset and the grid's copy.
    void textEditsReachEveryCopy()
    {
        auto &scope = *m_scope;
        const QStringList ids = importImages(1);
        const QString id = ids.first();
        // Fills the grid by hand. Without a loaded copy of the asset there would be nothing for
        // the change set to update.
        GridScope::of(scope).assetGridProvider()->setLoadedAssets(quonta::waitFor(api::getAllAssets()), 1);
        SelectionScope::of(scope).selectedAssetProvider()->selectAsset(stored(id));

        // run is a function and not a task because a QCoro task starts when it is created: stored
        // as tasks, the edits would begin together and not in turn. field picks the value to
        // compare from whichever copy is being checked.
        struct Edit {
            const char *name;
            std::function<QCoro::Task<void>()> run;
            std::function<std::optional<QString>(const Asset &)> field;
            std::optional<QString> expected;
        };
        // The order matters, since the edits build on each other: the empty title clears "Sunset"
        // from the step before. An empty title and empty links end as nullopt, while an empty
        // description stays as an empty text.
        const QList<Edit> edits{
            {"title", [&] { return AssetActions::updateTitle(scope, id, QStringLiteral("Sunset")); }, [](const Asset &a) { return a.title; }, QStringLiteral("Sunset")},
            {"empty title clears", [&] { return AssetActions::updateTitle(scope, id, QString()); }, [](const Asset &a) { return a.title; }, std::nullopt},
            {"description", [&] { return AssetActions::updateDescription(scope, id, QStringLiteral("Red sky")); }, [](const Asset &a) { return a.description; }, QStringLiteral("Red sky")},
            {"empty description is stored", [&] { return AssetActions::updateDescription(scope, id, QString()); }, [](const Asset &a) { return a.description; }, QString()},
            {"notes", [&] { return AssetActions::updateNotes(scope, id, QStringLiteral("n1")); }, [](const Asset &a) { return a.notes; }, QStringLiteral("n1")},
            {"links", [&] { return AssetActions::updateLinks(scope, id, QStringLiteral("[\"https://example.org\"]")); }, [](const Asset &a) { return a.links; }, QStringLiteral("[\"https://example.org\"]")},
            {"empty links clear", [&] { return AssetActions::updateLinks(scope, id, QString()); }, [](const Asset &a) { return a.links; }, std::nullopt},
            {"prompt", [&] { return AssetActions::updateAiPrompt(scope, id, QStringLiteral("a cat")); }, [](const Asset &a) { return a.aiPrompt; }, QStringLiteral("a cat")},
        };
        for (const Edit &edit : edits) {
            // Read before the edit, so that the step of one below belongs to this edit.
            const int trigger = SmartFoldersScope::of(scope).smartFolderRefreshTriggerProvider()->state();
            quonta::waitFor(edit.run());
            // The engine's record is right as soon as the task ends. The copies in the scope
            // arrive later by the feed, which is why those checks retry.
            QVERIFY2(edit.field(stored(id)) == edit.expected, edit.name);
            // The write's change set brings the copies along and counts the smart folders again.
            QTRY_VERIFY2_WITH_TIMEOUT(edit.field(*SelectionScope::of(scope).selectedAssetProvider()->state()) == edit.expected &&
                                          edit.field(*GridScope::of(scope).assetGridProvider()->loadedAsset(id)) == edit.expected,
                                      edit.name, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(SmartFoldersScope::of(scope).smartFolderRefreshTriggerProvider()->state(), trigger + 1, 5000);
        }
        // After the edits the contextual selection still stands for a single asset.
        QVERIFY(std::holds_alternative<AssetContextualSelection>(*SelectionScope::of(scope).contextualSelectionProvider()->state()));
    }

    // Selecting an asset puts it into "Recently Viewed"; a newer record of the asset already
    // selected (which every edit and refresh hands in) does not, so a cleared history stays clear.
    void onlyASelectionThatMovesOpensAnAsset()
    {
        auto &selected = *SelectionScope::of(*m_scope).selectedAssetProvider();
        const QStringList ids = importImages(2);
        // Asks the engine for the "recently used" page, so the history is read from its source and
        // not from a provider.
        const auto viewed = [] {
            return quonta_test::idsOf(quonta::waitFor(api::getAssetGridPage({.filter = AssetFilter::recentlyUsed(), .limit = 10, .offset = 0})).assets);
        };
        selected.selectAsset(stored(ids[0]));
        // Retried because selectAsset returns before the engine has noted the view.
        QTRY_COMPARE_WITH_TIMEOUT(viewed(), QStringList{ids[0]}, 5000);
        quonta::waitFor(api::clearRecentlyViewed());
        // Hands in the same id again. If this counted as a view, the last comparison would find
        // both ids.
        selected.selectAsset(stored(ids[0]));
        // The marks go to the engine in order: once the second asset's is in, the first's would be.
        selected.selectAsset(stored(ids[1]));
        // Exactly one id is expected: the second asset is noted and the cleared first one has not
        // come back.
        QTRY_COMPARE_WITH_TIMEOUT(viewed(), QStringList{ids[1]}, 5000);
    }

    void ratingIsOptimisticAndRollsBack()
    {
        auto &scope = *m_scope;
        const QString id = importImages(1).first();
        GridScope::of(scope).assetGridProvider()->setLoadedAssets(quonta::waitFor(api::getAllAssets()), 1);
        SelectionScope::of(scope).selectedAssetProvider()->selectAsset(stored(id));

        // The task is held and not awaited yet, so the next check sees the grid before the engine
        // has confirmed the rating.
        auto task = AssetActions::updateRating(scope, id, quint8(4));
        QCOMPARE(GridScope::of(scope).assetGridProvider()->loadedAsset(id)->rating, std::optional<quint8>(4)); // before the engine answers
        quonta::waitFor(std::move(task));
        QCOMPARE(stored(id).rating, std::optional<quint8>(4));
        QTRY_COMPARE_WITH_TIMEOUT(SelectionScope::of(scope).selectedAssetProvider()->state()->rating, std::optional<quint8>(4), 5000);

        // 9 lies outside the accepted range of 1 to 5. The grid shows it at once, the engine
        // refuses it, and the grid goes back to 4.
        auto failing = AssetActions::updateRating(scope, id, quint8(9));
        QCOMPARE(GridScope::of(scope).assetGridProvider()->loadedAsset(id)->rating, std::optional<quint8>(9));
        // The error reaches the caller when the task is awaited, so the rollback does not hide it.
        QVERIFY(messageOf([&] { quonta::waitFor(std::move(failing)); }).contains(QLatin1String("between 1 and 5")));
        QTRY_COMPARE_WITH_TIMEOUT(GridScope::of(scope).assetGridProvider()->loadedAsset(id)->rating, std::optional<quint8>(4), 5000);
        // The refused value did not reach the stored record.
        QCOMPARE(stored(id).rating, std::optional<quint8>(4));

        // nullopt takes the rating away, and this form takes a list of assets.
        quonta::waitFor(AssetActions::updateRatingForAssets(scope, {id}, std::nullopt));
        QCOMPARE(stored(id).rating, std::nullopt);
    }

    void filenameFollowsCardLabelMode()
    {
        auto &scope = *m_scope;
        const QString id = importImages(1).first();
        // Kept so that the first rename can be shown to leave the real file name alone.
        const QString filename = stored(id).filename;
        SelectionScope::of(scope).selectedAssetProvider()->selectAsset(stored(id));
        CenterPanelSettings *cards = SettingsScope::of(scope).centerPanelSettingsProvider();
        // Waits for the settings to load before changing them.
        quonta::waitFor(cards->future());
        quonta::waitFor(cards->setCardLabelMode(CardLabelMode::title));
        // In title mode the name shown on a card is the title, so renaming writes the title and
        // keeps the file name.
        quonta::waitFor(AssetActions::updateFilename(scope, id, QStringLiteral("Shown title")));
        QCOMPARE(stored(id).title, std::optional<QString>(QStringLiteral("Shown title")));
        QCOMPARE(stored(id).filename, filename);

        quonta::waitFor(cards->setCardLabelMode(CardLabelMode::filename));
        // In filename mode the same call changes the file name itself.
        quonta::waitFor(AssetActions::updateFilename(scope, id, QStringLiteral("renamed.png")));
        QCOMPARE(stored(id).filename, QStringLiteral("renamed.png"));
        // The selected record follows the rename by its change set.
        QTRY_COMPARE_WITH_TIMEOUT(SelectionScope::of(scope).selectedAssetProvider()->state()->filename, QStringLiteral("renamed.png"), 5000);
        // The newer record replaced the old one without moving the selection.
        QCOMPARE(SelectionScope::of(scope).selectedAssetProvider()->assetId(), id);
    }

    void folderMembership()
    {
        auto &scope = *m_scope;
        const QStringList ids = importImages(2);
        const QString a = ids[0], b = ids[1];
        const QString f1 = quonta::waitFor(api::createFolder({.name = QStringLiteral("One"), .parentId = std::nullopt})).id;
        const QString f2 = quonta::waitFor(api::createFolder({.name = QStringLiteral("Two"), .parentId = std::nullopt})).id;
        // Both assets are loaded into the grid and the first is selected, so the membership
        // changes have copies to reach.
        GridScope::of(scope).assetGridProvider()->setLoadedAssets(quonta::waitFor(api::getAllAssets()), 2);
        SelectionScope::of(scope).selectedAssetProvider()->selectAsset(stored(a));

        // Taken before the change, to prove that joining a folder updates the grid without loading
        // it again.
        const int reloads = GridScope::of(scope).assetGridProvider()->reloadCount();
        quonta::waitFor(AssetActions::addAssetsToFolder(scope, {a}, f1));
        QCOMPARE(folderIds(stored(a)), QStringList{f1});
        QTRY_COMPARE_WITH_TIMEOUT(folderIds(*SelectionScope::of(scope).selectedAssetProvider()->state()), QStringList{f1}, 5000);
        // In place: the view shows every asset whatever its folders.
        QCOMPARE(GridScope::of(scope).assetGridProvider()->reloadCount(), reloads);

        // A move that cannot join the target leaves the asset where it was.
        const QString failure = messageOf([&] {
            // If the move left the source before it joined the target, the asset would end up in
            // no folder. It has to be in f1 still.
            quonta::waitFor(AssetActions::moveAssetsToFolder(scope, {a}, f1, QStringLiteral("no-such-folder")));
        });
        QVERIFY(failure != QLatin1String("<no error>"));
        QCOMPARE(folderIds(stored(a)), QStringList{f1});

        // Loads the folder tree now, so that the counts checked further down are an update of a
        // loaded tree.
        quonta::waitFor(FoldersScope::of(scope).foldersWithCountsProvider()->future());
        quonta::waitFor(AssetActions::moveAssetsToFolder(scope, {a}, f1, f2));
        QCOMPARE(folderIds(stored(a)), QStringList{f2});
        QTRY_COMPARE_WITH_TIMEOUT(folderIds(*SelectionScope::of(scope).selectedAssetProvider()->state()), QStringList{f2}, 5000);

        quonta::waitFor(AssetActions::addAssetsToFolder(scope, {b}, f2));
        // Both assets are in f2 at this point. The exclusive move takes no source folder, and f1
        // has to be the one folder left on each.
        quonta::waitFor(AssetActions::moveAssetsToExclusiveFolder(scope, {a, b}, f1));
        QCOMPARE(folderIds(stored(a)), QStringList{f1});
        QCOMPARE(folderIds(stored(b)), QStringList{f1});

        // The counts follow the change set (the sidebar recount is debounced).
        const auto countOf = [&](const QString &folder) -> qint64 {
            // Looks in the loaded tree. -1 means that the tree or the folder is not there, which
            // keeps it apart from a real count of 0.
            const auto &tree = FoldersScope::of(scope).foldersWithCountsProvider()->state();
            const FolderWithCount *node = tree.hasValue() ? FolderWithCount::findInTree(tree.value(), folder) : nullptr;
            return node ? node->assetCount : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(countOf(f1), qint64(2), 5000);
        // Needs no retry: both counts come from one tree, so when f1 shows 2 the new tree is in
        // place.
        QCOMPARE(countOf(f2), qint64(0));

        quonta::waitFor(AssetActions::removeAssetsFromFolder(scope, {a, b}, f1));
        // An asset may be in no folder at all, and then the list is empty.
        QVERIFY(folderIds(stored(b)).isEmpty());

        // Renaming keeps the folder's other fields on the selected asset's copy.
        quonta::waitFor(AssetActions::addAssetsToFolder(scope, {a}, f2));
        QTRY_COMPARE_WITH_TIMEOUT(folderIds(*SelectionScope::of(scope).selectedAssetProvider()->state()), QStringList{f2}, 5000);
        // A full copy of the folder before the rename, for the comparison of the other fields.
        const Folder before = SelectionScope::of(scope).selectedAssetProvider()->state()->folders.first();
        // Changes the copies in the scope directly, so the next line can read the result without
        // waiting.
        AssetActions::updateFolderNameAcrossUI(scope, f2, QStringLiteral("Renamed"));
        const Folder after = SelectionScope::of(scope).selectedAssetProvider()->state()->folders.first();
        QCOMPARE(after.name, QStringLiteral("Renamed"));
        // Puts the old name back on the new record. If the two are then equal, nothing but the
        // name has changed.
        QCOMPARE(after.withName(before.name), before);

        // Deleting the folder being shown at the first entry shows everything.
        NavigationScope::of(scope).filterProvider()->filterByFolder(f2);
        NavigationScope::of(scope).filterHistoryProvider()->clear();
        NavigationScope::of(scope).filterProvider()->filterByFolder(f2);
        NavigationScope::of(scope).filterHistoryProvider()->goBack();
        NavigationScope::of(scope).filterHistoryProvider()->clear();
        // The starting point for the deletion: everything is shown and the older history entries
        // are gone.
        QCOMPARE(NavigationScope::of(scope).filterProvider()->state(), AssetFilter::all());
        NavigationScope::of(scope).filterProvider()->filterByFolder(f2);
        // Called while the folder is still the filter in use. The filter falls back to everything,
        // the history stays at its first entry, and the selected asset is let go.
        AssetActions::handleFolderDeleted(scope, f2);
        QCOMPARE(NavigationScope::of(scope).filterProvider()->state(), AssetFilter::all());
        QCOMPARE(NavigationScope::of(scope).filterHistoryProvider()->currentIndex(), 0);
        QVERIFY(!SelectionScope::of(scope).selectedAssetProvider()->hasSelection());
    }

    void tagOperations()
    {
        auto &scope = *m_scope;
        const QString a = importImages(1).first();
        // The group is needed first, because its id decides under which key the tag is filed on
        // the asset.
        const QString group = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("People")})).id;
        const QString grouped = newTag(QStringLiteral("Alice"), {group});
        const QString loose = newTag(QStringLiteral("sky"));
        // Loaded and selected, so that the checks can compare the engine's record with the scope's
        // copy.
        GridScope::of(scope).assetGridProvider()->setLoadedAssets(quonta::waitFor(api::getAllAssets()), 1);
        SelectionScope::of(scope).selectedAssetProvider()->selectAsset(stored(a));
        quonta::waitFor(TagsScope::of(scope).allTagsProvider()->future());

        // The group is passed along and becomes the key under which the tag appears.
        quonta::waitFor(AssetActions::addTagToAsset(scope, a, grouped, group));
        QCOMPARE(tagIdsIn(stored(a), group), QStringList{grouped});
        // Read without a retry: the selected copy carries the tag by the time the task ends.
        QCOMPARE(tagIdsIn(*SelectionScope::of(scope).selectedAssetProvider()->state(), group), QStringList{grouped});
        // Adding a tag also notes its use. It waits in the buffer until commitUsage moves it into
        // the recent list.
        QCOMPARE(TagsScope::of(scope).recentTagsProvider()->usageBuffer(), QStringList{grouped});

        // Pasted tags show at once: a tag without groups files under "default", none twice.
        Tag looseTag = *quonta::waitFor(api::getTagDetails(loose));
        Tag groupedTag = *quonta::waitFor(api::getTagDetails(grouped));
        // Held and not awaited, so the next two checks see the selection before the engine's
        // answer. The asset already carries the grouped tag, which must not be listed a second
        // time.
        auto paste = AssetActions::addTagsToAssets(scope, {a}, {looseTag, groupedTag});
        QCOMPARE(tagIdsIn(*SelectionScope::of(scope).selectedAssetProvider()->state(), QStringLiteral("default")), QStringList{loose});
        QCOMPARE(tagIdsIn(*SelectionScope::of(scope).selectedAssetProvider()->state(), group), QStringList{grouped});
        quonta::waitFor(std::move(paste));
        // The engine files the loose tag under the same key as the early copy, so nothing moves
        // when the answer comes.
        QCOMPARE(tagIdsIn(stored(a), QStringLiteral("default")), QStringList{loose});

        // Starring a tag the selected asset carries re-reads the selection.
        quonta::waitFor(TagEditingScope::of(scope).tagOperationsProvider().toggleTagStarred(grouped, true));
        // The star is part of the tag's copy inside the asset, so the old selected record would
        // still show it without one.
        QVERIFY(SelectionScope::of(scope).selectedAssetProvider()->state()->groupedTags.value(group).first().isStarred);

        // Removing the last tag of a group drops the group's key.
        quonta::waitFor(AssetActions::removeTagFromAsset(scope, a, grouped));
        // Checks for the key itself, since an empty list under the group would pass a check on its
        // contents.
        QVERIFY(!SelectionScope::of(scope).selectedAssetProvider()->state()->groupedTags.contains(group));
        QVERIFY(!stored(a).groupedTags.contains(group));

        quonta::waitFor(AssetActions::addTagToAssets(scope, {a}, grouped));
        // No group was passed this time. The tag may be filed under "General" or under its own
        // group, and the joined lists show that it is in exactly one of them.
        QCOMPARE(tagIdsIn(stored(a), QStringLiteral("General")) + tagIdsIn(stored(a), group), QStringList{grouped});
        quonta::waitFor(AssetActions::removeAllTagsFromAssets(scope, {a}));
        // With no tags left the map itself is empty, in the engine and in the selected copy.
        QVERIFY(stored(a).groupedTags.isEmpty());
        QVERIFY(SelectionScope::of(scope).selectedAssetProvider()->state()->groupedTags.isEmpty());

        // A failed group call puts the list into its error state until the next good load.
        QVERIFY(!quonta::waitFor(TagsScope::of(scope).tagGroupProvider()->deleteGroup(QStringLiteral("no-such-group"))));
        // The failed delete gives false and does not throw. The provider's error state is what
        // tells the screens about it.
        QVERIFY(TagsScope::of(scope).tagGroupProvider()->peek().hasError());
        quonta::waitFor(TagsScope::of(scope).tagGroupProvider()->loadTagGroups());
        // The group made at the start is still there, so the failed call removed nothing.
        QCOMPARE(TagsScope::of(scope).tagGroupProvider()->peek().value().size(), 1);
    }

    void sectionedTags()
    {
        auto &scope = *m_scope;
        // "People" is created before "A", and the sections come out in that order, not in
        // alphabetical order.
        const QString people = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("People")})).id;
        const QString groupA = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("A")})).id;
        // Belongs to a group and is starred, so it has to be listed twice.
        const QString starred = newTag(QStringLiteral("Bob"), {people});
        quonta::waitFor(api::updateTagStarredStatus({.isStarred = true, .tagId = starred}));
        // The group has a single letter as its name, which must not be confused with tags that
        // begin with that letter.
        newTag(QStringLiteral("avocado"), {groupA});
        newTag(QStringLiteral("apple"));
        newTag(QStringLiteral("Apricot"));
        // An accented letter, a digit and both upper and lower case at the start: whatever a name
        // begins with, it lands in the one uncategorized section.
        newTag(QStringLiteral("éclair"));
        newTag(QStringLiteral("3D"));

        const TagSections sections = quonta::waitFor(TagsScope::of(scope).sectionedTagsProvider()->future());
        QStringList layout;
        for (const auto &[title, tags] : sections) {
            QStringList names;
            for (const Tag &t : tags)
                names.append(t.name);
            // Turns a section into a line such as "People=Bob", so the order, the title and the
            // contents are checked together.
            layout.append(title + QLatin1Char('=') + names.join(QLatin1Char(',')));
        }
        // A starred tag in a group shows in both sections and in no letter section.
        QCOMPARE(layout.size(), 4);
        QCOMPARE(layout[0], TagSectionTitles::starred + QStringLiteral("=Bob"));
        QCOMPARE(layout[1], QStringLiteral("People=Bob"));
        QCOMPARE(layout[2], QStringLiteral("A=avocado"));
        QVERIFY(layout[3].startsWith(TagSectionTitles::uncategorized + QStringLiteral("=")));
        // Three commas mean four names. The order within this section is left open, since sorting
        // accents and digits is not the point here.
        QCOMPARE(layout[3].count(QLatin1Char(',')), 3);
    }

    void recentTagsAndExpansion()
    {
        auto &scope = *m_scope;
        // Written before the provider is first asked for, so that its first load finds the list.
        quonta::waitFor(api::setSetting({.key = QStringLiteral("recent_tags_list"), .value = QStringLiteral("[\"old1\",\"old2\"]")}));
        auto *recent = TagsScope::of(scope).recentTagsProvider();
        // The stored list is read asynchronously. Use recorded before that would be mixed with an
        // empty start.
        QTRY_VERIFY(recent->isLoaded());
        QCOMPARE(recent->state(), (QStringList{QStringLiteral("old1"), QStringLiteral("old2")}));

        recent->recordUsage(QStringLiteral("A"));
        recent->recordUsage(QStringLiteral("B"));
        recent->recordUsage(QStringLiteral("A"));
        // The buffer holds A, B, A. The latest use comes first and a name appears once, so A
        // leads, then B, then the two stored names.
        quonta::waitFor(recent->commitUsage());
        QCOMPARE(recent->state(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("old1"), QStringLiteral("old2")}));
        // 25 new names are more than the 20 the list keeps. The newest, n24, comes first and the
        // older entries drop off the end.
        for (int i = 0; i < 25; ++i)
            recent->recordUsage(QStringLiteral("n%1").arg(i));
        quonta::waitFor(recent->commitUsage());
        QCOMPARE(recent->state().size(), 20);
        QCOMPARE(recent->state().first(), QStringLiteral("n24"));
        // The save may land after commitUsage has returned, so the setting is read again until the
        // new name is in it.
        QTRY_VERIFY(quonta::waitFor(api::getSetting(QStringLiteral("recent_tags_list"))).value_or(QString()).contains(QLatin1String("n24")));

        auto *expansion = TagsScope::of(scope).tagExpansionProvider();
        // The key includes the kind of row. The setting holds a JSON object with the state per
        // key, and here that is a single entry.
        quonta::waitFor(expansion->setExpanded(QStringLiteral("section:People"), false));
        QVERIFY(!expansion->isExpanded(QStringLiteral("section:People")));
        QCOMPARE(quonta::waitFor(api::getSetting(QStringLiteral("tag_popup_expansion_states"))),
                 std::optional<QString>(QStringLiteral("{\"section:People\":false}")));

        // A stored list that is not JSON leaves the list empty in a fresh scope.
        quonta::waitFor(api::setSetting({.key = QStringLiteral("recent_tags_list"), .value = QStringLiteral("not json")}));
        // The test's own scope has already loaded its list, so a new one is needed to read the
        // broken text.
        AppScope fresh;
        // Loading has to finish even when the text cannot be parsed, or whoever waits for the list
        // would wait forever.
        QTRY_VERIFY(TagsScope::of(fresh).recentTagsProvider()->isLoaded());
        QVERIFY(TagsScope::of(fresh).recentTagsProvider()->state().isEmpty());
    }

    void unlockExchange()
    {
        auto &scope = *m_scope;
        auto *unlock = FoldersScope::of(scope).folderUnlockStateProvider();
        const QString folder = quonta::waitFor(api::createFolder({.name = QStringLiteral("Private"), .parentId = std::nullopt})).id;
        // The folder is protected by the master password, so that has to exist before the folder
        // is locked with it.
        quonta::waitFor(api::setMasterPassword(QStringLiteral("correct horse")));
        quonta::waitFor(api::setFolderPassword({.folderId = folder, .securityLevel = QStringLiteral("ui_only")}));

        // No loopback API known: refused before any request.
        QCOMPARE(messageOf([&] { quonta::waitFor(unlock->unlock(folder, QStringLiteral("correct horse"))); }),
                 QStringLiteral("Library security service is unavailable"));

        // Now the exchange has a server to talk to, and the refusals below are the engine's
        // answers and not a missing address.
        RuntimeScope::of(scope).localServerStateProvider()->setPort(m_port);
        // The counter tells listeners that the set of unlocked folders may have changed. A refused
        // attempt must leave it alone.
        const int generation = unlock->folderUnlockGeneration();
        QCOMPARE(messageOf([&] { quonta::waitFor(unlock->unlock(folder, QStringLiteral("wrong"))); }),
                 QStringLiteral("Library security operation was not accepted"));
        QCOMPARE(unlock->folderUnlockGeneration(), generation);
        QVERIFY(!unlock->isUnlocked(folder));

        // A session token that is not this library's is refused.
        unlock->setLibraryHeadersSource([](QString libraryId) -> QCoro::Task<LibraryHeaders> {
            // The library id is genuine and the password is right, so the refusal can come from
            // the session value alone.
            co_return LibraryHeaders{{"x-quonta-library-id", libraryId.toUtf8()}, {"x-quonta-desktop-session", "forged"}};
        });
        QCOMPARE(messageOf([&] { quonta::waitFor(unlock->unlock(folder, QStringLiteral("correct horse"))); }),
                 QStringLiteral("Library security operation was not accepted"));
        // Puts the real source back, since the next steps are expected to succeed.
        unlock->setLibraryHeadersSource(desktopLibraryHeaders);

        // The tree is loaded first, so that the loading state checked below means a second read.
        quonta::waitFor(FoldersScope::of(scope).foldersWithCountsProvider()->future());
        quonta::waitFor(unlock->unlock(folder, QStringLiteral("correct horse")));
        QVERIFY(unlock->isUnlocked(folder));
        // The password is kept in memory after a successful unlock and can be asked for by folder.
        QCOMPARE(unlock->passwordFor(folder), std::optional<QString>(QStringLiteral("correct horse")));
        // One step for the successful unlock and none for the two refusals before it.
        QCOMPARE(unlock->folderUnlockGeneration(), generation + 1);
        QVERIFY(FoldersScope::of(scope).foldersWithCountsProvider()->peek().isLoading()); // reads again

        // Locking a folder that is not unlocked still asks both sides and counts.
        quonta::waitFor(unlock->lock(QStringLiteral("never-unlocked")));
        QCOMPARE(unlock->folderUnlockGeneration(), generation + 2);
        // Locking one folder leaves the others unlocked.
        QVERIFY(unlock->isUnlocked(folder));

        // The switch forgets the previous library's passwords at once; the next library starts
        // with an unlock state of its own.
        QPointer<FolderUnlockState> previous = unlock;
        scope.resetForLibrarySwitch();
        // The reset may delete the old object or leave it alive for a while. The QPointer turns
        // null in the first case, and in the second the object must already have forgotten the
        // password.
        QVERIFY(!previous || !previous->isUnlocked(folder));
        // The pointer from before the reset must not be used again, so the provider is fetched
        // anew.
        unlock = FoldersScope::of(scope).folderUnlockStateProvider();
        QVERIFY(unlock != previous.data());
        QVERIFY(!unlock->isUnlocked(folder));
        QVERIFY(unlock->unlockedFolderIds().isEmpty());

        // A library switch while the exchange runs fails it.
        const QString other = m_libraries.filePath(QStringLiteral("Switched%1.quonta").arg(m_libraryCount));
        // The exchange asks for its headers part of the way through, so opening another library in
        // here puts the switch in the middle of it.
        unlock->setLibraryHeadersSource([this](QString libraryId) -> QCoro::Task<LibraryHeaders> {
            auto create = api::createLibrary({.name = QStringLiteral("Switched%1.quonta").arg(m_libraryCount), .parentDir = m_libraries.path()});
            co_await create;
            // The headers are still the real ones for the library asked about, so the failure
            // comes from the switch and not from a refused session.
            co_return co_await desktopLibraryHeaders(libraryId);
        });
        QCOMPARE(messageOf([&] { quonta::waitFor(unlock->unlock(folder, QStringLiteral("correct horse"))); }),
                 QStringLiteral("Library changed during security operation"));
        // An answer that arrives after a switch must not unlock anything in the library now open.
        QVERIFY(!unlock->isUnlocked(folder));
        // Confirms that the switch really happened. The next init() creates and opens a library of
        // its own, so nothing has to be switched back.
        QCOMPARE(quonta::waitFor(api::getCurrentLibrary()), other);
    }
};

// Creates the application object whose event loop the waits and retries depend on, then runs the
// private slots in the order they are declared.
QTEST_MAIN(EngineStateTest)
#include "engine_test.moc"
