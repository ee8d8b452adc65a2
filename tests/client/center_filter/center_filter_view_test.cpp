// The filter bar over a temporary library in a real offscreen window: the pinned kinds (stored,
// none stored, a toggle while they load), each picker's report turned into its chip and the grid
// narrowed by it, the counts beside the rows equal to what the grid keeps, the tag picker's
// options and creation, the colour picker's debounce, pictured in English and French under
// QUONTA_SHOT_DIR.
#include "offscreen_stage.h"

#include "api/api_server.h"
#include "api/assets/write.h"
#include "api/filters/counts.h"
#include "api/filters/queries.h"
#include "api/import.h"
#include "api/init.h"
#include "api/tags/write.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/settings/settings_store.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tag_sections.h"
#include "core/tags/tags_scope.h"
#include "features/asset_grid/rules/grid_criteria.h"
#include "features/center_filter/center_filter_bar_state.h"
#include "features/center_filter/color_picker_controller.h"
#include "features/center_filter/logic/filter_chips.h"
#include "features/center_filter/logic/picker_counts.h"
#include "features/center_filter/pinned_filters.h"
#include "features/center_filter/picker_controllers.h"
#include "features/center_filter/tag_picker_controller.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "support/scene_items.h"
#include "support/temporary_libraries.h"

#include <QCoroTimer>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

// Drives the filter bar by mouse, by key and through its picker controllers, then reads the
// results back from the scope's providers. One engine, one library of four pictures and one
// AppScope serve the whole run, while a bar is placed anew by the tests that need it. A click
// opens a picker in the window's overlay, the picker's report becomes a chip in the centre filters
// provider, and kept() applies those chips to the same assets the grid was given. Popups, settings
// and engine answers arrive through the event loop, so most steps wait with a QTRY macro before
// they read. The plugins are linked statically and must be imported here for the QML imports to
// resolve.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterFilterPlugin)

namespace {

// Settings in memory whose reads answer only after `readDelayMs`, so a test can act while the
// pinned kinds still load.
class SlowStore : public SettingsStore {
public:
    // Read after the delay, so a slow read answers with what is stored when the pause ends, not
    // when it was asked.
    QHash<QString, QString> values;
    // Saves in the order they were made, as key=value; only setSetting adds to it, so deletions
    // and clears leave no entry.
    QStringList writes;
    int readDelayMs = 0;

    // The key is taken by value because the coroutine may suspend: its frame then holds its own
    // copy, where a reference could outlive the caller's string.
    QCoro::Task<std::optional<QString>> getSetting(QString key) override
    {
        // With no delay the task runs to its end without suspending, so the answer is ready as
        // soon as the call returns.
        if (readDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(readDelayMs));
        // A missing key gives nullopt and a stored empty text gives an empty string; the pinning
        // test depends on the two being different.
        co_return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        writes << key + QLatin1Char('=') + value;
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> deleteSetting(QString key) override
    {
        values.remove(key);
        co_return;
    }
    QCoro::Task<void> clearAllSettings() override
    {
        values.clear();
        co_return;
    }
};

// Writes a one-colour picture of the given size to path and imports it, returning the new asset's
// id. A failed save returns an empty id, and an empty import result falls back to a default asset
// through value(0), so the caller has to check the id.
QString importPicture(const QString &path, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x2a, 0x9d, 0x8f));
    // The format is named outright rather than taken from the suffix, so the spelling of the file
    // name can vary, as in b.JPG, without changing how the picture is encoded.
    if (!image.save(path, format))
        return {};
    return quonta::waitFor(api::importAssets({path})).value(0).id;
}

// Flattens the bar's buttons to their ids in display order, so that one comparison checks both
// membership and order.
QStringList kindIds(const KindButtonListModel *model)
{
    QStringList out;
    for (const KindButtonRow &row : model->items())
        out << row.kindId;
    return out;
}

} // namespace

// Holds the fixture shared by the test functions. The library, window, scope and assets last for
// the whole run; chips, placed items and language are put back by cleanup() after each function.
// Pinned kinds live in the library's settings and are not reset there, so a test that stores its
// own list deletes it at its end.
class CenterFilterViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Declared before m_scope, so without the explicit teardown the scope would be destroyed
    // first, while placed items still held a plain pointer to it.
    OffscreenStage m_stage;
    std::unique_ptr<AppScope> m_scope;
    IconResolver m_icons{nullptr};
    // The assets as read after their ratings were set. The grid is loaded with this list and
    // kept() filters it, so an expected count must be worked out from these four.
    QList<Asset> m_assets;

    // Creates the item first and hands it the scope afterwards, so the bar starts its work on the
    // property change. Anything it should load, such as stored pins or existing chips, has to be
    // in place before this call. The result is null when the QML does not load.
    QQuickItem *place(const QByteArray &qml)
    {
        QQuickItem *item = m_stage.place("import Quonta.Core\nimport Quonta.CenterFilter\n" + qml);
        if (item)
            item->setProperty("scope", QVariant::fromValue(m_scope.get()));
        return item;
    }
    // Searches from the window's content item instead of from the bar, since a popup's parts are
    // not among the bar's descendants. Null means that no such part is there now, which also lets
    // a test wait for a dialog to go.
    QQuickItem *overlayChild(const char *name) const
    {
        return childNamed(m_stage.window()->contentItem(), QLatin1String(name));
    }
    // A QVERIFY in a helper returns from the helper only: a missing item marks the test as failed
    // and skips the click, but the calling test runs on to its next check.
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(item);
        QTest::mouseClick(m_stage.window(), button, {}, centreOf(item));
    }
    // Clicks a kind button once the bar has made it.
    bool clickKind(QQuickItem *bar, const char *kind)
    {
        // Reports failure by its return value, so the QVERIFY around the call can stop the test
        // itself.
        const QString name = QStringLiteral("kind_") + QLatin1String(kind);
        if (!QTest::qWaitFor([&] { return childNamed(bar, name) != nullptr; }, 5000))
            return false;
        // The run places its buttons on the next polish.
        if (!QQuickTest::qWaitForPolish(m_stage.window()))
            return false;
        // The button is looked up again because the polish may have replaced or moved it since the
        // wait above.
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(childNamed(bar, name)));
        return true;
    }
    void setLanguage(const char *name) { m_stage.ui().localization()->apply(QString::fromLatin1(name)); }
    // Each call goes back to the provider, so a QTRY macro around it sees later changes. first()
    // and last() need a list that is not empty, which is why a size is usually awaited before they
    // are read.
    const QList<ActiveCenterFilter> &chips() const { return NavigationScope::of(*m_scope).centerFiltersProvider()->state(); }
    // What the grid keeps of the library's assets under the chips.
    int kept() const
    {
        // Applies the grid's own criteria code to m_assets directly, with no wait for the window,
        // so the number depends only on the chips set at this moment.
        return int(applyFilterCriteria(m_assets, GridCriteria::buildWithTags(chips(), {})).size());
    }
    // The controller of the picker that shows: a child of an item of the window's scene (the
    // popup's content sits in the window's overlay).
    template<class T> T *openPicker() const { return quonta_test::sceneChildOfType<T>(m_stage.window()); }
    // Needs a bar that was really created; the state object is found as a descendant in the
    // QObject tree.
    CenterFilterBarState *barStateOf(QQuickItem *bar) const { return bar->findChild<CenterFilterBarState *>(); }

private slots:
    // The order matters: engine, library and server come first, then the pictures and their
    // ratings, then the asset list that carries those ratings, and only then the scope and the
    // window that use them.
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Filters"));
        const quint16 port = quonta::waitFor(api::startApiServer());
        // The widths sit close to the shape limits. At a height of 1000, a has the ratio 1.2 and
        // is still square, b with 1.201 is already horizontal, and d with 0.799 is vertical. The
        // names also give four extensions, with jpeg and jpg kept apart and JPG read as jpg.
        const QString a = importPicture(m_libraries.filePath(QStringLiteral("a.jpeg")), QSize(1200, 1000), "JPEG");
        const QString b = importPicture(m_libraries.filePath(QStringLiteral("b.JPG")), QSize(1201, 1000), "JPEG");
        const QString c = importPicture(m_libraries.filePath(QStringLiteral("c.ico")), QSize(799, 1000), "ICO");
        const QString d = importPicture(m_libraries.filePath(QStringLiteral("d.png")), QSize(799, 1000), "PNG");
        QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty() && !d.isEmpty());
        // Ratings become 1, 3 and 5, and d stays unrated. A minimum of three stars therefore keeps
        // b and c, which is the 2 expected later.
        quonta::waitFor(api::updateAssetRating({.assetId = a, .rating = quint8(1)}));
        quonta::waitFor(api::updateAssetRating({.assetId = b, .rating = quint8(3)}));
        quonta::waitFor(api::updateAssetRating({.assetId = c, .rating = quint8(5)}));
        m_assets = quonta::waitFor(api::getFilteredAssets({.filter = AssetFilter::all(), .searchColumns = std::nullopt,
                                                           .searchQuery = std::nullopt}));
        QCOMPARE(m_assets.size(), 4);

        m_scope = std::make_unique<AppScope>();
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(port);
        // The scope learns the open library's path asynchronously; the tests reach settings
        // through m_scope->library(), so the setup waits until a path has arrived.
        QTRY_VERIFY(!RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state().value_or(QString()).isEmpty());
        GridScope::of(*m_scope).assetGridProvider()->setLoadedAssets(m_assets, m_assets.size());

        QVERIFY(m_stage.open(QSize(1100, 720)));
        // The QML engine is taken from the stage's item, so the window must be open before the
        // icons can be provided to it.
        quonta::provideToQml(*qmlEngine(m_stage.stage()), &m_icons);
    }

    // Runs after every test function, a failed one included. The placed bar goes first, so it is
    // no longer there to react when the language and the chips change.
    void cleanup()
    {
        m_stage.clear();
        setLanguage("en");
        NavigationScope::of(*m_scope).centerFiltersProvider()->clear();
    }

    // Placed items hold the scope as a plain pointer, so they are removed before the scope is
    // destroyed.
    void cleanupTestCase()
    {
        m_stage.clear();
        m_scope.reset();
    }

    // None stored gives the default kinds; unpinning all stores the empty text, which loads as
    // the default again; a toggle asked while the list loads changes the loaded list.
    void pinnedKindsLoadAndSave()
    {
        auto store = std::make_shared<SlowStore>();
        {
            PinnedFilters pins(store);
            QTRY_VERIFY(pins.loaded());
            QCOMPARE(pins.pinned().join(','), QStringLiteral("Tags,Folder,Color,Types,Shape,Rating"));
            // Turns the six default kinds off one by one, leaving an empty list to be saved.
            for (const QString &id : FilterKinds::defaultPinned())
                pins.togglePin(id);
            // The fallback "?" tells a key that was not written from one holding empty text. With
            // a default QString() the comparison would pass at once, since Qt treats null and
            // empty strings as equal.
            QTRY_COMPARE(store->values.value(PinnedFilters::kSettingKey, QStringLiteral("?")), QString());
        }
        QCOMPARE(PinnedFilters(store).pinned().join(','), QStringLiteral("Tags,Folder,Color,Types,Shape,Rating"));

        store->values.insert(PinnedFilters::kSettingKey, QStringLiteral("Rating,Favorite"));
        // Drops the saves of the first part, so the count below covers only the toggle and the
        // move.
        store->writes.clear();
        store->readDelayMs = 60;
        PinnedFilters loading(store);
        QVERIFY(!loading.loaded());
        // Both edits are asked before the list is there. Applied to the loaded Rating,Favorite,
        // the toggle gives Rating,Favorite,Tags and moving index 2 to 0 gives
        // Tags,Rating,Favorite. Applied to the default list, the toggle would have taken Tags away
        // instead.
        loading.togglePin(QStringLiteral("Tags"));
        loading.reorder(2, 0);
        QTRY_VERIFY(loading.loaded());
        // Two edits make two saves; loading the list writes nothing back.
        QTRY_COMPARE(store->writes.size(), 2);
        QCOMPARE(loading.pinned().join(','), QStringLiteral("Tags,Rating,Favorite"));
        // Spells the key out instead of using the constant, so renaming it, which would lose the
        // lists users have stored, fails here.
        QCOMPARE(store->writes.last(), QStringLiteral("pinned_filters=Tags,Rating,Favorite"));
    }

    // The bar shows the pinned kinds that open something (a value dialog included), a pinned id
    // without definition by its id, and the customise panel's lists.
    void barButtonsAndPinningMenu()
    {
        // Stored before the bar is placed, because the bar reads its pins once it has a scope.
        quonta::waitFor(m_scope->library()->settings()->setSetting(PinnedFilters::kSettingKey,
                                                                   QStringLiteral("Tags,Dimensions,Date,Favorite")));
        QQuickItem *bar = place("CenterFilterBar { width: 1100 }");
        QVERIFY(bar);
        CenterFilterBarState *state = barStateOf(bar);
        QTRY_VERIFY(state->pinsLoaded());
        QCOMPARE(kindIds(state->kinds()).join(','), QStringLiteral("Tags,Dimensions,Date,Favorite"));
        QCOMPARE(state->kinds()->items().at(2).label, QStringLiteral("Date"));
        // With no chip set, the region to the right of the kinds stays hidden.
        QVERIFY(!bar->property("rightRegionShown").toBool());

        click(childNamed(bar, QStringLiteral("customizeFilters")));
        QTRY_VERIFY(overlayChild("pinnedList"));
        QStringList available;
        for (const PinRow &row : state->availableRows()->items())
            available << row.kindId;
        // The kinds that can still be pinned, so none of Tags, Dimensions and Favorite appears.
        // Rating is among them and is pinned next, which puts it at the end of the bar.
        QCOMPARE(available.join(','), QStringLiteral("Color,Reaction,Folder,Shape,Rating,Types,Duration,FileSize,DateAdded,DateModified,Description"));
        m_stage.shoot(QStringLiteral("center-filter-pinning-en"));
        click(overlayChild("pin_Rating"));
        QTRY_COMPARE(kindIds(state->kinds()).join(','), QStringLiteral("Tags,Dimensions,Date,Favorite,Rating"));
        // The search leaves one pinned row, Favorite, at row 0 although it is at index 3 of the
        // full list. Row numbers under a search do not match the stored order, which is why a move
        // is ignored meanwhile.
        state->setPinSearch(QStringLiteral("fav"));
        QCOMPARE(state->pinnedRows()->count(), 1);
        state->reorderPins(0, 3); // ignored while searching
        state->setPinSearch(QString());
        QCOMPARE(kindIds(state->kinds()).join(','), QStringLiteral("Tags,Dimensions,Date,Favorite,Rating"));
        // Rating was added last, at index 4, and moves to the front while the others keep their
        // order.
        state->reorderPins(4, 0);
        QTRY_COMPARE(kindIds(state->kinds()).join(','), QStringLiteral("Rating,Tags,Dimensions,Date,Favorite"));
        setLanguage("fr");
        // The first button is Rating after the move; its label follows the language on the bar
        // that is already placed.
        QTRY_COMPARE(state->kinds()->items().first().label, QStringLiteral("Note"));
        m_stage.shoot(QStringLiteral("center-filter-pinning-fr"));
        quonta::waitFor(m_scope->library()->settings()->deleteSetting(PinnedFilters::kSettingKey));
    }

    // Each rating row, type cell and shape row shows the number of assets the grid keeps once
    // it is chosen, with the engine's own counts.
    void countsEqualWhatTheGridKeeps()
    {
        // Pairs of a rating and its number of assets. They go into a map so that a rating no asset
        // has reads as 0, as 2 and 4 do here.
        const auto engineCounts = quonta::waitFor(api::getRatingCounts());
        QMap<int, qint64> counts;
        for (const auto &[rating, n] : engineCounts)
            counts.insert(rating, n);
        QCOMPARE(counts.value(0), 1); // the unrated asset is counted under 0
        const AppLocalizationsEn en;
        CenterFiltersNotifier *filters = NavigationScope::of(*m_scope).centerFiltersProvider();
        for (const char *mode : {"min", "exact", "max", "gt", "lt", "neq", "rated"})
            for (int stars = 1; stars <= 5; ++stars) {
                // setState replaces the whole list, so each comparison sees exactly one chip. For
                // stars 3 and mode min, the row adds up the assets rated 3 and 5 and the chip
                // keeps the same two.
                filters->setState({FilterChips::rating({}, stars, QString::fromLatin1(mode), en)});
                QCOMPARE(PickerCounts::ratingRow(counts, stars, QString::fromLatin1(mode)), qint64(kept()));
            }
        for (const auto &stat : PickerCounts::extensions(m_assets)) {
            // The result may hold no chip, as happens for an empty selection; one extension is
            // chosen here, so there is one to dereference.
            filters->setState({*FilterChips::types({}, {stat.extension}, {}, en, 1)});
            QCOMPARE(stat.count, qint64(kept()));
        }
        const PickerCounts::ShapeCounts shapes = PickerCounts::shapes(m_assets, std::nullopt);
        // The keys are the fixed names a shape chip is built from, not translated labels.
        const std::pair<const char *, qint64> rows[] = {
            {"Horizontal", shapes.horizontal}, {"Vertical", shapes.vertical}, {"Square", shapes.square}};
        for (const auto &[key, n] : rows) {
            filters->setState({*FilterChips::shapes({}, {QString::fromLatin1(key)}, en, 1)});
            QCOMPARE(n, qint64(kept()));
        }
        // The engine reads no size from c.ico: a, b and d are one of each.
        QCOMPARE(shapes, (PickerCounts::ShapeCounts{1, 1, 1}));
    }

    // Picker reports become chips through the bar: an edit keeps the id and moves the chip to
    // the end, an empty selection removes it and the next report makes a new id.
    void pickersMakeChipsThatNarrowTheGrid()
    {
        QQuickItem *bar = place("CenterFilterBar { width: 1100 }");
        CenterFilterBarState *state = barStateOf(bar);
        QTRY_VERIFY(state->pinsLoaded());

        QVERIFY(clickKind(bar, "Rating"));
        QTRY_VERIFY(overlayChild("ratingRow_3"));
        // The count text is awaited apart from the row, which can show before its number is known.
        // Two assets, b with 3 and c with 5, have three stars or more.
        QTRY_COMPARE(childNamed(overlayChild("ratingRow_3"), QStringLiteral("ratingCount"))->property("text").toString(),
                     QStringLiteral("2"));
        m_stage.shoot(QStringLiteral("center-filter-rating-en"));
        click(overlayChild("ratingRow_3"));
        QTRY_COMPARE(chips().size(), 1);
        QCOMPARE(chips().first().label, QStringLiteral("3+ Stars"));
        QCOMPARE(kept(), 2);

        QVERIFY(clickKind(bar, "Types"));
        QTRY_VERIFY(overlayChild("type_jpeg"));
        m_stage.shoot(QStringLiteral("center-filter-types-en"));
        click(overlayChild("type_jpg"));
        QTRY_COMPARE(chips().size(), 2);
        // Remembered to tell an edited chip from a new one: the edits below must keep it, and a
        // chip made after the selection was emptied must not.
        const QString typeId = chips().last().id;
        QCOMPARE(chips().last().label, QStringLiteral(".jpg"));
        // Chips combine: of b and c, which the rating keeps, only b is a jpg.
        QCOMPARE(kept(), 1);
        // The right button brings a second type into the same chip, and the same click on ico
        // again takes it out.
        click(overlayChild("type_ico"), Qt::RightButton);
        QTRY_COMPARE(chips().last().label, QStringLiteral("2 Types"));
        QCOMPARE(chips().last().id, typeId);
        // With both types taken out the selection is empty, so the type chip disappears and only
        // the rating chip is left.
        click(overlayChild("type_jpg"));
        click(overlayChild("type_ico"), Qt::RightButton);
        QTRY_COMPARE(chips().size(), 1);
        click(overlayChild("type_png"));
        QTRY_COMPARE(chips().size(), 2);
        QVERIFY(chips().last().id != typeId);
        // The type picker stays open from one choice to the next, so it has to be closed before
        // another kind is clicked.
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);

        QVERIFY(clickKind(bar, "Shape"));
        QTRY_VERIFY(overlayChild("shape_Square"));
        m_stage.shoot(QStringLiteral("center-filter-shape-en"));
        click(overlayChild("shape_Square"));
        QTRY_COMPARE(chips().last().label, QStringLiteral("Square"));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);

        // The rating chip edited again moves to the end under its id.
        QVERIFY(clickKind(bar, "Rating"));
        // The chips now stand as rating, types, shape. Choosing one star or more changes the first
        // of them, and the order becomes types, shape, rating.
        QTRY_VERIFY(overlayChild("ratingRow_1"));
        click(overlayChild("ratingRow_1"));
        QTRY_COMPARE(chips().last().type, QStringLiteral("rating"));
        // The rating chip's id is a fixed text, unlike the type chip's, and the remove button
        // further down is found through it.
        QCOMPARE(chips().last().id, QStringLiteral("rating_filter_id"));
        QTRY_VERIFY(bar->findChild<CenterFilterBarState *>()->rightRegionShown());
        m_stage.shoot(QStringLiteral("center-filter-bar-en"));
        setLanguage("fr");
        m_stage.shoot(QStringLiteral("center-filter-bar-fr"));
        QVERIFY(clickKind(bar, "Types"));
        // Item names are built from ids and extensions, so the same lookups work in French.
        QTRY_VERIFY(overlayChild("type_jpg"));
        m_stage.shoot(QStringLiteral("center-filter-types-fr"));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        QVERIFY(clickKind(bar, "Rating"));
        QTRY_VERIFY(overlayChild("ratingRow_1"));
        m_stage.shoot(QStringLiteral("center-filter-rating-fr"));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);

        // A chip's remove button drops it.
        const int before = chips().size();
        // The chip's item is named after its id, and the remove button is searched for inside it
        // because the name removeChip says nothing of which chip it belongs to.
        click(childNamed(childNamed(bar, QStringLiteral("chip_rating_filter_id")), QStringLiteral("removeChip")));
        QTRY_COMPARE(chips().size(), before - 1);
    }

    // The tag picker: its options persist, the seeding is not reported, Enter on a listed name
    // includes that tag, a new name is sent as typed (the engine stores it trimmed), and uses
    // reach the recent list once the picker closes.
    void tagPicker()
    {
        Tag landscape;
        landscape.name = QStringLiteral("Landscapes");
        const QString landscapeId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = landscape}));
        // The tag was created through the engine directly, past the provider, so the provider has
        // to be told to load its list again.
        TagsScope::of(*m_scope).allTagsProvider()->invalidate();
        ActiveCenterFilter seeded = *FilterChips::tags({}, {landscapeId}, {}, {}, AppLocalizationsEn(), 7);
        // Added before the bar is placed, so the picker opens on a selection that already exists.
        NavigationScope::of(*m_scope).centerFiltersProvider()->addFilter(seeded);

        QQuickItem *bar = place("CenterFilterBar { width: 1100 }");
        CenterFilterBarState *state = barStateOf(bar);
        QTRY_VERIFY(state->pinsLoaded());
        QVERIFY(clickKind(bar, "Tags"));
        TagPickerController *controller = nullptr;
        // The inner parentheses mark the assignment as intended; the macro repeats it until a
        // picker is found, and leaves the pointer set.
        QTRY_VERIFY((controller = openPicker<TagPickerController>()));
        // Attached before the wait for the options, so a report sent while they load would be
        // counted.
        QSignalSpy reports(controller, &TagPickerController::changed);
        QTRY_VERIFY(controller->optionsLoaded());
        QVERIFY(controller->selection().included.contains(landscapeId));
        QCOMPARE(reports.count(), 0);
        m_stage.shoot(QStringLiteral("center-filter-tags-en"));

        controller->toggleSidebar();
        controller->toggleGridView();
        // Reads the setting again on each try, since the save runs on its own after the toggle.
        // The stored values show where the options began: sidebar hidden, grid view on.
        QTRY_COMPARE(quonta::waitFor(m_scope->library()->settings()->getSetting(TagPickerController::kSidebarKey)),
                     std::optional<QString>(QStringLiteral("true")));
        QTRY_COMPARE(quonta::waitFor(m_scope->library()->settings()->getSetting(TagPickerController::kGridViewKey)),
                     std::optional<QString>(QStringLiteral("false")));

        controller->toggle(landscapeId, false); // out
        // Taking the only tag out had emptied the selection. The name matches Landscapes apart
        // from case, so the existing tag is included and no second one is made.
        controller->createTag(QStringLiteral("landscapes"));
        QCOMPARE(chips().last().anyTagIds, QStringList{landscapeId});
        // The number of tags is taken only once the list has loaded; an unfinished list would make
        // the comparison with one more tag meaningless.
        QTRY_VERIFY(!TagsScope::of(*m_scope).allTagsProvider()->state().isLoading());
        const int tagsBefore = int(TagsScope::of(*m_scope).allTagsProvider()->state().valueOr({}).size());

        controller->createTag(QStringLiteral("Sky "));
        // Creation goes through the engine, so the new id reaches the chip later; value_or covers
        // a chip without that list.
        QTRY_COMPARE(chips().last().anyTagIds.value_or(QStringList()).size(), 2);
        QTRY_COMPARE(int(TagsScope::of(*m_scope).allTagsProvider()->state().valueOr({}).size()), tagsBefore + 1);
        QString skyId;
        // Looked up as "Sky" without the typed trailing space, which finds the tag only if the
        // stored name was trimmed.
        for (const Tag &t : TagsScope::of(*m_scope).allTagsProvider()->state().valueOr({}))
            if (t.name == QStringLiteral("Sky"))
                skyId = t.id;
        QVERIFY(!skyId.isEmpty());
        QCOMPARE(chips().last().anyTagIds, (QStringList{landscapeId, skyId}));
        // A name of nothing but spaces adds no tag.
        controller->createTag(QStringLiteral("   "));
        QCOMPARE(int(TagsScope::of(*m_scope).allTagsProvider()->state().valueOr({}).size()), tagsBefore + 1);
        setLanguage("fr");
        m_stage.shoot(QStringLiteral("center-filter-tags-fr"));
        setLanguage("en");

        RecentTags *recent = TagsScope::of(*m_scope).recentTagsProvider();
        // Sky is already in the chip but not yet among the recent tags; closing the picker is what
        // records it.
        QVERIFY(!recent->state().contains(skyId));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        QTRY_VERIFY(recent->state().contains(skyId));
        // The controller goes away with its picker, so the pointer is dropped. The wait that
        // follows makes sure the next lookup finds the new picker and not the one still closing.
        controller = nullptr;
        // The next opening starts with the stored options.
        QTRY_VERIFY(!openPicker<TagPickerController>());
        QVERIFY(clickKind(bar, "Tags"));
        QTRY_VERIFY((controller = openPicker<TagPickerController>()));
        QTRY_VERIFY(controller->optionsLoaded());
        QVERIFY(controller->sidebarVisible());
        QVERIFY(!controller->gridView());
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
    }

    // The folder, reaction and colour pickers report into their chips.
    void folderReactionAndColorPickers()
    {
        quonta::waitFor(m_scope->library()->settings()->setSetting(PinnedFilters::kSettingKey,
                                                                   QStringLiteral("Folder,Reaction,Color,Favorite")));
        QQuickItem *bar = place("CenterFilterBar { width: 1100 }");
        CenterFilterBarState *state = barStateOf(bar);
        QTRY_VERIFY(state->pinsLoaded());
        QTRY_COMPARE(kindIds(state->kinds()).join(','), QStringLiteral("Folder,Reaction,Color,Favorite"));

        QVERIFY(clickKind(bar, "Favorite"));
        QTRY_VERIFY(overlayChild("favoriteOnly"));
        click(overlayChild("favoriteOnly"));
        QTRY_COMPARE(chips().last().label, QStringLiteral("Favorite: Yes"));

        QVERIFY(clickKind(bar, "Folder"));
        // For folders only the opening is checked, as the library has none to choose.
        QTRY_VERIFY(openPicker<FolderPickerController>());
        m_stage.shoot(QStringLiteral("center-filter-folders-en"));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);

        QVERIFY(clickKind(bar, "Reaction"));
        ReactionFilterPickerController *reactions = nullptr;
        QTRY_VERIFY((reactions = openPicker<ReactionFilterPickerController>()));
        // Goes through the controller, which spares the test from finding one emoji in the list.
        // The pick must also land at the front of the recent ones.
        reactions->pick(QStringLiteral("😀"));
        QTRY_COMPARE(chips().last().label, QStringLiteral("Reactions: 😀"));
        QVERIFY(reactions->recent().startsWith(QStringLiteral("😀")));
        // Any reaction takes the place of the chosen emoji in the chip.
        click(overlayChild("reactionAny"));
        QTRY_COMPARE(chips().last().label, QStringLiteral("Any Reaction"));
        m_stage.shoot(QStringLiteral("center-filter-reaction-en"));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);

        QVERIFY(clickKind(bar, "Color"));
        ColorPickerController *colors = nullptr;
        QTRY_VERIFY((colors = openPicker<ColorPickerController>()));
        QSignalSpy reported(colors, &ColorPickerController::reported);
        // Two moves in a row must give one report after the pause, and none before it. Hue 120
        // with saturation and value at 1 is pure green, #00FF00.
        colors->moveHue(120);
        colors->moveInBox(1, 1);
        QCOMPARE(reported.count(), 0);
        QTRY_COMPARE(reported.count(), 1);
        QTRY_COMPARE(chips().last().label, QStringLiteral("1 Color (ANY)"));
        QCOMPARE(chips().last().value, QStringLiteral("#00FF00"));
        // Adding the current colour puts green in the list without counting it twice, so the label
        // still says one colour when the mode changes.
        colors->addCurrent();
        colors->setMode(QStringLiteral("all"));
        QTRY_COMPARE(chips().last().label, QStringLiteral("1 Color (ALL)"));
        // A move still waiting is cancelled by an immediate report, and dropped on closing.
        colors->moveHue(240);
        colors->submitHex(QStringLiteral("#ff0000"));
        // The text is kept in capitals and without the number sign, however it was entered.
        QCOMPARE(colors->hexText(), QStringLiteral("FF0000"));
        // The hex reported at once; the cancelled move reports nothing after its pause.
        const int afterHex = reported.count();
        // Waits well past the pause, so a late report from the cancelled move would have arrived
        // by now.
        QTest::qWait(ColorPickerController::kDebounceMs * 3);
        QCOMPARE(reported.count(), afterHex);
        // The added green and the red from the hex entry make two colours.
        QTRY_COMPARE(chips().last().label, QStringLiteral("2 Colors (ALL)"));
        // Five digits are not a full colour, so the text keeps its last valid value.
        colors->submitHex(QStringLiteral("12345"));
        QCOMPARE(colors->hexText(), QStringLiteral("FF0000"));
        setLanguage("fr");
        m_stage.shoot(QStringLiteral("center-filter-color-fr"));
        setLanguage("en");
        // Left pending on purpose when the picker closes. From here on only the chip is read,
        // since the controller may be gone with its picker.
        colors->moveHue(300);
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        QTest::qWait(ColorPickerController::kDebounceMs + 100);
        QCOMPARE(chips().last().label, QStringLiteral("2 Colors (ALL)"));
        quonta::waitFor(m_scope->library()->settings()->deleteSetting(PinnedFilters::kSettingKey));
    }

    // On a tag group's page its custom fields join the catalogue: each pinned field shows a
    // button that opens the dialog of its type, whose chip carries the field's data; off the
    // page the buttons go.
    void customFieldDialogsOnATagGroupPage()
    {
        const TagGroup group = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt,
                                                                     .name = QStringLiteral("Books")}));
        // One field for each kind of dialog. The last has no type at all and is expected to open
        // the text dialog.
        quonta::waitFor(api::updateTagGroup(
            {.customFieldsSchema = QStringLiteral(R"([{"id":"pages","name":"Pages","type":"number"},)"
                                                  R"({"id":"done","name":"Done","type":"boolean"},)"
                                                  R"({"id":"hue","name":"Hue","type":"select","options":["Red","Blue"]},)"
                                                  R"({"id":"due","name":"Due","type":"date"},{"id":"author","name":"Author"}])"),
             .groupId = group.id}));
        // A custom field is pinned under its schema id with custom_ in front.
        quonta::waitFor(m_scope->library()->settings()->setSetting(
            PinnedFilters::kSettingKey, QStringLiteral("Tags,custom_pages,custom_done,custom_hue,custom_due,custom_author")));
        TagsScope::of(*m_scope).tagGroupProvider()->invalidate();
        // Waits for the groups to load, since the field definitions come from the group's schema.
        QVERIFY(!quonta::waitFor(TagsScope::of(*m_scope).tagGroupProvider()->future()).isEmpty());
        QQuickItem *bar = place("CenterFilterBar { width: 1100 }");
        QVERIFY(bar);
        CenterFilterBarState *state = barStateOf(bar);
        // The five field ids are pinned but hidden away from the group's page, unlike the unknown
        // id Date in the pinning test, which shows under its own id.
        QTRY_COMPARE(kindIds(state->kinds()).join(','), QStringLiteral("Tags"));
        NavigationScope::of(*m_scope).filterProvider()->showTagGroup(group.id, group.name);
        QTRY_COMPARE(kindIds(state->kinds()).join(','), QStringLiteral("Tags,custom_pages,custom_done,custom_hue,custom_due,custom_author"));

        QVERIFY(clickKind(bar, "custom_pages"));
        QTRY_VERIFY(overlayChild("customMin"));
        // The click gives the box the keyboard focus; the digits are then typed to the window and
        // arrive there as 120.
        click(overlayChild("customMin"));
        for (char digit : {'1', '2', '0'})
            QTest::keyClick(m_stage.window(), digit);
        QTRY_VERIFY(!chips().isEmpty() && chips().last().type == QLatin1String("custom_pages"));
        QCOMPARE(chips().last().label, QStringLiteral("Pages"));
        // The entered bound travels in the chip's criteria under min, while the label stays the
        // bare field name.
        QCOMPARE(chips().last().customCriteria->value(QStringLiteral("min")).toDouble(), 120.0);
        m_stage.shoot(QStringLiteral("center-filter-custom-number-en"));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);

        QVERIFY(clickKind(bar, "custom_hue"));
        QTRY_VERIFY(overlayChild("option_Blue"));
        click(overlayChild("option_Blue"));
        QTRY_COMPARE(chips().last().label, QStringLiteral("Hue: Blue"));
        setLanguage("fr");
        m_stage.shoot(QStringLiteral("center-filter-custom-select-fr"));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);

        // Pairs each remaining kind with an item that its dialog alone should show, so the lookup
        // tells whether the right dialog opened.
        const std::pair<const char *, const char *> others[] = {
            {"custom_done", "customBoolean"}, {"custom_due", "customRange"}, {"custom_author", "customText"}};
        for (const auto &[kind, part] : others) {
            QVERIFY(clickKind(bar, kind));
            QTRY_VERIFY2(overlayChild(part), kind);
            m_stage.shoot(QStringLiteral("center-filter-%1-fr").arg(QLatin1String(kind)));
            QTest::keyClick(m_stage.window(), Qt::Key_Escape);
            // The next button is clicked only once this dialog is gone, or its popup could still
            // take the click.
            QTRY_VERIFY(!overlayChild(part));
        }
        // Leaving the group's page takes the field buttons away although their ids are still
        // pinned.
        NavigationScope::of(*m_scope).filterProvider()->showAll();
        QTRY_COMPARE(kindIds(state->kinds()).join(','), QStringLiteral("Tags"));
        quonta::waitFor(m_scope->library()->settings()->deleteSetting(PinnedFilters::kSettingKey));
    }
};

// The test class is declared in this source file, so the code moc generates for it is included
// below.
QTEST_MAIN(CenterFilterViewTest)
#include "center_filter_view_test.moc"
