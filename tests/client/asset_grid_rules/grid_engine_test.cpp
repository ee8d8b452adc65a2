// What the grid relies on from the engine, on a temporary library: one paging order with the
// whole count on every page, one ISO-8601 time form, full rows from the filtered, smart-folder
// and tag-group queries, search columns (none given = all, "none" = none), a locked folder's
// assets absent everywhere until its session is unlocked, and the grid's shared pieces against
// real answers: opening folders, missing files and palettes.
#include "api/assets/grid_page.h"
#include "api/assets/read.h"
#include "api/filters/queries.h"
#include "api/folders.h"
#include "api/import.h"
#include "api/init.h"
#include "api/settings.h"
#include "api/smart_folders.h"
#include "api/tags/write.h"
#include "bridge/engine_lib.h"
#include "bridge/engine_stream.h"
#include "bridge/wait_for.h"
#include "core/assets/assets_scope.h"
#include "core/folders/folders_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "core/tags/tags_scope.h"
#include "features/asset_grid/rules/grid_criteria.h"
#include "features/asset_grid/rules/grid_shared.h"
#include "features/asset_grid/rules/grid_shared_palette.h"
#include "support/temporary_libraries.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

using quonta_test::idsOf;

// Blocks until the engine has answered, so a test can treat the result as a plain value. Leaving
// out the query or the columns sends std::nullopt, which is a different input from an empty column
// list; searchColumnsNoneGivenAllAndNone passes both.
QList<Asset> filtered(const AssetFilter &filter, std::optional<QString> query = std::nullopt,
                      std::optional<QList<QString>> columns = std::nullopt)
{
    return quonta::waitFor(api::getFilteredAssets({.filter = filter, .searchColumns = columns, .searchQuery = query}));
}

// The offset counts rows, not pages: page(10, 5) skips ten assets and returns at most the next
// five.
AssetGridPage page(quint32 offset, quint32 limit)
{
    return quonta::waitFor(api::getAssetGridPage({.filter = AssetFilter::all(), .limit = limit, .offset = offset}));
}

// Builds a query with a single rule, so the text alone decides which assets match.
SmartFolderQuery filenameContains(const QString &text)
{
    SmartFolderRule rule;
    rule.conjunction = Conjunction::and_;
    rule.field = FieldType::filename;
    rule.operator_ = Operator::contains;
    rule.value = text;
    SmartFolderQuery query;
    query.rules = {rule};
    return query;
}

// True only if the row itself carries both relations. The group key of groupedTags is not looked
// at, so the tag counts under whichever group it is listed.
bool rowIsFull(const Asset &row, const QString &folderId, const QString &tagId)
{
    const bool inFolder = std::any_of(row.folders.begin(), row.folders.end(), [&](const Folder &f) { return f.id == folderId; });
    bool tagged = false;
    for (const auto &group : row.groupedTags.entries())
        for (const Tag &t : group.second)
            tagged = tagged || t.id == tagId;
    return inFolder && tagged;
}

} // namespace

// Tests share one engine but not their data: init opens another library for each test and cleanup
// drops the scope that was used with it. A new test can therefore count on an empty grid, and has
// to import whatever it wants to see.
class GridEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Lives for one test only. It is made after the library is opened and destroyed before the
    // next one opens, so no provider state is carried between libraries.
    std::unique_ptr<AppScope> m_scope;

    // Imports count pictures and returns their asset ids. Widths grow by one pixel, so the
    // pictures differ even when they share a fill. Without a valid fill the hue steps by 29
    // degrees and wraps: i = 12 gives 348, i = 13 gives 377 % 360 = 17. The library number and the
    // index go into the file name, so a second call in the same test needs another stem to get new
    // names.
    QStringList importImages(int count, const QString &stem = QStringLiteral("img"), QColor fill = QColor())
    {
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < count; ++i) {
            QImage image(20 + i, 16, QImage::Format_RGB32);
            image.fill(fill.isValid() ? fill : QColor::fromHsv((i * 29) % 360, 180, 200));
            pictures.append({QStringLiteral("%1-%2-%3.png").arg(stem).arg(m_libraries.number()).arg(i), image});
        }
        return m_libraries.importPictures(pictures);
    }

private slots:
    // Qt Test runs this once before the first test, so the engine is already up whenever init
    // opens a library.
    void initTestCase()
    {
        m_libraries.startEngine();
    }

    // Runs before every test. The library comes first, because the scope's providers read from
    // whichever library is open.
    void init()
    {
        m_libraries.openNext(QStringLiteral("Grid"));
        m_scope = std::make_unique<AppScope>();
    }

    // Runs after every test, including a failed one. The scope goes first; events still queued are
    // then handled here and not in the middle of the next test.
    void cleanup()
    {
        m_scope.reset();
        QCoreApplication::processEvents();
    }

    // With 23 assets and a step of 5, offsets 0 to 15 give five rows each, offset 20 gives three,
    // and offset 25 gives the empty page that ends the loop. Walking twice shows that the order
    // does not change between requests.
    void pagesWalkOneOrderWithTheWholeCount()
    {
        importImages(23);
        // The unpaged query is the reference: joined together, the pages must repeat it with no
        // asset skipped or doubled.
        const QStringList full = idsOf(filtered(AssetFilter::all()));
        QCOMPARE(full.size(), 23);
        // Fixed-width fields, always three millisecond digits and a closing Z are what let times
        // be compared as plain strings.
        const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
        for (int walk = 0; walk < 2; ++walk) {
            QStringList walked;
            for (quint32 offset = 0;; offset += 5) {
                const AssetGridPage p = page(offset, 5);
                // Checked before the break, so the empty page past the end must report 23 as well.
                QCOMPARE(p.totalCount, qint64(23));
                if (p.assets.isEmpty())
                    break;
                // Starts empty on each page, so the time comparison works within a page; the
                // sequence across pages is held by the comparison with the full list.
                QString previous;
                for (const Asset &a : p.assets) {
                    walked.append(a.id);
                    QVERIFY2(iso.match(a.importedAt).hasMatch(), qPrintable(a.importedAt));
                    QVERIFY2(iso.match(a.modifiedAt).hasMatch(), qPrintable(a.modifiedAt));
                    // Newest first, and the text order is the time order.
                    QVERIFY(previous.isEmpty() || a.importedAt <= previous);
                    previous = a.importedAt;
                }
            }
            QCOMPARE(walked, full);
        }
    }

    void searchColumnsNoneGivenAllAndNone()
    {
        importImages(2, QStringLiteral("holiday"));
        importImages(1, QStringLiteral("work"));
        QCOMPARE(filtered(AssetFilter::all(), QStringLiteral("holiday")).size(), 2);
        // A list that is given but empty searches like no list at all, so a caller that has no
        // column choice may send either.
        QCOMPARE(filtered(AssetFilter::all(), QStringLiteral("holiday"), QList<QString>{}).size(), 2);
        // The word "none" is the only way here to switch column search off; the same text that
        // found two assets then finds nothing.
        QVERIFY(filtered(AssetFilter::all(), QStringLiteral("holiday"), QList<QString>{QStringLiteral("none")}).isEmpty());
        QCOMPARE(filtered(AssetFilter::all(), QStringLiteral("holiday"), QList<QString>{QStringLiteral("filename")}).size(), 2);
    }

    void fullRowsAndALockedFolderEverywhere()
    {
        // The first asset goes into the open folder, the second into the vault, and the third
        // stays without folder or tag. That third one is why the counts further down are 2 and 3.
        const QStringList ids = importImages(3);
        const QString open = ids[0], secret = ids[1];
        const QString folder = quonta::waitFor(api::createFolder({.name = QStringLiteral("Open"), .parentId = std::nullopt})).id;
        const QString vault = quonta::waitFor(api::createFolder({.name = QStringLiteral("Vault"), .parentId = std::nullopt})).id;
        const TagGroup group = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("Kinds")}));
        Tag tag;
        tag.name = QStringLiteral("Cat");
        // The group has to exist first, since the tag is attached to it by id. The tag is sent
        // without an id; the one the engine returns is used from here on.
        const QString tagId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {group.id}, .parentIds = {}, .tag = tag}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {open}, .folderId = folder}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {secret}, .folderId = vault}));
        quonta::waitFor(api::addTagToAssets({.assetIds = {open, secret}, .group = group.id, .tagId = tagId}));

        // "img" is the default stem of importImages, so this rule matches all three assets.
        const SmartFolderQuery everything = filenameContains(QStringLiteral("img"));
        // The queries are kept as callables, not as results, because the same three are run again
        // after locking and after unlocking.
        const auto fromFilter = [&] { return filtered(AssetFilter::all()); };
        const auto fromSmartFolder = [&] { return quonta::waitFor(api::executeSmartFolderQueries({everything})); };
        const auto fromTagGroup = [&] {
            return quonta::waitFor(api::getAssetsForTagGroup({.customFilters = std::nullopt, .groupId = group.id, .sortAscending = false, .sortBy = std::nullopt}));
        };
        const std::pair<const char *, std::function<QList<Asset>()>> queries[] = {
            {"filtered", fromFilter}, {"smart folder", fromSmartFolder}, {"tag group", fromTagGroup}};
        for (const auto &[name, run] : queries) {
            const QList<Asset> rows = run();
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const Asset &a) { return a.id == open; });
            QVERIFY2(row != rows.end(), name);
            QVERIFY2(rowIsFull(*row, folder, tagId), name);
            // The vault's asset must be visible before the lock, or its absence later would prove
            // nothing.
            QVERIFY2(idsOf(rows).contains(secret), name);
        }

        // A tag chip names the tag by id; the criteria match it by the library's name for it.
        quonta::waitFor(TagsScope::of(*m_scope).allTagsProvider()->future());
        // The chip is built by hand with the tag's id as its value. The wait above is needed
        // because the translation from id to name reads the loaded tag list.
        ActiveCenterFilter tagChip;
        tagChip.type = QStringLiteral("tag");
        tagChip.value = tagId;
        const FilterCriteria criteria = GridCriteria::build({tagChip}, *m_scope);
        QCOMPARE(criteria.anyTags, QStringList{QStringLiteral("Cat")});
        // The criteria are applied to rows already fetched, and the untagged third asset must drop
        // out. Both lists are sorted because only membership matters here.
        QStringList kept = idsOf(applyFilterCriteria(fromFilter(), criteria));
        kept.sort();
        QStringList tagged{open, secret};
        tagged.sort();
        QCOMPARE(kept, tagged);

        // The order counts: the master password exists before a folder is protected, and the
        // folder is protected before its session is locked.
        quonta::waitFor(api::setMasterPassword(QStringLiteral("correct horse")));
        quonta::waitFor(api::setFolderPassword({.folderId = vault, .securityLevel = QStringLiteral("ui_only")}));
        quonta::waitFor(api::lockFolderSession(vault));
        for (const auto &[name, run] : queries) {
            const QStringList rows = idsOf(run());
            QVERIFY2(!rows.contains(secret), name);
            // Guards against a lock that hides too much: the asset in the unprotected folder has
            // to stay.
            QVERIFY2(rows.contains(open), name);
        }
        const AssetGridPage locked = page(0, 10);
        QVERIFY(!idsOf(locked.assets).contains(secret));
        // The total leaves the hidden asset out too, 3 - 1 = 2, so it agrees with the rows that
        // paging can reach.
        QCOMPARE(locked.totalCount, qint64(2));
        // Asking for the locked folder by its own id must not get around the lock.
        QVERIFY(idsOf(quonta::waitFor(api::getAssetGridPage({.filter = AssetFilter::byFolderId(vault), .limit = 10, .offset = 0})).assets).isEmpty());

        quonta::waitFor(api::unlockFolderSession(vault));
        for (const auto &[name, run] : queries)
            QVERIFY2(idsOf(run()).contains(secret), name);
        QCOMPARE(page(0, 10).totalCount, qint64(3));
    }

    // Checks both the returned flag and the shared filter, since a refused navigation must leave
    // the filter as it was.
    void openingFolders()
    {
        auto &scope = *m_scope;
        const QString plain = quonta::waitFor(api::createFolder({.name = QStringLiteral("Plain"), .parentId = std::nullopt})).id;
        const QString vault = quonta::waitFor(api::createFolder({.name = QStringLiteral("Vault"), .parentId = std::nullopt})).id;
        quonta::waitFor(api::setMasterPassword(QStringLiteral("correct horse")));
        // Done before the folder tree is loaded, so the loaded tree already knows the vault is
        // protected. No lockFolderSession call is needed: the vault is expected to be shut from
        // this alone.
        quonta::waitFor(api::setFolderPassword({.folderId = vault, .securityLevel = QStringLiteral("ui_only")}));
        auto *filter = NavigationScope::of(scope).filterProvider();

        // Nothing while the tree has not loaded; nothing for an id it does not hold.
        QVERIFY(!quonta::waitFor(FolderNavigationHelper::navigateToFolder(scope, plain)));
        quonta::waitFor(FoldersScope::of(scope).foldersWithCountsProvider()->future());
        QVERIFY(!quonta::waitFor(FolderNavigationHelper::navigateToFolder(scope, QStringLiteral("no-such-folder"))));
        QCOMPARE(filter->state(), AssetFilter::all());

        // An active smart folder is planted so that a successful navigation can be seen to clear
        // it.
        SmartFolder smart;
        smart.id = QStringLiteral("sf");
        SmartFoldersScope::of(scope).activeSmartFolderProvider()->setState(smart);
        QVERIFY(quonta::waitFor(FolderNavigationHelper::navigateToFolder(scope, plain)));
        QCOMPARE(filter->state(), AssetFilter::byFolderId(plain));
        QVERIFY(!SmartFoldersScope::of(scope).activeSmartFolderProvider()->isActive());

        // A locked folder stays shut, unless a folder card opens it as it is.
        QVERIFY(!quonta::waitFor(FolderNavigationHelper::navigateToFolder(scope, vault)));
        QCOMPARE(filter->state(), AssetFilter::byFolderId(plain));
        QVERIFY(quonta::waitFor(FolderNavigationHelper::navigateToFolder(scope, vault, true)));
        QCOMPARE(filter->state(), AssetFilter::byFolderId(vault));
    }

    void missingFileAndRealPalette()
    {
        auto &scope = *m_scope;
        // The name carries the library number and the file is written by the test itself, because
        // it has to be deleted again below.
        const QString linked = m_libraries.filePath(QStringLiteral("linked-%1.png").arg(m_libraries.number()));
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        QVERIFY(image.save(linked));
        // A referenced import depends on the file where it lies, so deleting that file is what
        // makes the asset missing.
        auto stream = api::importAssetsStream({.allowDuplicates = true, .filePaths = {linked}, .folderId = std::nullopt,
                                               .folderPassword = std::nullopt, .mode = ImportMode::referenced});
        bool done = false;
        stream->listenValues([](const QByteArray &) {}, {}, [&] { done = true; });
        // Completion arrives through the event loop, which this macro keeps running; a plain loop
        // on the flag would never see it change.
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        const QList<Asset> all = filtered(AssetFilter::all());
        QCOMPARE(all.size(), 1);
        const QString id = all.first().id;

        auto *missing = AssetsScope::of(scope).missingAssetsProvider();
        QVERIFY(quonta::waitFor(missing->future()).isEmpty());
        QVERIFY(QFile::remove(linked));
        // Deleting the file announces nothing by itself; the provider learns of it through this
        // check.
        quonta::waitFor(missing->verifyReferencedAssets());
        QCOMPARE(missing->peek().value(), QSet<QString>{id});

        // The picture is blue (30, 30, 220) whatever its stem says, and the dominant colour below
        // is judged by the fill.
        const QString managed = importImages(1, QStringLiteral("red"), QColor(30, 30, 220)).first();
        const AssetPaletteData palette = quonta::waitFor(AssetPalettes::of(scope).assetPaletteDataProvider().get(managed)->future());
        QVERIFY(!palette.madeUp);
        QVERIFY(!palette.colors.isEmpty());
        const QColor dominant = quonta::waitFor(AssetPalettes::of(scope).dominantAssetColorProvider().get(managed)->future());
        // Only the strongest channel is compared, so the colour may be rounded on its way through
        // thumbnail or palette without failing the test.
        QVERIFY2(dominant.blue() > dominant.red() && dominant.blue() > dominant.green(), qPrintable(dominant.name()));
    }
};

// Uses a core application without a window system, which is enough for QImage and the event loop.
QTEST_GUILESS_MAIN(GridEngineTest)
#include "grid_engine_test.moc"
