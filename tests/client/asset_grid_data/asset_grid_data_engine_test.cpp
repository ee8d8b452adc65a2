// The grid notifier against the real engine on a temporary library: walking a large paged view
// (imports that share their times) without a duplicate or a gap and selecting all of it page by
// page, a search paged the same way, the full mode narrowed by favourite, reaction and colour chips, and a smart folder three
// levels deep.
#include "api/assets/read.h"
#include "support/grid_services.h"
#include "api/assets/write.h"
#include "api/filters/queries.h"
#include "api/folders.h"
#include "api/import.h"
#include "api/init.h"
#include "api/smart_folders.h"
#include "api/tags/write.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "bridge/engine_lib.h"
#include "bridge/engine_stream.h"
#include "core/assets/assets_scope.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/filters/filter_lists_scope.h"
#include "core/navigation/filter_history.h"
#include "core/folders/folders_scope.h"
#include "features/asset_grid/rules/grid_shared.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/settings/search_scopes.h"
#include "core/settings/settings_scope.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "support/temporary_libraries.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

using quonta_test::idsOf;

// Cuts each file name at its first dot and sorts the result, so "red0.png" becomes "red0" and the
// engine's order does not matter. Expected lists therefore have to be written in sorted order;
// tests that check the order compare ids instead.
QStringList namesOf(const QList<Asset> &assets)
{
    QStringList names;
    for (const Asset &a : assets)
        names.append(a.filename.section(QLatin1Char('.'), 0, 0));
    names.sort();
    return names;
}

// Makes a folder with the single rule "filename contains filenamePart". The id doubles as the
// name, and parent is the id of another folder, or nullopt for a root.
SmartFolder smartFolder(const QString &id, const QString &filenamePart, std::optional<QString> parent)
{
    SmartFolderRule rule;
    rule.conjunction = Conjunction::and_;
    rule.field = FieldType::filename;
    rule.operator_ = Operator::contains;
    rule.value = filenamePart;
    SmartFolder folder;
    folder.id = id;
    folder.name = id;
    folder.query.rules = {rule};
    folder.parentId = std::move(parent);
    return folder;
}

// The type also serves as id and label. Mode, reaction list and custom criteria keep their
// defaults, and the tests that need them fill them in afterwards.
ActiveCenterFilter chip(const QString &type, const QString &value)
{
    ActiveCenterFilter c;
    c.id = type;
    c.type = type;
    c.label = type;
    c.value = value;
    return c;
}

} // namespace

// The engine starts once for the whole class, while each test opens a new library and builds a new
// AppScope on it. Tests usually import their pictures first and then call startGrid(), so the
// first load already finds them.
class AssetGridDataEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    std::unique_ptr<AppScope> m_scope;
    // Not owned here. It is filled in through gridServices() in init() and is used until cleanup()
    // takes the scope down.
    AssetGridDataNotifier *m_grid = nullptr;

    // Imports one picture per name, filled with `fill`, all in one call.
    QStringList importImages(const QStringList &names, QColor fill)
    {
        // All pictures of one call share the same pixels; a colour test makes one call for each
        // colour.
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(fill);
        QList<std::pair<QString, QImage>> pictures;
        for (const QString &name : names)
            pictures.append({QStringLiteral("%1/%2.png").arg(m_libraries.number()).arg(name), image});
        // Tests pick ids by the position of the name, such as red[1] for "red1", so they count on
        // the ids coming back in the order of the names.
        return m_libraries.importPictures(pictures);
    }

    const AssetGridState &state() const { return m_grid->state(); }
    // Waits until no first page, later page or keyed load is under way and a result is present. A
    // failed load leaves no assets, so a test that expects an error waits for state().error
    // instead. After a change of filter or search, wait for that change first: the old state may
    // still count as settled.
    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!state().isLoading && !state().isLoadingMore && state().assets && !m_grid->inFlightLoadKey(),
                                 20000);
    }
    // The library is open, as start-up reports it; the grid asks for nothing before that.
    void startGrid()
    {
        // Comes before the wait for the library path, since marking the bridge as initialized is
        // what stands for start-up here.
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
    }

private slots:
    void initTestCase()
    {
        // Started once; init() then changes just the library under it.
        m_libraries.startEngine();
    }

    void init()
    {
        // The library is opened before the scope is built, so nothing in the new scope can meet
        // the one of the previous test.
        m_libraries.openNext(QStringLiteral("Data"));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{}, testsupport::gridServices(m_grid, AssetGridDataNotifier::Dependencies{}));
    }

    void cleanup()
    {
        m_scope.reset();
        // Delivers what was posted while the scope went down, before the next test opens its
        // library.
        QCoreApplication::processEvents();
    }

    // Walks 1250 pictures with a page size that does not divide them evenly, so the last page is a
    // short one: 480, 480 and 290.
    void pagedViewWalksAndSelectsAllWithoutGapsOrRepeats()
    {
        QStringList names;
        for (int i = 0; i < 1250; ++i)
            names.append(QStringLiteral("p%1").arg(i));
        const QStringList imported = importImages(names, Qt::gray);
        QCOMPARE(imported.size(), 1250);
        startGrid();
        // The first number is the page size, as the check for 480 assets after the refresh further
        // down shows.
        m_grid->applyPageCapacity({480, 1440});
        settle();
        QVERIFY(state().isPageBacked);
        QCOMPARE(*state().totalCount, 1250);
        // The list grows from 480 to 960 to 1250. Each pass has to add something; the check on the
        // size stops the test when a page brings nothing, where the loop would otherwise go on for
        // ever.
        while (state().assets->size() < 1250) {
            const qsizetype before = state().assets->size();
            m_grid->loadMorePagedAssets();
            settle();
            QVERIFY(state().assets->size() > before);
        }
        const QStringList walked = idsOf(*state().assets);
        // The size of the set shows that no id came twice. The next check shows that the ids are
        // the imported ones, with none left out.
        QCOMPARE(QSet<QString>(walked.begin(), walked.end()).size(), 1250);
        QCOMPARE(QSet<QString>(walked.begin(), walked.end()), QSet<QString>(imported.begin(), imported.end()));

        // Select all from a window that holds one page: pages at 0, 480 and 960, the engine's order.
        m_grid->refreshAssets();
        settle();
        QCOMPARE(state().assets->size(), 480);
        // Compared as lists, so the order counts too: the ids fetched for the selection have to
        // follow the order of the walk, though just 480 assets are loaded at this moment.
        QCOMPARE(quonta::waitFor(m_grid->allAssetIdsForSelection()), walked);
    }

    // A search is a paged view too: the first page and the size of the whole result, later
    // pages on demand, Select all over the whole result, all in the engine's order; with no
    // scope it matches nothing, and a chip still takes the full path.
    void searchResultsArePageBacked()
    {
        QStringList names;
        // Every third name is a harbor: i = 0, 3, up to 699, which makes 234 of the 700.
        for (int i = 0; i < 700; ++i)
            names.append(QStringLiteral("%1%2").arg(i % 3 == 0 ? QStringLiteral("harbor") : QStringLiteral("street")).arg(i));
        QCOMPARE(importImages(names, Qt::gray).size(), 700);
        startGrid();
        m_grid->applyPageCapacity({100, 300});
        settle();
        // Asks the engine directly, past the grid, so the expected ids and their order do not come
        // from the code under test.
        const auto engineSearch = [](const QStringList &columns) {
            return idsOf(quonta::waitFor(api::getFilteredAssets(
                {.filter = AssetFilter::all(), .searchColumns = columns, .searchQuery = QStringLiteral("har")})));
        };
        const QStringList expected = engineSearch({});
        QCOMPARE(expected.size(), 234);

        NavigationScope::of(*m_scope).filterProvider()->search(QStringLiteral("har"));
        // Waits for the new query to show in the state. settle() alone could pass at once on the
        // unfiltered view, which was already settled.
        QTRY_VERIFY_WITH_TIMEOUT(state().searchQuery == QStringLiteral("har") && !state().isLoading, 10000);
        settle();
        QVERIFY(state().isPageBacked);
        QCOMPARE(*state().totalCount, 234);
        QCOMPARE(idsOf(*state().assets), expected.mid(0, 100));
        // Just the first 100 hits are loaded here, yet the selection has to cover all 234.
        QCOMPARE(quonta::waitFor(m_grid->allAssetIdsForSelection()), expected);
        // The list grows from 100 to 200 to 234, and as in the walk above each pass has to bring
        // something.
        while (state().assets->size() < 234) {
            const qsizetype before = state().assets->size();
            m_grid->loadMorePagedAssets();
            settle();
            QVERIFY(state().assets->size() > before);
        }
        QCOMPARE(idsOf(*state().assets), expected);
        QCOMPARE(*state().totalCount, 234);

        // Switching every scope off: still paged, nothing matches.
        SearchScopes *scopes = SettingsScope::of(*m_scope).searchScopesProvider();
        quonta::waitFor(scopes->setAll(false));
        // The list with "none" in it means that no column is searched. It has to differ from an
        // empty list, which stands for all columns, as the check after setAll(true) shows.
        QTRY_VERIFY_WITH_TIMEOUT(state().searchColumns == QStringList{QStringLiteral("none")} && !state().isLoading, 10000);
        settle();
        QVERIFY(state().isPageBacked);
        QCOMPARE(*state().totalCount, 0);
        // The result is present but empty, which is not the same as a missing one: settle() would
        // not pass without assets.
        QVERIFY(state().assets->isEmpty());
        quonta::waitFor(scopes->setAll(true));
        QTRY_VERIFY_WITH_TIMEOUT(state().searchColumns == QStringList() && !state().isLoading, 10000);

        // A folder narrowed by the search pages the same way.
        const QString folder = quonta::waitFor(api::createFolder({.name = QStringLiteral("Some"), .parentId = std::nullopt})).id;
        // One picture that "har" does not match. It goes into the folder as a sixth asset, so
        // finding five there proves that the search narrows the folder. value(0) gives an empty
        // string if there is no hit.
        const QString street = idsOf(quonta::waitFor(api::getFilteredAssets(
            {.filter = AssetFilter::all(), .searchColumns = QStringList(), .searchQuery = QStringLiteral("street")}))).value(0);
        quonta::waitFor(api::addAssetsToFolder({.assetIds = expected.mid(10, 5) + QStringList{street}, .folderId = folder}));
        NavigationScope::of(*m_scope).filterProvider()->setFilter(AssetFilter::byFolderId(folder));
        NavigationScope::of(*m_scope).filterProvider()->search(QStringLiteral("har"));
        // Filter and search are set one after the other and may start a load each, so both have to
        // show in the state and no load may be left in flight.
        QTRY_VERIFY_WITH_TIMEOUT(state().filter == AssetFilter::byFolderId(folder) && state().searchQuery == QStringLiteral("har")
                                     && !state().isLoading && !m_grid->inFlightLoadKey(),
                                 10000);
        QVERIFY(state().isPageBacked);
        QCOMPARE(idsOf(*state().assets), expected.mid(10, 5));
        QCOMPARE(*state().totalCount, 5);

        // A chip keeps the full path, where the search still narrows.
        NavigationScope::of(*m_scope).centerFiltersProvider()->setState({chip(QStringLiteral("favorite"), QStringLiteral("false"))});
        // A chip shows up as activeCriteria, which tells the narrowed result from the paged one
        // before it.
        QTRY_VERIFY_WITH_TIMEOUT(state().activeCriteria && !state().isLoading && !m_grid->inFlightLoadKey(), 10000);
        QVERIFY(!state().isPageBacked);
        // No picture was made a favourite in this test, so the chip for "not favourite" lets all
        // five through.
        QCOMPARE(idsOf(*state().assets), expected.mid(10, 5));
    }

    // Uses five pictures: red0 and blue0 are favourites, red1 has both reactions and red2 has one
    // of them. Each row sets a filter and chips on the same running grid and compares the names
    // that are left.
    void fullModeNarrowsByFavouriteReactionAndColourChips()
    {
        const QStringList red = importImages({QStringLiteral("red0"), QStringLiteral("red1"), QStringLiteral("red2")}, Qt::red);
        const QStringList blue = importImages({QStringLiteral("blue0"), QStringLiteral("blue1")}, Qt::blue);
        quonta::waitFor(api::setAssetFavorite({.assetId = red[0], .isFavorite = true}));
        quonta::waitFor(api::setAssetFavorite({.assetId = blue[0], .isFavorite = true}));
        for (const QString &emoji : {QStringLiteral("👍"), QStringLiteral("🔥")})
            quonta::waitFor(api::addAssetReaction({.assetId = red[1], .emoji = emoji}));
        // With one of the two reactions, red2 shows that the chip asks for every listed emoji and
        // not for any of them.
        quonta::waitFor(api::addAssetReaction({.assetId = red[2], .emoji = QStringLiteral("👍")}));
        startGrid();
        settle();
        QCOMPARE(state().assets->size(), 5);

        auto *chips = NavigationScope::of(*m_scope).centerFiltersProvider();
        // The value stays empty because the emojis travel in the reactions list.
        ActiveCenterFilter reactions = chip(QStringLiteral("reaction"), QString());
        reactions.mode = QStringLiteral("eq");
        reactions.reactions = QStringList{QStringLiteral("👍"), QStringLiteral("🔥")};
        ActiveCenterFilter colour = chip(QStringLiteral("color"), QStringLiteral("#FF0000"));
        struct Row {
            const char *name;
            AssetFilter filter;
            QList<ActiveCenterFilter> chips;
            QStringList names;
        };
        // The names are in sorted order, as namesOf() returns them. The second row spells the chip
        // type with a capital F and still has to find the favourites.
        const QList<Row> rows{
            {"favourites asked directly", AssetFilter::all(), {chip(QStringLiteral("favorite"), QStringLiteral("true"))}, {"blue0", "red0"}},
            {"favourite ids narrow a type", AssetFilter::images(), {chip(QStringLiteral("Favorite"), QStringLiteral("true"))}, {"blue0", "red0"}},
            {"not favourites", AssetFilter::images(), {chip(QStringLiteral("favorite"), QStringLiteral("false"))}, {"blue1", "red1", "red2"}},
            {"every listed reaction", AssetFilter::all(), {reactions}, {"red1"}},
            {"colour", AssetFilter::all(), {colour}, {"red0", "red1", "red2"}},
            {"colour and not favourite", AssetFilter::all(), {colour, chip(QStringLiteral("favorite"), QStringLiteral("false"))}, {"red1", "red2"}},
        };
        for (const Row &r : rows) {
            // Remembered so that the wait below can tell this row's load from the last one.
            // Neighbouring rows must therefore differ in filter or chips, or the key would not
            // change and the wait would run out.
            const std::optional<QString> before = m_grid->activeLoadKey();
            NavigationScope::of(*m_scope).filterProvider()->setFilter(r.filter);
            chips->setState(r.chips);
            QTRY_VERIFY_WITH_TIMEOUT(m_grid->activeLoadKey() != before && state().activeCriteria && !state().isLoading
                                         && !m_grid->inFlightLoadKey(),
                                     10000);
            // Passes the row's name along, so a failure says which row it was.
            QVERIFY2(!state().isPageBacked, r.name);
            QCOMPARE(namesOf(*state().assets), r.names);
            // The full mode holds the whole result, so the total equals the length of the list.
            QCOMPARE(*state().totalCount, r.names.size());
        }
    }

    // Runs several sequences on one grid, each building on the state the last one left: a folder
    // with and without its child, referenced files that disappear, and a recount of the sidebar.
    void subfoldersMissingFilesAndTheSidebarRecount()
    {
        const QString parent = quonta::waitFor(api::createFolder({.name = QStringLiteral("Parent"), .parentId = std::nullopt})).id;
        const QString child = quonta::waitFor(api::createFolder({.name = QStringLiteral("Child"), .parentId = parent})).id;
        const QStringList ids = importImages({QStringLiteral("in-parent"), QStringLiteral("in-child"), QStringLiteral("loose")}, Qt::gray);
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {ids[0]}, .folderId = parent}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {ids[1]}, .folderId = child}));
        startGrid();
        settle();
        // The folders are loaded before the view changes, so finding Child under Parent later does
        // not depend on timing.
        quonta::waitFor(FoldersScope::of(*m_scope).foldersWithCountsProvider()->future());
        NavigationScope::of(*m_scope).filterProvider()->setFilter(AssetFilter::byFolderId(parent));
        QTRY_VERIFY_WITH_TIMEOUT(state().filter == AssetFilter::byFolderId(parent) && !state().isLoading, 10000);
        QCOMPARE(namesOf(*state().assets), QStringList{QStringLiteral("in-parent")});

        // With sub-folders the view takes the child in and stays paged.
        GridSharedScope::of(*m_scope).includeSubfoldersProvider()->setState(true);
        // The filter in the state becomes the parent and child together, although the navigation
        // was given the parent alone. Waiting for that form keeps the old result from passing.
        QTRY_VERIFY_WITH_TIMEOUT(state().filter == AssetFilter::byFolders({parent, child}, {}, {}) && !state().isLoading, 10000);
        QVERIFY(state().isPageBacked);
        QCOMPARE(namesOf(*state().assets), (QStringList{QStringLiteral("in-child"), QStringLiteral("in-parent")}));

        // A referenced file that goes is flagged on its card once the check has run.
        NavigationScope::of(*m_scope).filterProvider()->setFilter(AssetFilter::all());
        const QString linked = m_libraries.filePath(QStringLiteral("linked-%1.png").arg(m_libraries.number()));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        QVERIFY(image.save(linked));
        // Imported in referenced mode, so the asset depends on the file at this path and deleting
        // the file makes it missing.
        auto stream = api::importAssetsStream({.allowDuplicates = true, .filePaths = {linked}, .folderId = std::nullopt,
                                               .folderPassword = std::nullopt, .mode = ImportMode::referenced});
        bool done = false;
        // The last callback runs when the stream ends, and the wait below gives it an event loop
        // to run in. It writes to a local of this test, so that has to stay in place until then.
        stream->listenValues([](const QByteArray &) {}, {}, [&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QVERIFY(QFile::remove(linked));
        auto *missing = AssetsScope::of(*m_scope).missingAssetsProvider();
        // Lets the set finish its own loading first, so the check that follows works on a ready
        // value.
        quonta::waitFor(missing->future());
        quonta::waitFor(missing->verifyReferencedAssets());
        // The three pictures imported normally are not counted: the deleted file is the single
        // entry.
        QCOMPARE(missing->peek().value().size(), 1);
        const QString gone = *missing->peek().value().begin();
        m_grid->refreshAssets();
        // The picture was imported after the grid had loaded, so it takes the refresh to bring it
        // in. The wait also makes sure that loadedAsset() gives something to read before the next
        // line uses it.
        QTRY_VERIFY_WITH_TIMEOUT(m_grid->loadedAsset(gone) && !state().isLoading, 10000);
        QVERIFY(m_grid->loadedAsset(gone)->isMissing);
        QVERIFY(!m_grid->loadedAsset(ids[2])->isMissing);

        // A file that goes while its card is shown: the check's result reaches the card without
        // a reload (the start-up check ends after the first page has loaded).
        const QString shownLinked = m_libraries.filePath(QStringLiteral("linked-%1.png").arg(m_libraries.number()));
        QVERIFY(image.save(shownLinked));
        // Set back before the second import, or the wait for it would pass at once on the first
        // one's end.
        done = false;
        auto second = api::importAssetsStream({.allowDuplicates = true, .filePaths = {shownLinked}, .folderId = std::nullopt,
                                               .folderPassword = std::nullopt, .mode = ImportMode::referenced});
        second->listenValues([](const QByteArray &) {}, {}, [&] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        // Taken before the refresh, which has to bring exactly one more asset.
        const int before = int(state().assets->size());
        m_grid->refreshAssets();
        QTRY_VERIFY_WITH_TIMEOUT(!state().isLoading && state().assets->size() == before + 1, 10000);
        QString shownId;
        // Finds the new asset by exclusion: it is neither the missing one nor one of the first
        // three, and it is not flagged yet because its file still exists.
        for (const Asset &a : *state().assets)
            if (a.id != gone && !ids.contains(a.id) && !a.isMissing)
                shownId = a.id;
        QVERIFY(!shownId.isEmpty());
        QVERIFY(QFile::remove(shownLinked));
        // Compared again after the check: the same count means that the flag reached the loaded
        // card in place and not through a new load.
        const int reloads = m_grid->reloadCount();
        quonta::waitFor(missing->verifyReferencedAssets());
        QTRY_VERIFY_WITH_TIMEOUT(m_grid->loadedAsset(shownId)->isMissing, 5000);
        QVERIFY(m_grid->loadedAsset(gone)->isMissing);
        QCOMPARE(m_grid->reloadCount(), reloads);

        // A recount asked for just before a rebuild still happens.
        auto *counts = FilterListsScope::of(*m_scope).mainFiltersProvider();
        // Waits for the first count, so that a higher revision later can come just from the
        // recount asked for here.
        quonta::waitFor(counts->future());
        const int revision = counts->revision();
        m_grid->refreshSidebarCounts();
        m_grid->rebuild();
        // The request was made before rebuild(), so a rising revision shows that it was not lost
        // with the old state.
        QTRY_VERIFY_WITH_TIMEOUT(counts->revision() > revision, 5000);
    }

    // Shows a tag group as assets and narrows it by a number stored on the tags. The tag S carries
    // size 2, L carries 5, and the third picture has no tag and so stays out of the view.
    void tagGroupNarrowedByACustomPropertyChip()
    {
        const QStringList ids = importImages({QStringLiteral("small"), QStringLiteral("large"), QStringLiteral("untagged")}, Qt::gray);
        const TagGroup group = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("Sizes")}));
        // Creates a tag inside the group, gives it a size and puts it on one picture. The steps
        // run in this order because the later two need the id that the first returns.
        const auto sizedTag = [&](const QString &name, double size, const QString &assetId) {
            Tag tag;
            tag.name = name;
            const QString id = quonta::waitFor(api::createTagWithRelationships({.groupIds = {group.id}, .parentIds = {}, .tag = tag}));
            // The number is written into JSON text, so a size of 2.0 gives {"size": 2}.
            quonta::waitFor(api::updateTagCustomData({.customData = QStringLiteral("{\"size\": %1}").arg(size), .tagId = id}));
            quonta::waitFor(api::addTagToAssets({.assetIds = {assetId}, .group = group.id, .tagId = id}));
        };
        sizedTag(QStringLiteral("S"), 2.0, ids[0]);
        sizedTag(QStringLiteral("L"), 5.0, ids[1]);
        startGrid();
        settle();
        CenterControl *control = CenterPanelScope::of(*m_scope).centerControlProvider();
        // Waits for the control to load before the asset view is switched on, and the next line
        // checks that the switch was accepted.
        quonta::waitFor(control->future());
        QVERIFY(control->setTagGroupAssetView(true));
        NavigationScope::of(*m_scope).filterHistoryProvider()->pushTagGroupView(group.id, group.name);
        // A tag group view has no AssetFilter in the state, so an empty filter tells it from the
        // view of all assets that was loaded before.
        QTRY_VERIFY_WITH_TIMEOUT(!state().isLoading && state().assets && !state().filter, 10000);
        QCOMPARE(namesOf(*state().assets), (QStringList{QStringLiteral("large"), QStringLiteral("small")}));

        // The part after "custom_" is the key used in the tags' JSON.
        ActiveCenterFilter size = chip(QStringLiteral("custom_size"), QString());
        size.customFieldType = QStringLiteral("number");
        // With a minimum of 3.0, size 5 passes and size 2 does not, so "large" is left.
        size.customCriteria = QVariantMap{{QStringLiteral("min"), 3.0}};
        NavigationScope::of(*m_scope).centerFiltersProvider()->setState({size});
        QTRY_VERIFY_WITH_TIMEOUT(!state().isLoading && state().assets && state().assets->size() == 1, 10000);
        QCOMPARE(namesOf(*state().assets), QStringList{QStringLiteral("large")});

        // A wrongly typed value fails the load with the view's own message.
        size.customCriteria = QVariantMap{{QStringLiteral("min"), 3}};
        // The 3 makes an int QVariant where 3.0 above made a double. Nothing else differs from the
        // chip that worked, so the type alone causes the failure.
        NavigationScope::of(*m_scope).centerFiltersProvider()->setState({size});
        QTRY_VERIFY_WITH_TIMEOUT(state().error, 10000);
        QVERIFY(state().error->startsWith(QLatin1String("Failed to load tag group assets: ")));
        // The earlier result is taken away with the error and does not stay on show.
        QVERIFY(!state().assets);
    }

    // Each level has to narrow the one above it. "sf" keeps three pictures, "red" leaves sf-red-0
    // and sf-red-1, and "-1" leaves sf-red-1. The picture other-red-1 matches the two lower rules,
    // so it would appear if the root's rule were skipped.
    void smartFolderThreeDeep()
    {
        importImages({QStringLiteral("sf-red-0"), QStringLiteral("sf-red-1"), QStringLiteral("sf-blue-1"),
                      QStringLiteral("other-red-1")},
                     Qt::darkGreen);
        const SmartFolder root = smartFolder(QStringLiteral("root"), QStringLiteral("sf"), std::nullopt);
        const SmartFolder mid = smartFolder(QStringLiteral("mid"), QStringLiteral("red"), QStringLiteral("root"));
        const SmartFolder leaf = smartFolder(QStringLiteral("leaf"), QStringLiteral("-1"), QStringLiteral("mid"));
        // Stored from the root down, so each parent exists before a folder names it.
        for (const SmartFolder &f : {root, mid, leaf})
            quonta::waitFor(api::createSmartFolder(f));
        startGrid();
        settle();
        SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->setState(leaf);
        // As with the tag group, the missing filter shows that the view has changed over from all
        // assets.
        QTRY_VERIFY_WITH_TIMEOUT(!state().isLoading && state().assets && !state().filter, 10000);
        QCOMPARE(namesOf(*state().assets), QStringList{QStringLiteral("sf-red-1")});
        // A smart folder view is loaded without a load key, so a test cannot tell its loads apart
        // by activeLoadKey() as the chip test does.
        QVERIFY(!m_grid->activeLoadKey());
    }
};

// No GUI is started: the pictures are plain QImages and the event loop comes from a
// QCoreApplication.
QTEST_GUILESS_MAIN(AssetGridDataEngineTest)
#include "asset_grid_data_engine_test.moc"
