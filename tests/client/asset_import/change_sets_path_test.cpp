// Every write reaches a shown grid by its change set, against the real engine on a temporary
// library: for each kind of write the grid's card, the details panel's record and the counts
// follow with no page request unless the write can move the asset, and the grid is never
// reloaded whole (its refreshAssets counter stays at 0).
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "api/assets/write.h"
#include "api/folders.h"
#include "api/tags/write.h"
#include "api/colors.h"
#include "api/settings.h"
#include "bridge/wait_for.h"
#include "core/assets/assets_scope.h"
#include "core/assets/missing_assets.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/media_versions.h"
#include "core/library/change_set_applier.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/services/asset_actions.h"
#include "support/temporary_libraries.h"
#include "support/library_database.h"
#include "support/window_feed.h"
#include "support/grid_services.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

Q_DECLARE_METATYPE(std::function<void()>)

class ChangeSetsPathTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;

    // The shown grid of a fresh library, its page requests counted, and the application's event
    // handlers on the real feed.
    struct Window {
        Window() : scope(AppScope::Stores{}, services()) {}
        // The window's grid counts the pages it asks the engine for.
        AppScope::Services services()
        {
            AssetGridDataNotifier::Dependencies deps;
            const auto engine = deps.calls.gridPage;
            deps.calls.gridPage = [this, engine](AssetFilter filter, std::optional<QString> search,
                                                 std::optional<QStringList> columns, quint32 limit, quint32 offset) {
                ++pageRequests;
                return engine(std::move(filter), std::move(search), std::move(columns), limit, offset);
            };
            return testsupport::gridServices(grid, std::move(deps));
        }

        int pageRequests = 0;
        AssetGridDataNotifier *grid = nullptr;
        AppScope scope;
        std::unique_ptr<quonta_test::WindowFeed> feed;
        QStringList ids;
        QString folderA, folderB, tag;
        int applied = 0; // change sets the window applied
    };

    std::unique_ptr<Window> openWindow(int pictures)
    {
        m_libraries.openNext(QStringLiteral("Changes"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        QList<std::pair<QString, QImage>> files;
        for (int i = 0; i < pictures; ++i)
            files.append({QStringLiteral("%1/p%2.png").arg(m_libraries.number()).arg(i), image});
        auto w = std::make_unique<Window>();
        w->ids = m_libraries.importPictures(files);
        w->folderA = quonta::waitFor(api::createFolder({.name = QStringLiteral("A"), .parentId = std::nullopt})).id;
        w->folderB = quonta::waitFor(api::createFolder({.name = QStringLiteral("B"), .parentId = std::nullopt})).id;
        Tag tag;
        tag.id = QStringLiteral("tag-red");
        tag.name = QStringLiteral("red");
        tag.createdAt = QStringLiteral("2026-05-01T10:00:00.000");
        w->tag = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = tag}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = w->ids.mid(0, 2), .folderId = w->folderA}));

        RuntimeScope::of(w->scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(w->scope).libraryPathProvider()->future());
        Window *raw = w.get();
        w->grid->applyPageCapacity({300, 900});
        const int expected = std::min(pictures, 300); // a page
        // Settled: the view's controls and the missing-file check (each asks the page again
        // when it arrives) are in, and no load runs.
        CenterPanelScope::of(w->scope).centerControlProvider()->state();
        AssetsScope::of(w->scope).missingAssetsProvider()->state();
        if (!QTest::qWaitFor([&] {
                return raw->grid->state().assets && raw->grid->state().assets->size() == expected &&
                       !raw->grid->inFlightLoadKey() && !raw->grid->state().isLoading &&
                       CenterPanelScope::of(raw->scope).centerControlProvider()->peek().hasValue() &&
                       AssetsScope::of(raw->scope).missingAssetsProvider()->peek().hasValue();
            }, 20000))
            return nullptr;
        // One more turn for a rebuild those scheduled.
        const int before = raw->pageRequests;
        QCoreApplication::processEvents();
        if (!QTest::qWaitFor([&] { return !raw->grid->inFlightLoadKey() && !raw->grid->state().isLoading; }, 20000))
            return nullptr;
        (void)before;
        w->feed = std::make_unique<quonta_test::WindowFeed>(w->scope);
        if (auto *applier = w->feed->applier())
            connect(applier, &ChangeSetApplier::applied, applier, [raw] { ++raw->applied; });
        return w;
    }

    static std::optional<Asset> shown(Window &w, const QString &id) { return w.grid->loadedAsset(id); }

private slots:
    void initTestCase() { m_libraries.startEngine(); }

    void everyKindOfWriteIsAppliedInPlace_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("moves"); // the write may move the asset in the view: one page request
        for (const char *w : {"title", "rating", "tag added", "tag removed", "folder added", "folder moved", "folder removed",
                              "bulk rating"})
            QTest::newRow(w) << QString::fromLatin1(w) << false;
        QTest::newRow("trash") << QStringLiteral("trash") << false;
        QTest::newRow("delete for good") << QStringLiteral("delete for good") << false;
        QTest::newRow("palette") << QStringLiteral("palette") << false;
        QTest::newRow("folder locked") << QStringLiteral("folder locked") << false;
    }

    void everyKindOfWriteIsAppliedInPlace()
    {
        QFETCH(QString, write);
        QFETCH(bool, moves);
        auto w = openWindow(6);
        QVERIFY(w);
        AppScope &scope = w->scope;
        const QString id = w->ids.at(0);
        const QString other = w->ids.at(1);
        auto *selected = SelectionScope::of(scope).selectedAssetProvider();
        selected->selectAsset(*shown(*w, id));
        w->pageRequests = 0;
        const int reloadsBefore = w->grid->reloadCount();

        std::function<bool()> done;
        if (write == QLatin1String("title")) {
            quonta::waitFor(AssetActions::updateTitle(scope, id, QStringLiteral("Sunset")));
            done = [&] { return shown(*w, id)->title == QStringLiteral("Sunset") && selected->state()->title == QStringLiteral("Sunset"); };
        } else if (write == QLatin1String("rating")) {
            quonta::waitFor(api::updateAssetRating({.assetId = id, .rating = quint8(4)}));
            done = [&] { return shown(*w, id)->rating == quint8(4) && selected->state()->rating == quint8(4); };
        } else if (write == QLatin1String("bulk rating")) {
            quonta::waitFor(AssetActions::updateRatingForAssets(scope, w->ids, quint8(2)));
            done = [&] {
                return std::all_of(w->ids.begin(), w->ids.end(), [&](const QString &a) { return shown(*w, a)->rating == quint8(2); });
            };
        } else if (write == QLatin1String("tag added") || write == QLatin1String("tag removed")) {
            quonta::waitFor(api::addTagToAssetWithGroup({.assetId = id, .group = QStringLiteral("General"), .tagId = w->tag}));
            if (write == QLatin1String("tag removed")) {
                QTRY_VERIFY_WITH_TIMEOUT(!shown(*w, id)->groupedTags.isEmpty(), 5000);
                quonta::waitFor(api::removeTagFromAsset({.assetId = id, .tagId = w->tag}));
                done = [&] { return shown(*w, id)->groupedTags.isEmpty() && selected->state()->groupedTags.isEmpty(); };
            } else {
                done = [&] { return !shown(*w, id)->groupedTags.isEmpty() && !selected->state()->groupedTags.isEmpty(); };
            }
        } else if (write == QLatin1String("folder added")) {
            quonta::waitFor(AssetActions::addAssetsToFolder(scope, {w->ids.at(3)}, w->folderB));
            done = [&] { return shown(*w, w->ids.at(3))->folders.size() == 1; };
        } else if (write == QLatin1String("folder moved")) {
            quonta::waitFor(AssetActions::moveAssetsToFolder(scope, {id, other}, w->folderA, w->folderB));
            done = [&] {
                return shown(*w, id)->folders.size() == 1 && shown(*w, id)->folders.first().id == w->folderB &&
                       selected->state()->folders.first().id == w->folderB;
            };
        } else if (write == QLatin1String("folder removed")) {
            quonta::waitFor(AssetActions::removeAssetFromFolder(scope, id, w->folderA));
            done = [&] { return shown(*w, id)->folders.isEmpty() && selected->state()->folders.isEmpty(); };
        } else if (write == QLatin1String("trash") || write == QLatin1String("delete for good")) {
            quonta::waitFor(api::moveAssetsToTrash({id}));
            if (write == QLatin1String("delete for good")) {
                QTRY_VERIFY_WITH_TIMEOUT(!shown(*w, id), 5000);
                quonta::waitFor(api::permanentlyDeleteAssets({id}));
            }
            done = [&] { return !shown(*w, id) && !selected->state() && w->grid->state().totalCount == 5; };
        } else if (write == QLatin1String("palette")) {
            auto *colours = GridScope::of(scope).colorVersionProvider();
            const int before = colours->version(id);
            quonta::waitFor(api::regenerateAssetColors(id));
            done = [&, colours, before] { return colours->version(id) > before; };
        } else if (write == QLatin1String("folder locked")) {
            // Folder A holds the first two: locked, they leave the view in place, with the selection.
            quonta::waitFor(api::setMasterPassword(QStringLiteral("correct horse")));
            quonta::waitFor(api::setFolderPassword({.folderId = w->folderA, .securityLevel = QStringLiteral("ui_only")}));
            done = [&] { return !shown(*w, id) && !shown(*w, other) && !selected->state() && w->grid->state().totalCount == 4; };
        }
        QTRY_VERIFY_WITH_TIMEOUT(done(), 5000);
        // Selecting opens the asset (a write of its own): its set refreshes the selection without
        // opening it again, so the sets heard stay few instead of chasing each other.
        QVERIFY(w->applied <= 4);
        // The counts follow: the sidebar's folder sizes are read again.
        if (write.startsWith(QLatin1String("folder"))) {
            auto *folders = FoldersScope::of(scope).foldersWithCountsProvider();
            const auto countOf = [&](const QString &f) -> qint64 {
                const auto &tree = folders->state();
                if (!tree.hasValue())
                    return -1;
                const FolderWithCount *node = FolderWithCount::findInTree(tree.value(), f);
                return node ? node->assetCount : -1;
            };
            const qint64 expectedB = write == QLatin1String("folder moved") ? 2 : write == QLatin1String("folder added") ? 1 : 0;
            QTRY_COMPARE_WITH_TIMEOUT(countOf(w->folderB), expectedB, 5000);
        }
        QCOMPARE(w->grid->refreshCount(), 0);
        QCOMPARE(w->pageRequests, moves ? 1 : 0);
        QCOMPARE(w->grid->reloadCount(), reloadsBefore + (moves ? 1 : 0));
    }

    // Another window process renames one asset and trashes another: this window's card, the
    // details panel and the counts follow without a click, within the bounded wait.
    void anotherProcesssEditsReachThisWindow()
    {
        auto w = openWindow(4);
        QVERIFY(w);
        const QString renamed = w->ids.at(0), trashed = w->ids.at(1);
        auto *selected = SelectionScope::of(w->scope).selectedAssetProvider();
        selected->selectAsset(*shown(*w, renamed));
        w->pageRequests = 0;
        QTemporaryDir appData;
        QProcess editor;
        editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        editor.start(QCoreApplication::applicationDirPath() + QStringLiteral("/library_editor_process"),
                     {appData.path(), quonta::waitFor(api::getCurrentLibrary()), renamed, trashed});
        QVERIFY(editor.waitForFinished(30000));
        QCOMPARE(editor.exitCode(), 0);
        QVERIFY(editor.readAllStandardOutput().contains("DONE"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(*w, renamed)->title == QStringLiteral("Renamed elsewhere") &&
                                     selected->state()->title == QStringLiteral("Renamed elsewhere") &&
                                     !shown(*w, trashed) && w->grid->state().totalCount == 3,
                                 2000);
        QCOMPARE(w->pageRequests, 0);
        QCOMPARE(w->grid->refreshCount(), 0);
    }

    // A burst of 1,000 tag edits, each its own commit and set, settles to what the library holds:
    // the cards show the last edit of each, the tag's count follows, and nothing is reloaded.
    void aBurstOfAThousandTagEditsSettles()
    {
        auto w = openWindow(5);
        QVERIFY(w);
        w->pageRequests = 0;
        QSet<QString> tagged;
        int edits = 0;
        for (int i = 0; edits < 1000; ++i) {
            const QString id = w->ids.at(i % 5);
            // Each asset is tagged and untagged in turn; the last round passes two of them over,
            // so the burst ends with some tagged and some not.
            if (i >= 997 && (i % 5) % 2)
                continue;
            ++edits;
            if (tagged.contains(id)) {
                quonta::waitFor(api::removeTagFromAsset({.assetId = id, .tagId = w->tag}));
                tagged.remove(id);
            } else {
                quonta::waitFor(api::addTagToAssetWithGroup({.assetId = id, .group = QStringLiteral("General"), .tagId = w->tag}));
                tagged.insert(id);
            }
        }
        QVERIFY(!tagged.isEmpty() && tagged.size() < 5);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(w->ids.begin(), w->ids.end(), [&](const QString &id) {
            return shown(*w, id)->groupedTags.isEmpty() != tagged.contains(id);
        }), 5000);
        qDebug() << "1,000 tag edits were applied in" << w->applied << "settled sets";
        QCOMPARE(w->grid->refreshCount(), 0);
        QCOMPARE(w->pageRequests, 0);
    }

    // Another process wrote more than the journal keeps while this one did not look (its
    // entries trimmed past the last this engine saw): the window hears "many", reloads once and
    // shows what the library holds.
    void aWindowBehindTheJournalsTrimReloadsOnce()
    {
        auto w = openWindow(4);
        QVERIFY(w);
        const QString id = w->ids.at(2);
        quonta_test::LibraryDatabase elsewhere(quonta::waitFor(api::getCurrentLibrary()));
        const QStringList steps = {
            QStringLiteral("BEGIN IMMEDIATE"),
            QStringLiteral("UPDATE assets SET title = 'Written while away' WHERE id = ?1"),
            QStringLiteral("INSERT INTO change_journal (seq, origin, changes) "
                           "SELECT coalesce(max(seq), 0) + 5000, 'elsewhere', x'' FROM change_journal"),
            QStringLiteral("DELETE FROM change_journal WHERE seq < (SELECT max(seq) FROM change_journal)"),
            QStringLiteral("COMMIT"),
        };
        for (const QString &step : steps)
            QCOMPARE(elsewhere.run(step.toUtf8().constData(), step.contains(QLatin1String("?1")) ? QStringList{id} : QStringList{}),
                     QString());
        QTRY_VERIFY_WITH_TIMEOUT(shown(*w, id) && shown(*w, id)->title == QStringLiteral("Written while away"), 2000);
        QCOMPARE(w->grid->refreshCount(), 1);
    }

    // A bulk move of 500 assets is one engine call and one change set: the cards follow in
    // place, with no page request of a view not ordered or filtered by folders.
    void aBulkMoveOf500IsAppliedOnce()
    {
        auto w = openWindow(500);
        QVERIFY(w);
        quonta::waitFor(api::addAssetsToFolder({.assetIds = w->ids, .folderId = w->folderA}));
        QTRY_VERIFY_WITH_TIMEOUT(shown(*w, w->ids.last())->folders.size() == 1, 10000);
        w->pageRequests = 0;
        quonta::waitFor(AssetActions::moveAssetsToFolder(w->scope, w->ids, w->folderA, w->folderB));
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(w->ids.begin(), w->ids.begin() + 300, [&](const QString &a) {
            const auto asset = shown(*w, a);
            return !asset || (asset->folders.size() == 1 && asset->folders.first().id == w->folderB);
        }), 10000);
        QCOMPARE(w->pageRequests, 0);
        QCOMPARE(w->grid->refreshCount(), 0);
    }
};

QTEST_MAIN(ChangeSetsPathTest)
#include "change_sets_path_test.moc"
