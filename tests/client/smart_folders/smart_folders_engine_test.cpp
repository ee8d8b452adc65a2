// Smart folders against the real engine on a temporary library: every rule form the editor's
// inputs and the converters write, with count equal to execute; a locked folder's assets absent
// until it is unlocked; the folder made from a set of chips showing exactly what the grid shows
// under those chips; the editor (one query for a burst, a stale count dropped, closing gives the
// grid back, a second Save stores nothing more, a failed save says so); the pins and the list.
#include "api/assets/read.h"
#include "support/grid_services.h"
#include "api/assets/write.h"
#include "api/settings.h"
#include "api/folders.h"
#include "api/smart_folders.h"
#include "api/tags/write.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "features/asset_grid/rules/grid_criteria.h"
#include "features/center_filter/logic/filter_rules.h"
#include "features/smart_folders/smart_folder_hud.h"
#include "features/smart_folders/smart_folders_store.h"
#include "support/temporary_libraries.h"
#include "workspace_bars/memory_store.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Upper bound in milliseconds for the QTRY checks below. They return as soon as their condition
// holds, so a large value costs time only when a check fails.
constexpr int kWait = 10000;

// The arguments stand in reading order (field, operator, value), while the struct starts with the
// conjunction, so the return reorders them. The conjunction joins a rule to what stands before it
// and is "and" unless given.
SmartFolderRule rule(FieldType f, Operator o, const QString &v = {}, Conjunction c = Conjunction::and_)
{
    return {c, f, o, v};
}

// A scripted grid: it counts its reloads and keeps the smart-folder preview it was asked for.
class RecordingGrid : public AssetGridNotifier {
public:
    using AssetGridNotifier::AssetGridNotifier;
    // Reloads are counted and not carried out, so a test can tell exactly how often the editor
    // handed the view back.
    int reloads = 0;
    void reload() override { ++reloads; }
};

// Settings that take a moment to read, as the engine's do.
class SlowStore : public MemoryStore {
public:
    // The key is taken by value because the coroutine suspends before using it; a reference could
    // dangle by then. The timer is a local of the coroutine and stays alive in its frame during
    // the wait.
    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(200);
        co_await qCoro(&wait, &QTimer::timeout);
        // The underlying store is asked after the 200 ms, so a value written during the wait is
        // the one the caller gets.
        auto read = MemoryStore::getSetting(key);
        co_return co_await read;
    }
};

} // namespace

// The slots share one library, filled once in initTestCase, and Qt Test runs them in the order
// they are declared. A slot that changes the assets' visibility or ratings must put them back
// before it ends, or the expected names of other slots no longer hold.
class SmartFoldersEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Keyed by the file name without its extension, such as "wide". namesOf looks it up backwards,
    // so the names and the ids must both be unique.
    QHash<QString, QString> m_ids; // asset name -> id
    // These two map the other way round, id to name, which is the form the chip converter and the
    // grid criteria take.
    QHash<QString, QString> m_tagNames, m_folderNames;
    QString m_trips;

    // Turns engine results into sorted names, so comparisons don't depend on the order the engine
    // returns. An asset that initTestCase didn't import would come out as an empty name and make
    // the comparison fail.
    QStringList namesOf(const QList<Asset> &assets) const
    {
        QStringList out;
        for (const Asset &a : assets)
            out << m_ids.key(a.id);
        out.sort();
        return out;
    }
    // Runs the same queries through execute and through count. QCOMPARE can't be used in a
    // function that returns a value, so a disagreement is reported by returning a single text that
    // is no asset's name; the caller's own comparison then fails, and the warning gives both
    // numbers.
    QStringList run(const QList<SmartFolderQuery> &queries) const
    {
        const QStringList executed = namesOf(quonta::waitFor(api::executeSmartFolderQueries(queries)));
        const qint64 counted = quonta::waitFor(api::countSmartFolderQueries(queries));
        if (counted != executed.size())
            qWarning() << "count" << counted << "execute" << executed;
        return counted == executed.size() ? executed : QStringList{QStringLiteral("count differs")};
    }

private slots:
    // What the slots rely on: wide is tagged Summer, in Trips and rated 4; tall is tagged Summer
    // and rated 2; square is tagged Winter, in Trips and a favourite; screen has only a
    // description; edge has nothing. Changing one of these changes the expected lists of many rows
    // below.
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Smart"));
        // wide 300x100, tall 100x300, square 200x200, screen 160x90, edge 120x100.
        const struct {
            const char *name;
            int w, h;
        } pictures[] = {{"wide.png", 300, 100}, {"tall.png", 100, 300}, {"square.jpg", 200, 200}, {"screen.jpg", 160, 90},
                        {"edge.png", 120, 100}};
        QList<std::pair<QString, QImage>> files;
        for (const auto &p : pictures) {
            QImage image(p.w, p.h, QImage::Format_RGB32);
            // The hue comes from the width, and the five widths differ, so each picture gets its
            // own colour as well as its own size. The remainder keeps the hue in the range QColor
            // accepts, 0 to 359.
            image.fill(QColor::fromHsv(p.w % 360, 200, 200));
            files.append({QString::fromUtf8(p.name), image});
        }
        // The loop below pairs ids with pictures by position, so it needs the ids in the order of
        // the files. "wide.png" is cut at the first dot and stored as "wide".
        const QStringList ids = m_libraries.importPictures(files);
        for (int i = 0; i < ids.size(); ++i)
            m_ids.insert(QString::fromUtf8(pictures[i].name).section(QLatin1Char('.'), 0, 0), ids.at(i));
        Tag summer;
        summer.name = QStringLiteral("Summer");
        const QString summerId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = summer}));
        Tag winter;
        winter.name = QStringLiteral("Winter");
        const QString winterId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = winter}));
        m_tagNames = {{summerId, summer.name}, {winterId, winter.name}};
        quonta::waitFor(api::addTagToAssets({.assetIds = {m_ids["wide"], m_ids["tall"]}, .group = QStringLiteral("default"), .tagId = summerId}));
        quonta::waitFor(api::addTagToAssets({.assetIds = {m_ids["square"]}, .group = QStringLiteral("default"), .tagId = winterId}));
        m_trips = quonta::waitFor(api::createFolder({.name = QStringLiteral("Trips"), .parentId = std::nullopt})).id;
        m_folderNames = {{m_trips, QStringLiteral("Trips")}};
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {m_ids["wide"], m_ids["square"]}, .folderId = m_trips}));
        // Only wide and tall are rated. The other three must stay without a rating, because the
        // "unrated" row expects exactly them.
        quonta::waitFor(api::updateAssetRating({.assetId = m_ids["wide"], .rating = quint8(4)}));
        quonta::waitFor(api::updateAssetRating({.assetId = m_ids["tall"], .rating = quint8(2)}));
        quonta::waitFor(api::setAssetFavorite({.assetId = m_ids["square"], .isFavorite = true}));
        quonta::waitFor(api::updateAssetDescription({.assetId = m_ids["screen"], .description = QStringLiteral("a cat on a mat")}));
    }

    // Each value form the inputs and converters write, on its own and combined left to right.
    void ruleForms_data()
    {
        QTest::addColumn<QList<SmartFolderRule>>("rules");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"edge", "screen", "square", "tall", "wide"};
        // Sorts the expected names to match the sorted output of run, so a row may list them in
        // any order.
        const auto add = [](const char *name, QList<SmartFolderRule> rules, QStringList expected) {
            expected.sort();
            QTest::newRow(name) << rules << expected;
        };
        using F = FieldType;
        using O = Operator;
        add("tag names any of, any case", {rule(F::tag, O::listAny, R"(["summer"])")}, {"tall", "wide"});
        add("tag none of", {rule(F::tag, O::listNone, R"(["Summer","Winter"])")}, {"edge", "screen"});
        // No asset carries both tags: Summer is on wide and tall, Winter on square. The row
        // therefore expects an empty result.
        add("tag all of", {rule(F::tag, O::listAll, R"(["Summer","Winter"])")}, {});
        add("no tags", {rule(F::tag, O::isEmpty)}, {"edge", "screen"});
        add("folder exactly", {rule(F::folder, O::eq, R"(["Trips"])")}, {"square", "wide"});
        add("rating at least", {rule(F::rating, O::gte, "3")}, {"wide"});
        add("unrated", {rule(F::rating, O::isEmpty)}, {"edge", "screen", "square"});
        add("favourite", {rule(F::isFavorite, O::eq, "true")}, {"square"});
        add("description contains", {rule(F::description, O::contains, "CAT")}, {"screen"});
        add("extensions as types", {rule(F::mediaType, O::listAny, R"([".png"])")}, {"edge", "tall", "wide"});
        add("extensions excluded", {rule(F::mediaType, O::listNone, R"([".PNG"])")}, {"screen", "square"});
        add("mime types", {rule(F::mediaType, O::listAny, R"(["image/jpeg"])")}, {"screen", "square"});
        add("kind keyword", {rule(F::mediaType, O::listAny, "image")}, all);
        // Wide has a ratio of 3.0 and screen about 1.78. Edge, at 120 by 100, is wider than tall
        // but is not expected here: its ratio of 1.2 still counts as square, which the "square
        // holds 1.2" row pins down.
        add("horizontal in any case", {rule(F::shape, O::listAny, R"(["Horizontal"])")}, {"screen", "wide"});
        add("vertical", {rule(F::shape, O::eq, "vertical")}, {"tall"});
        add("square holds 1.2", {rule(F::shape, O::listAny, R"(["SQUARE"])")}, {"edge", "square"});
        // Shapes overlap: wide is expected both here and under horizontal, while screen at about
        // 1.78 is too narrow for a panorama.
        add("panorama", {rule(F::shape, O::listAny, R"(["panorama"])")}, {"wide"});
        add("aspect ratio", {rule(F::shape, O::listAny, R"(["16:9"])")}, {"screen"});
        add("not square", {rule(F::shape, O::listNone, R"(["Square"])")}, {"screen", "tall", "wide"});
        // The bound is inclusive: screen is exactly 160 wide and stays, while edge at 120 and tall
        // at 100 drop out.
        add("width at least", {rule(F::width, O::gte, "160")}, {"screen", "square", "wide"});
        add("an asset without a duration meets no bound on it", {rule(F::duration, O::lt, "5")}, {});
        // The text must not be read as its leading 12. The narrowest picture is 100 wide, so a
        // bound of 12 would let all five through instead of none.
        add("a number that is none matches nothing", {rule(F::width, O::gte, "12a")}, {});
        add("an empty value leaves the rule out", {rule(F::width, O::gte, "")}, all);
        add("file size below", {rule(F::fileSize, O::lt, "10485760")}, all);
        // The pictures are imported during this run, so they fall after the bound, and the
        // opposite operator in the next row must find nothing.
        add("imported on or after", {rule(F::dateImported, O::gte, "2000-01-01")}, all);
        add("imported before", {rule(F::dateImported, O::lt, "2000-01-01")}, {});
        // Traced from the left: Winter gives square, "or rating at least 4" adds wide, and "and in
        // Trips" keeps both, since both are in that folder.
        add("or then and, left to right",
            {rule(F::tag, O::listAny, R"(["Winter"])"), rule(F::rating, O::gte, "4", Conjunction::or_),
             rule(F::folder, O::eq, R"(["Trips"])")},
            {"square", "wide"});
        // Summer and a rating of at least 4 leaves wide, then "or favourite" adds square. Grouping
        // the last two rules first would lose square, which isn't tagged Summer, so this row
        // proves the order of evaluation.
        add("and then or", {rule(F::tag, O::listAny, R"(["Summer"])"), rule(F::rating, O::gte, "4"),
                            rule(F::isFavorite, O::eq, "true", Conjunction::or_)},
            {"square", "wide"});
    }
    void ruleForms()
    {
        QFETCH(QList<SmartFolderRule>, rules);
        QFETCH(QStringList, expected);
        QCOMPARE(run({SmartFolderQuery{rules}}), expected);
    }

    // A chain counts with every ancestor's rules.
    void chainsNarrow()
    {
        // One query per level, outermost first. The image rule keeps all five, Summer leaves tall
        // and wide, and a rating of at least 3 leaves wide, because tall has 2.
        const QList<SmartFolderQuery> chain{SmartFolderQuery{{rule(FieldType::mediaType, Operator::listAny, "image")}},
                                            SmartFolderQuery{{rule(FieldType::tag, Operator::listAny, R"(["Summer"])")}},
                                            SmartFolderQuery{{rule(FieldType::rating, Operator::gte, "3")}}};
        QCOMPARE(run(chain), QStringList{QStringLiteral("wide")});
    }

    // The smart folder made from a set of chips shows exactly what the grid keeps under them.
    void chipsGiveWhatTheGridShows_data()
    {
        // Qt Test calls this after initTestCase, so the tag and folder ids used in the chips
        // already exist.
        QTest::addColumn<QList<ActiveCenterFilter>>("chips");
        // The type also serves as id and label. The ids stay unique within a row because no row
        // holds two chips of the same type.
        const auto chip = [](const char *type, const char *value = "") {
            ActiveCenterFilter f;
            f.id = QString::fromUtf8(type);
            f.type = QString::fromUtf8(type);
            f.label = QString::fromUtf8(type);
            f.value = QString::fromUtf8(value);
            return f;
        };
        ActiveCenterFilter tags = chip("tag");
        // Winter is both asked for and excluded, so the grid and the engine have to agree on which
        // of the two wins.
        tags.anyTagIds = QStringList{m_tagNames.key("Summer"), m_tagNames.key("Winter")};
        tags.excludeTagIds = QStringList{m_tagNames.key("Winter")};
        ActiveCenterFilter folder = chip("folder");
        folder.excludeFolderIds = QStringList{m_trips};
        ActiveCenterFilter shapes = chip("shape");
        // The excluded ratio lies inside an included shape: screen is horizontal and also 16:9, so
        // the exclusion has something to take away.
        shapes.anyShapes = QStringList{QStringLiteral("Horizontal"), QStringLiteral("Square")};
        shapes.excludeShapes = QStringList{QStringLiteral("16:9")};
        // Tall is rated exactly 2, so a side that treated "gt" as "at least" would keep it and the
        // two results would differ.
        ActiveCenterFilter rating = chip("rating", "2");
        rating.mode = QStringLiteral("gt");
        ActiveCenterFilter types = chip("type");
        // The extension has no dot here, whereas the rule rows above write ".png"; the conversion
        // has to bridge the two forms.
        types.includeExtensions = QStringList{QStringLiteral("png")};
        types.excludeMimeTypes = QStringList{QStringLiteral("image/jpeg")};
        ActiveCenterFilter dims = chip("Dimensions", "custom");
        // Edge is exactly 120 wide, so it tests whether both sides include the lower bound. Tall
        // is too narrow and too high, and square is too high at 200.
        dims.minWidth = 120;
        dims.maxHeight = 150;
        ActiveCenterFilter size = chip("FileSize", "custom");
        size.maxFileSize = 10 * 1048576;
        ActiveCenterFilter date = chip("DateAdded", "custom");
        // The pictures are imported today, later than the midnight in dateTo, so the row shows
        // whether both sides treat the end date alike.
        date.dateFrom = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
        date.dateTo = QDateTime(QDate::currentDate(), QTime(0, 0));
        ActiveCenterFilter text = chip("Description");
        text.textQuery = QStringLiteral("cat");
        QTest::newRow("tags with an exclusion") << QList<ActiveCenterFilter>{tags};
        QTest::newRow("folder excluded") << QList<ActiveCenterFilter>{folder};
        QTest::newRow("shapes") << QList<ActiveCenterFilter>{shapes};
        QTest::newRow("rating above") << QList<ActiveCenterFilter>{rating};
        QTest::newRow("types") << QList<ActiveCenterFilter>{types};
        QTest::newRow("dimensions and size") << QList<ActiveCenterFilter>{dims, size};
        QTest::newRow("added since yesterday, description") << QList<ActiveCenterFilter>{date, text};
        QTest::newRow("rating and folder") << QList<ActiveCenterFilter>{rating, folder};
    }
    void chipsGiveWhatTheGridShows()
    {
        QFETCH(QList<ActiveCenterFilter>, chips);
        // The two results come by separate paths: the grid's criteria filter the full asset list
        // here in the client, while the converted rules are run by the engine. Neither is compared
        // with a fixed list; what counts is that they agree.
        const QList<Asset> all = quonta::waitFor(api::getAllAssets());
        const QStringList grid = namesOf(applyFilterCriteria(all, FilterCriteria::fromChips(chips, m_tagNames)));
        const FilterRules::ChipRules rules = FilterRules::convertCenterFiltersToRules(chips, m_tagNames, m_folderNames);
        // A chip that couldn't be turned into a rule would make the two sides filter by different
        // criteria, so nothing may be left out before they are compared.
        QVERIFY(rules.leftOut.isEmpty());
        QCOMPARE(run({SmartFolderQuery{rules.rules}}), grid);
    }

    // A locked folder's assets are absent from counts and results until it is unlocked.
    void lockedAssetsStayOut()
    {
        const QList<SmartFolderQuery> images{SmartFolderQuery{{rule(FieldType::mediaType, Operator::listAny, "image")}}};
        quonta::waitFor(api::setMasterPassword(QStringLiteral("correct horse")));
        quonta::waitFor(api::setFolderPassword({.folderId = m_trips, .securityLevel = QStringLiteral("ui_only")}));
        quonta::waitFor(api::lockFolderSession(m_trips));
        // Trips holds wide and square, so three of the five remain. Since run compares the count
        // as well, the locked assets must not show up in the number either.
        QCOMPARE(run(images), (QStringList{"edge", "screen", "tall"}));
        quonta::waitFor(api::unlockFolderSession(m_trips));
        QCOMPARE(run(images).size(), 5);
        // Takes the protection off again so that the slots after this one see the assets in Trips;
        // listAndCounts needs wide to be counted.
        quonta::waitFor(api::removeFolderPassword(m_trips));
    }

    // The editor: a burst of edits sends one query, a count overtaken by a newer one is dropped,
    // closing without saving gives the grid its view back, and a second Save while the first one
    // waits stores nothing more; a failed save keeps the editor open and says why.
    void editorCountsOnceAndSavesOnce()
    {
        // Passed to gridServices by reference, which fills it in; the checks on reloads further
        // down depend on that.
        RecordingGrid *grid = nullptr;
        AppScope scope({.settings = std::make_shared<MemoryStore>()}, testsupport::gridServices(grid));
        SmartFoldersStore &store = SmartFoldersStore::of(scope);
        int executes = 0, creates = 0;
        // The first query answers late, after a second one was sent: once the gate opens.
        QObject firstAnswerGate;
        bool firstAnswered = false;
        SmartFolderCalls calls = SmartFolderCalls::engine();
        // Captured references live in the lambda object and not in the coroutine's frame. The
        // stored call must therefore outlive the first answer, which reads them after its
        // suspension.
        calls.execute = [&executes, &firstAnswerGate, &firstAnswered](QList<SmartFolderQuery> q) -> QCoro::Task<QList<Asset>> {
            ++executes;
            if (executes == 1) {
                co_await qCoro(&firstAnswerGate, &QObject::objectNameChanged);
                firstAnswered = true;
                // Seven matches no rule count used here, so if the late answer were taken over,
                // matchingCount would show it at once.
                co_return QList<Asset>(7);
            }
            // The result is as long as the rule list that was sent, so the count reveals which
            // edits the query contained.
            co_return QList<Asset>(q.first().rules.size());
        };
        // The 200 ms keep the first save pending while the second is tried. The refusal is thrown
        // after the wait, so it reaches the editor as a failure of a running save and not of the
        // call itself.
        calls.create = [&creates](SmartFolder f) -> QCoro::Task<void> {
            ++creates;
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(200);
            co_await qCoro(&wait, &QTimer::timeout);
            if (f.name == QLatin1String("refused"))
                throw std::runtime_error("The disk is full");
        };
        calls.getAll = []() -> QCoro::Task<QList<SmartFolder>> { co_return {}; };
        // The scripted calls go in before the editor is fetched and opened, so its queries and
        // saves don't reach the engine.
        store.setCalls(calls);
        SmartFolderHud *hud = store.smartFolderHudProvider();

        hud->openForEdit(SmartFolder{.id = QStringLiteral("x"), .name = QStringLiteral("Edited"),
                                     .query = {{rule(FieldType::tag, Operator::eq)}}});
        // Waiting here makes sure the slow query has been sent before the burst starts. Otherwise
        // the opening and the edits could merge into one query and nothing would be overtaken.
        QTRY_COMPARE_WITH_TIMEOUT(executes, 1, kWait); // the slow one is under way
        hud->addRule();
        hud->addRule();
        // The three edits run without returning to the event loop, so they can be gathered into
        // one query. It carries the opening rule plus two added ones, hence the count of 3 below.
        hud->setGlobalConjunction(Conjunction::or_);
        QVERIFY(hud->isLoadingCount());
        QTRY_VERIFY_WITH_TIMEOUT(!hud->isLoadingCount(), kWait);
        QCOMPARE(executes, 2);
        QCOMPARE(hud->matchingCount(), 3);
        // Qt emits objectNameChanged only when the name really changes, so setting it once resumes
        // the waiting coroutine exactly once.
        firstAnswerGate.setObjectName(QStringLiteral("open")); // the first answer arrives now and is dropped
        QTRY_VERIFY_WITH_TIMEOUT(firstAnswered, kWait);
        QCOMPARE(hud->matchingCount(), 3);
        // The opening rule was built with "and", so this shows that the global setting rewrites
        // existing rules too.
        QVERIFY(hud->state().rules.at(0).conjunction == Conjunction::or_);

        hud->close();
        QVERIFY(!hud->isOpen());
        QCOMPARE(grid->reloads, 1);

        auto opening = hud->openForNew(std::nullopt);
        quonta::waitFor(std::move(opening));
        // The spaces are there to be trimmed: the active folder is expected to be called "Twice".
        hud->updateTitle(QStringLiteral("  Twice  "));
        // Each flag starts at the opposite of the expected result, so a save that never reports
        // back can't pass.
        bool first = false, second = true;
        auto saving = hud->save();
        // A QCoro task runs up to its first suspension as soon as it is called, so the first save
        // is already under way here. The lambda captures nothing and takes the task and the
        // pointer as parameters, which are kept in the coroutine's frame; captures would die with
        // the temporary lambda.
        [](QCoro::Task<bool> t, bool *out) -> QCoro::Task<void> { *out = co_await t; }(std::move(saving), &first);
        QVERIFY(!hud->canSave());
        second = quonta::waitFor(hud->save());
        QVERIFY(!second);
        QTRY_VERIFY_WITH_TIMEOUT(first, kWait);
        QCOMPARE(creates, 1);
        QVERIFY(!hud->isOpen());
        QCOMPARE(grid->reloads, 1); // after a save the active folder makes the grid load
        const auto &active = SmartFoldersScope::of(scope).activeSmartFolderProvider()->state();
        QVERIFY(active);
        QCOMPARE(active->name, QStringLiteral("Twice"));

        quonta::waitFor(hud->openForNew(std::nullopt));
        hud->updateTitle(QStringLiteral("refused"));
        // The spy has to exist before saving starts. saveFolder gives no result to wait for here,
        // so the signal is what tells the test that the save failed.
        QSignalSpy failed(hud, &SmartFolderHud::failed);
        hud->saveFolder();
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, kWait);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("The disk is full")));
        QVERIFY(hud->isOpen());
        // The saving state must be cleared after a failure too, or the user couldn't try again.
        QVERIFY(hud->canSave());
        hud->close();
    }

    // Pins: the stored list, a pin made while it loads goes over it, the last unpin deletes the key.
    void pins()
    {
        auto memory = std::make_shared<SlowStore>();
        // Stray spaces and an empty entry are put in on purpose: they must be dropped, leaving a
        // and b.
        memory->values.insert(QStringLiteral("pinned_smart_folders"), QStringLiteral(" a , ,b "));
        AppScope scope({.settings = memory});
        PinnedSmartFoldersController *pins = SmartFoldersStore::of(scope).pinnedSmartFoldersProvider();
        QVERIFY(!pins->isPinned(QStringLiteral("a"))); // not before the load ends
        // The load is still waiting, so c has to be kept and then added behind the stored pins,
        // giving a, b, c. Replacing the list with either side alone would lose pins.
        quonta::waitFor(pins->togglePin(QStringLiteral("c")));
        QTRY_COMPARE_WITH_TIMEOUT(pins->state(), (QStringList{"a", "b", "c"}), kWait);
        // Checked with a retry because the write to the store may finish later than the change of
        // state. The text written back no longer has the spaces and the empty entry.
        QTRY_COMPARE_WITH_TIMEOUT(memory->values.value(QStringLiteral("pinned_smart_folders")), QStringLiteral("a,b,c"), kWait);
        quonta::waitFor(pins->togglePin(QStringLiteral("a")));
        quonta::waitFor(pins->togglePin(QStringLiteral("b")));
        QCOMPARE(memory->values.value(QStringLiteral("pinned_smart_folders")), QStringLiteral("c"));
        quonta::waitFor(pins->togglePin(QStringLiteral("c")));
        // The key has to be gone, not merely hold an empty list.
        QVERIFY(!memory->values.contains(QStringLiteral("pinned_smart_folders")));
        QVERIFY(pins->state().isEmpty());
    }

    // The list is read again after each change; counts follow the list, the refresh and unlocking.
    void listAndCounts()
    {
        AppScope scope;
        SmartFoldersStore &store = SmartFoldersStore::of(scope);
        SmartFolders *list = store.smartFoldersProvider();
        SmartFolder parent{.id = QStringLiteral("p"), .name = QStringLiteral("Summer things"),
                           .query = {{rule(FieldType::tag, Operator::listAny, R"(["Summer"])")}}, .createdAt = 1};
        // The child asks only for a rating, but its count includes the parent's tag rule: of the
        // Summer assets wide has 4 and tall 2, so 1 is expected at first.
        SmartFolder child{.id = QStringLiteral("c"), .name = QStringLiteral("Rated"),
                          .query = {{rule(FieldType::rating, Operator::gte, "3")}}, .parentId = QStringLiteral("p"), .createdAt = 2};
        quonta::waitFor(list->create(parent));
        quonta::waitFor(list->create(child));
        list->read();
        QTRY_VERIFY_WITH_TIMEOUT(list->peek().hasValue() && list->peek().value().size() == 2, kWait);
        const auto childCount = store.smartFolderTreeCountProvider(QStringLiteral("c"));
        // An unknown id must settle on a count of 0 rather than stay loading or end in an error.
        const auto missing = store.smartFolderTreeCountProvider(QStringLiteral("nope"));
        childCount->read();
        missing->read();
        QTRY_VERIFY_WITH_TIMEOUT(childCount->peek().hasValue() && missing->peek().hasValue(), kWait);
        QCOMPARE(childCount->peek().value(), 1);
        QCOMPARE(missing->peek().value(), 0);
        // The rating is changed directly in the engine, behind the back of the list, so the
        // refresh is triggered by hand. With tall at 5 both Summer assets meet the rule and the
        // count goes from 1 to 2.
        quonta::waitFor(api::updateAssetRating({.assetId = m_ids["tall"], .rating = quint8(5)}));
        SmartFoldersScope::of(scope).smartFolderRefreshTriggerProvider()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(childCount->peek().hasValue() && childCount->peek().value() == 2, kWait);
        quonta::waitFor(list->remove(QStringLiteral("c")));
        quonta::waitFor(list->remove(QStringLiteral("p")));
        QTRY_VERIFY_WITH_TIMEOUT(list->peek().hasValue() && list->peek().value().isEmpty(), kWait);
        // The count provider outlives its folder: once "c" is removed, it must fall to 0 like an
        // id that never existed.
        QTRY_VERIFY_WITH_TIMEOUT(childCount->peek().hasValue() && childCount->peek().value() == 0, kWait);
        // Restores the rating that initTestCase gave tall, since other expected lists depend on
        // it.
        quonta::waitFor(api::updateAssetRating({.assetId = m_ids["tall"], .rating = quint8(2)}));
    }
};

// Provides the application object whose event loop the timers and coroutines need. The test class
// is declared in a .cpp file, so the moc output has to be included after it or its meta-object
// code would be missing at link time.
QTEST_MAIN(SmartFoldersEngineTest)
#include "smart_folders_engine_test.moc"
