// The center panel's controls against the real engine on a temporary library: what each stored
// text reads as, what each choice publishes and stores under which filter, the zoom's one save
// after a burst, and a library switch dropping a save that still waits.
#include "settings/recording_store.h"

#include "api/init.h"
#include "api/settings.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <map>

// A statically linked QML plugin has to be imported by name, or the "import Quonta.Core" in
// readFromQml would not find its types.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)

namespace {

using Texts = std::map<QString, std::optional<QString>>; // key → stored text (absent: none)

// The table tests set, clear and compare exactly these keys, so a new setting of the control has
// to be added here or its text goes unchecked.
const QStringList kKeys = {"grid.zoom_level", "grid.layout_mode", "grid.3d_gallery_enabled", "grid.sort_field",
                           "grid.sort_ascending"};

// Writes through the engine's API and waits for it to finish. This goes past the RecordingStore,
// so preparing a library does not count among the control's writes.
void put(const QString &key, const std::optional<QString> &text)
{
    // An absent text and an empty one are different cases: nullopt deletes the key, while "" is
    // stored as it is.
    if (text)
        quonta::waitFor(api::setSetting({.key = key, .value = *text}));
    else
        quonta::waitFor(api::deleteSetting(key));
}

// Asks the engine, not the recording store, so it shows what really landed in the library that is
// open now.
std::optional<QString> stored(const QString &key)
{
    return quonta::waitFor(api::getSetting(key));
}

// Has an entry for each key, nullopt where nothing is stored, so comparing two maps also catches a
// text that should not be there.
Texts storedTexts()
{
    Texts out;
    for (const QString &key : kKeys)
        out[key] = stored(key);
    return out;
}

// The map is sorted by key, so the same texts give the same line in a failure message.
QString describe(const Texts &texts)
{
    QStringList parts;
    for (const auto &[key, text] : texts)
        parts << key + QLatin1Char('=') + text.value_or(QStringLiteral("<absent>"));
    return parts.join(QStringLiteral(", "));
}

// The published state in one line, for comparing with a table's expectation.
QString describe(const CenterControlState &s)
{
    // The gallery flag prints as 0 or 1. The random seed and the tag group mode are not part of
    // the line, so tests that care about them check them separately.
    return QStringLiteral("%1 %2 %3 %4 gallery=%5")
        .arg(s.zoomLevel)
        .arg(s.sortField.toString(), s.sortAscending ? QStringLiteral("asc") : QStringLiteral("desc"), valueName(s.layoutMode))
        .arg(s.is3dGalleryEnabled);
}

} // namespace

// Runs a CenterControl on a real library and compares what it publishes with what it stores.
// initTestCase() starts the engine once; init() then gives each test an empty library, a
// RecordingStore and a scope built on that store. A test loads the control, calls its setters or
// changes the filter, and reads the published state at once. The writes go through the recording
// store and finish later, so a test waits for them before it reads the texts back from the engine.
// Setters are refused until the load has succeeded.
class CenterControlTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    // The parent folder of all libraries made here. It outlives the single tests, which is why
    // m_libraryCount gives each library its own name.
    QTemporaryDir m_libraries;
    int m_libraryCount = 0;
    std::unique_ptr<AppScope> m_scope;
    // Shared with the scope, so that a test can count writes, read the log and plan failures while
    // the control uses it.
    std::shared_ptr<RecordingStore> m_store;
    // Not owned: it is reached through m_scope, and init() has to fetch it again whenever it makes
    // a new scope.
    CenterPanelScope *m_panel = nullptr;

    // Creating a library also opens it in the engine, so from here on reads and writes go to the
    // new one.
    void newLibrary()
    {
        ++m_libraryCount;
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("C%1.quonta").arg(m_libraryCount), .parentDir = m_libraries.path()}));
    }

    // Comes from the same scope as the control, so the control follows the filter set here.
    CurrentFilterNotifier *filter() const { return NavigationScope::of(*m_scope).filterProvider(); }

    // Waiting for the future starts the load and sees it through. Without that the setters would
    // return false.
    CenterControl *loadedControl()
    {
        CenterControl *control = m_panel->centerControlProvider();
        quonta::waitFor(control->future());
        return control;
    }

    // Every write started has finished (writes are never awaited by the control).
    bool writesSettled() const
    {
        // Compares the finished writes in the log with the number started. A test with a failing
        // write waits for the log's size instead.
        return m_store->log.filter(QStringLiteral("set ")).size() == m_store->writes;
    }

private slots:
    void initTestCase()
    {
        quonta::waitFor(EngineLib::instance().init());
        // The engine's own data goes to a temporary folder, so a run does not touch the user's
        // settings.
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
    }

    void init()
    {
        // The library has to be open before the scope's control loads, because the load reads from
        // it.
        newLibrary();
        m_store = std::make_shared<RecordingStore>();
        // Only the settings store is named here; the other members of Stores keep their defaults.
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.settings = m_store});
        m_panel = &CenterPanelScope::of(*m_scope);
    }

    void cleanup()
    {
        // The scope goes first, while the test still holds the store it uses. Events still queued
        // are then handled here and not in the next test.
        m_scope.reset();
        m_store.reset();
        QCoreApplication::processEvents();
    }

    // Takes one control through all rows in one library, with a new set of texts and a new load
    // for each row.
    void storedTextsReadAs()
    {
        struct Row {
            const char *name;
            Texts texts;
            AssetFilter filter;
            QString expected;
        };
        const auto none = std::nullopt;
        // A text that cannot be read falls back to the default of its own setting and leaves the
        // others alone: a deletion date outside the trash becomes dateAdded, but "true" still
        // makes it ascending. Letter case counts, so "TRUE" is not true. A zoom of 1.7 is kept on
        // reading, although setZoomLevel would limit it to 1. The old "scatter3d" reads as masonry
        // with the gallery on, unless the gallery key holds a text that is not empty. The recent
        // filters override both field and direction.
        const std::vector<Row> rows = {
            {"nothing stored", {}, AssetFilter::all(), "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"zoom not a number", {{"grid.zoom_level", "wide"}}, AssetFilter::all(), "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"zoom empty", {{"grid.zoom_level", ""}}, AssetFilter::all(), "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"zoom not a finite number", {{"grid.zoom_level", "inf"}}, AssetFilter::all(), "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"zoom out of range kept", {{"grid.zoom_level", "1.7"}}, AssetFilter::all(), "1.7 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"legacy scatter, no gallery key", {{"grid.layout_mode", "scatter3d"}}, AssetFilter::all(),
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=1"},
            {"legacy scatter, empty gallery key", {{"grid.layout_mode", "scatter3d"}, {"grid.3d_gallery_enabled", ""}}, AssetFilter::all(),
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=1"},
            {"legacy scatter, gallery off", {{"grid.layout_mode", "scatter3d"}, {"grid.3d_gallery_enabled", "false"}}, AssetFilter::all(),
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"graph never shows the gallery", {{"grid.layout_mode", "graph"}, {"grid.3d_gallery_enabled", "true"}}, AssetFilter::all(),
             "0.45 SortFieldStandard(dateAdded) desc graph gallery=0"},
            {"list as stored", {{"grid.layout_mode", "list"}, {"grid.3d_gallery_enabled", "true"}}, AssetFilter::all(),
             "0.45 SortFieldStandard(dateAdded) desc list gallery=1"},
            {"layout in other letter case", {{"grid.layout_mode", "Justified"}}, AssetFilter::all(),
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"gallery in other letter case", {{"grid.layout_mode", "justified"}, {"grid.3d_gallery_enabled", "TRUE"}}, AssetFilter::all(),
             "0.45 SortFieldStandard(dateAdded) desc justified gallery=0"},
            {"custom without a name", {{"grid.sort_field", "c:prop"}}, AssetFilter::all(), "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"custom with three parts", {{"grid.sort_field", "c:prop|Label|extra"}, {"grid.sort_ascending", "true"}}, AssetFilter::all(),
             "0.45 SortFieldCustom(prop, Label) asc masonry gallery=0"},
            {"standard in other letter case", {{"grid.sort_field", "s:Name"}}, AssetFilter::all(),
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"unknown prefix", {{"grid.sort_field", "x:name"}}, AssetFilter::all(), "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"random", {{"grid.sort_field", "s:random"}}, AssetFilter::all(), "0.45 SortFieldStandard(random) desc masonry gallery=0"},
            {"direction in other letter case", {{"grid.sort_field", "s:name"}, {"grid.sort_ascending", "True"}}, AssetFilter::all(),
             "0.45 SortFieldStandard(name) desc masonry gallery=0"},
            {"deletion date outside the trash", {{"grid.sort_field", "s:dateDeleted"}, {"grid.sort_ascending", "true"}}, AssetFilter::all(),
             "0.45 SortFieldStandard(dateAdded) asc masonry gallery=0"},
            {"deletion date in the trash", {{"grid.sort_field", "s:dateDeleted"}, {"grid.sort_ascending", "true"}}, AssetFilter::trash(),
             "0.45 SortFieldStandard(dateDeleted) asc masonry gallery=0"},
            {"recent is newest first", {{"grid.sort_field", "s:name"}, {"grid.sort_ascending", "true"}}, AssetFilter::recent(),
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
            {"recently used is newest first", {{"grid.sort_field", "s:fileSize"}, {"grid.sort_ascending", "true"}}, AssetFilter::recentlyUsed(),
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0"},
        };
        CenterControl *control = m_panel->centerControlProvider();
        for (const Row &row : rows) {
            // All five keys are set in each row, and those it does not name are deleted, so
            // nothing is left over from the row before.
            for (const QString &key : kKeys)
                put(key, row.texts.count(key) ? row.texts.at(key) : none);
            // Loading, so the filter listener stays out of it; the load reads the new filter.
            control->invalidate();
            filter()->setFilter(row.filter);
            const CenterControlState state = quonta::waitFor(control->future());
            // QVERIFY2 puts the row's name into the message, since these rows are a plain loop and
            // Qt Test would not name them.
            QVERIFY2(describe(state) == row.expected, qPrintable(QStringLiteral("%1: %2").arg(row.name, describe(state))));
            // Neither value is read from a stored text, so each load starts them at false and 0.
            QCOMPARE(state.isTagGroupAssetView, false);
            QCOMPARE(state.randomSeed, 0);
        }
        // Reading corrects nothing in the store.
        QCOMPARE(m_store->writes, 0);
    }

    // Checks the written form of each value, and for zoom and sort field also that reading it
    // gives the value back.
    void textsWritten()
    {
        struct Row {
            double zoom;
            const char *text;
        };
        // The text has just the digits needed to get the same double back: 0.45 stays short, while
        // 0.1 + 0.2 needs seventeen digits. Whole numbers keep a ".0".
        const Row rows[] = {{0.45, "0.45"}, {0.5, "0.5"}, {1.0, "1.0"}, {0.0, "0.0"}, {0.07, "0.07"}, {0.1 + 0.2, "0.30000000000000004"}};
        for (const Row &row : rows) {
            const QString text = CenterControlText::serializeZoomLevel(row.zoom);
            QCOMPARE(text, QLatin1String(row.text));
            QCOMPARE(text.toDouble(), row.zoom);
        }
        // The second label contains the bar that separates id and label in the stored text; the
        // field read back must still compare equal.
        for (const SortField &field : {SortField::standard(StandardSortField::random), SortField::custom("p", "Label | with bar")}) {
            const QString text = CenterControlText::serializeSortField(field);
            QCOMPARE(CenterControlText::parseSortField(text), field);
        }
        QCOMPARE(CenterControlText::serializeSortField(SortField::custom("p", "Label")), QStringLiteral("c:p|Label"));
        // This form with the type's name is not the stored one, which is "s:dateDeleted" for the
        // field and "graph" for the layout.
        QCOMPARE(toString(StandardSortField::dateDeleted), QStringLiteral("StandardSortField.dateDeleted"));
        QCOMPARE(toString(LayoutMode::graph), QStringLiteral("LayoutMode.graph"));
    }

    // (filter, action) sequences: what is published and which texts the library ends up with.
    void choicesUnderFilters()
    {
        using Step = std::function<void(CenterControl &, CurrentFilterNotifier &)>;
        // One sequence of steps with its outcome. texts lists only the keys that must exist; the
        // others must be absent. writes counts the writes started over the whole sequence, so a
        // text written twice counts twice. renewed means that the random seed is no longer 0.
        struct Row {
            const char *name;
            std::vector<Step> steps;
            QString published;
            Texts texts;
            int writes;
            enum Seed { kept, renewed } seed = kept;
        };
        // Choosing a new field stores field and direction; choosing it again flips the direction
        // and stores only that. "name twice" thus makes 2 + 1 = 3 writes. The first direction
        // depends on the field: name starts ascending, file size descending.
        const auto field = [](StandardSortField f) { return [f](CenterControl &c, CurrentFilterNotifier &) { QVERIFY(c.setStandardSortField(f)); }; };
        // A failed QVERIFY inside a step leaves only that lambda, so the remaining steps of the
        // row still run.
        const auto order = [](bool asc) { return [asc](CenterControl &c, CurrentFilterNotifier &) { QVERIFY(c.setSortOrder(asc)); }; };
        // A layout choice writes the layout and the gallery key together, two writes each time.
        // List and graph turn the gallery off, justified leaves it on.
        const auto layout = [](LayoutMode m) { return [m](CenterControl &c, CurrentFilterNotifier &) { QVERIFY(c.setLayoutMode(m)); }; };
        // Also writes both keys. Turning the gallery on while the list is shown changes the layout
        // to masonry, because the list has no gallery.
        const auto gallery = [](bool on) { return [on](CenterControl &c, CurrentFilterNotifier &) { QVERIFY(c.set3dGalleryEnabled(on)); }; };
        // Custom fields are told apart by id alone. The first choice is descending; the same id
        // with the label "Taille" flips it to ascending and keeps the label "Size". The strings
        // are captured by value because the step runs after this call has returned.
        const auto custom = [](QString id, QString name) {
            return [id, name](CenterControl &c, CurrentFilterNotifier &) { QVERIFY(c.setCustomSortField(id, name)); };
        };
        // Under the recent filter this still returns true but changes nothing: the row expects no
        // writes and a seed of 0.
        const auto reshuffle = [](CenterControl &c, CurrentFilterNotifier &) { QVERIFY(c.reshuffle()); };
        // Changing the filter can write too. Entering the trash sorts by deletion date, newest
        // first, and stores that with two writes; leaving it for images stores dateAdded with two
        // more. Leaving it for recent writes nothing, so the deletion date stays in the library.
        const auto to = [](AssetFilter f) { return [f](CenterControl &, CurrentFilterNotifier &n) { n.setFilter(f); }; };
        const auto none = std::nullopt;

        // Choosing random when it is already the field keeps the direction and writes nothing, but
        // draws a new seed: 2 writes for the first choice, 1 for the order, 0 for the second
        // choice. In the row that leaves recently used, the published order stays at dateAdded
        // although "s:fileSize" is still stored, since the stored field is not read again.
        const std::vector<Row> rows = {
            {"name twice", {field(StandardSortField::name), field(StandardSortField::name)},
             "0.45 SortFieldStandard(name) desc masonry gallery=0",
             {{"grid.sort_field", "s:name"}, {"grid.sort_ascending", "false"}}, 3},
            {"name once", {field(StandardSortField::name)}, "0.45 SortFieldStandard(name) asc masonry gallery=0",
             {{"grid.sort_field", "s:name"}, {"grid.sort_ascending", "true"}}, 2},
            {"random twice keeps the direction", {field(StandardSortField::random), order(true), field(StandardSortField::random)},
             "0.45 SortFieldStandard(random) asc masonry gallery=0",
             {{"grid.sort_field", "s:random"}, {"grid.sort_ascending", "true"}}, 3, Row::renewed},
            {"random from another field is newest first", {order(true), field(StandardSortField::random)},
             "0.45 SortFieldStandard(random) desc masonry gallery=0",
             {{"grid.sort_field", "s:random"}, {"grid.sort_ascending", "false"}}, 3, Row::renewed},
            {"into the trash", {order(true), to(AssetFilter::trash())}, "0.45 SortFieldStandard(dateDeleted) desc masonry gallery=0",
             {{"grid.sort_field", "s:dateDeleted"}, {"grid.sort_ascending", "false"}}, 3},
            {"out of the trash", {to(AssetFilter::trash()), to(AssetFilter::images())},
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0",
             {{"grid.sort_field", "s:dateAdded"}, {"grid.sort_ascending", "false"}}, 4},
            {"out of the trash into recent", {to(AssetFilter::trash()), to(AssetFilter::recent())},
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0",
             {{"grid.sort_field", "s:dateDeleted"}, {"grid.sort_ascending", "false"}}, 2},
            {"recent ignores every sort choice",
             {to(AssetFilter::recent()), field(StandardSortField::name), order(true), field(StandardSortField::random), reshuffle},
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0", {}, 0},
            {"leaving recent brings nothing back", {field(StandardSortField::fileSize), to(AssetFilter::recentlyUsed()), to(AssetFilter::all())},
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=0",
             {{"grid.sort_field", "s:fileSize"}, {"grid.sort_ascending", "false"}}, 2},
            {"same custom id with another label flips", {custom("p", "Size"), custom("p", "Taille")},
             "0.45 SortFieldCustom(p, Size) asc masonry gallery=0",
             {{"grid.sort_field", "c:p|Size"}, {"grid.sort_ascending", "true"}}, 3},
            {"list turns the gallery off", {gallery(true), layout(LayoutMode::list)}, "0.45 SortFieldStandard(dateAdded) desc list gallery=0",
             {{"grid.layout_mode", "list"}, {"grid.3d_gallery_enabled", "false"}}, 4},
            {"the gallery leaves the list for masonry", {layout(LayoutMode::list), gallery(true)},
             "0.45 SortFieldStandard(dateAdded) desc masonry gallery=1",
             {{"grid.layout_mode", "masonry"}, {"grid.3d_gallery_enabled", "true"}}, 4},
            {"justified keeps the gallery", {gallery(true), layout(LayoutMode::justified)},
             "0.45 SortFieldStandard(dateAdded) desc justified gallery=1",
             {{"grid.layout_mode", "justified"}, {"grid.3d_gallery_enabled", "true"}}, 4},
            {"graph turns the gallery off", {gallery(true), layout(LayoutMode::graph)}, "0.45 SortFieldStandard(dateAdded) desc graph gallery=0",
             {{"grid.layout_mode", "graph"}, {"grid.3d_gallery_enabled", "false"}}, 4},
        };
        for (const Row &row : rows) {
            // Qt Test calls these two once per test, not per row, so they are repeated here to
            // give each row an empty library and a write count of zero.
            cleanup();
            init();
            // Set before the load, so that the starting filter is not taken for a step of the row.
            filter()->setFilter(AssetFilter::all());
            CenterControl *control = loadedControl();
            for (const Step &step : row.steps)
                step(*control, *filter());
            // Read right after the steps, without waiting: the setters publish before their writes
            // are done.
            const CenterControlState state = control->current();
            QVERIFY2(describe(state) == row.published, qPrintable(QStringLiteral("%1: %2").arg(row.name, describe(state))));
            // Writes are counted when they start, so the number is already final here, while the
            // texts below have to wait until all have landed.
            QVERIFY2(m_store->writes == row.writes, qPrintable(QStringLiteral("%1: %2 writes").arg(row.name).arg(m_store->writes)));
            QTRY_VERIFY_WITH_TIMEOUT(writesSettled(), 5000);
            Texts expected;
            for (const QString &key : kKeys)
                expected[key] = row.texts.count(key) ? row.texts.at(key) : none;
            const Texts texts = storedTexts();
            QVERIFY2(texts == expected, qPrintable(QStringLiteral("%1: %2").arg(row.name, describe(texts))));
            QCOMPARE(state.randomSeed != 0, row.seed == Row::renewed);
        }
    }

    // Both values live only in the published state, so changing them starts no write and a new
    // load forgets them.
    void reshuffleAndTagGroupModeAreNotStored()
    {
        CenterControl *control = loadedControl();
        // One spy per property shows that a change notifies only its own signal: two reshuffles
        // and one mode change leave the layout signal silent.
        QSignalSpy seeds(control, &CenterControl::randomSeedChanged);
        QSignalSpy modes(control, &CenterControl::isTagGroupAssetViewChanged);
        QSignalSpy layouts(control, &CenterControl::layoutModeChanged);
        QVERIFY(control->reshuffle());
        const int first = control->randomSeed();
        QVERIFY(control->reshuffle());
        // Seeds lie from 0 up to but not including 2^30.
        QVERIFY(first >= 0 && first < (1 << 30));
        QVERIFY(control->randomSeed() != first);
        QVERIFY(control->setTagGroupAssetView(true));
        QVERIFY(control->isTagGroupAssetView());
        QCOMPARE(seeds.count(), 2);
        QCOMPARE(modes.count(), 1);
        QCOMPARE(layouts.count(), 0);
        QCOMPARE(m_store->writes, 0);
        // A rebuild starts over in the tags mode with the stored order.
        control->invalidate();
        quonta::waitFor(control->future());
        QCOMPARE(control->isTagGroupAssetView(), false);
        QCOMPARE(control->randomSeed(), 0);
    }

    // A new level is published at once, while its save waits for a pause. Further levels in that
    // time replace the waiting value.
    void zoom()
    {
        CenterControl *control = loadedControl();
        struct Row {
            double in;
            double published;
            bool pending;
        };
        // The rows build on each other, as they share one control. Levels are limited to 0 to 1
        // and rounded to two decimals, halves upwards: 0.125 becomes 0.13. Once a save is waiting
        // it stays so through the later rows, which run faster than its delay.
        const Row rows[] = {
            {0.45, 0.45, false}, // the current value: nothing happens
            {0.454, 0.45, false}, // rounds to the current value
            {0.456, 0.46, true}, {-3, 0.0, true}, {1.7, 1.0, true}, {0.125, 0.13, true}, {0.5, 0.5, true},
        };
        for (const Row &row : rows) {
            QVERIFY(control->setZoomLevel(row.in));
            QCOMPARE(control->zoomLevel(), row.published);
            QCOMPARE(control->hasPendingZoomSave(), row.pending);
        }
        // NaN cannot be limited or rounded to a level, so it is refused, and the last level stays.
        QVERIFY(!control->setZoomLevel(qQNaN()));
        QCOMPARE(control->zoomLevel(), 0.5);
        // The burst above is stored once, with its last value.
        QTRY_VERIFY_WITH_TIMEOUT(!control->hasPendingZoomSave(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(writesSettled(), 5000);
        QCOMPARE(m_store->writes, 1);
        // The log shows that the levels in between, such as 0.46 and 0.13, were never sent to the
        // store.
        QCOMPARE(m_store->log, QStringList({"set grid.zoom_level=0.5"}));
        QCOMPARE(stored("grid.zoom_level"), std::optional<QString>("0.5"));

        // Ctrl+wheel steps a few milliseconds apart: still one save.
        for (double z : {0.6, 0.61, 0.62, 0.63, 0.64}) {
            QVERIFY(control->setZoomLevel(z));
            // Lets the event loop run between the steps, so a save timer could fire here; the
            // total still rises by only one, from 1 to 2.
            QTest::qWait(10);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!control->hasPendingZoomSave(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(writesSettled(), 5000);
        QCOMPARE(m_store->writes, 2);
        QCOMPARE(stored("grid.zoom_level"), std::optional<QString>("0.64"));
    }

    void switchDropsPendingZoomSave()
    {
        // A QPointer turns null when its object is deleted, so the old control can still be asked
        // about after the switch.
        QPointer<CenterControl> control = loadedControl();
        QVERIFY(control->setZoomLevel(0.8));
        QVERIFY(control->hasPendingZoomSave());
        m_scope->resetForLibrarySwitch();
        // Right after the switch the old control may be gone or still waiting for its deletion; in
        // both cases no save may be left.
        QVERIFY(!control || !control->hasPendingZoomSave());
        CenterControl *next = m_panel->centerControlProvider();
        QVERIFY(next != control);
        // The new control loads the default 0.45, as the 0.8 never reached the store.
        QCOMPARE(quonta::waitFor(next->future()).zoomLevel, 0.45);
        QTRY_VERIFY_WITH_TIMEOUT(!control, 5000); // gone with its library scope
        QCOMPARE(m_store->writes, 0);
        QCOMPARE(stored("grid.zoom_level"), std::optional<QString>());

        // The engine opens another library while a save waits: it never lands there.
        QVERIFY(next->setZoomLevel(0.3));
        // This time the scope is not reset, so the control lives on with its save waiting while
        // the engine already has another library open.
        newLibrary();
        QTRY_VERIFY_WITH_TIMEOUT(!next->hasPendingZoomSave(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(writesSettled(), 5000);
        // Reads the library just created, where 0.3 would have landed.
        QCOMPARE(stored("grid.zoom_level"), std::optional<QString>());
    }

    // Follows one control through three stages: not loaded, failed, and loaded at the second
    // attempt. The setters work only in the last.
    void settersBeforeTheLoadOrAfterItFailed()
    {
        CenterControl *control = m_panel->centerControlProvider();
        // Getting the control does not start its load; that takes future() or read().
        QVERIFY(!control->isStarted());
        QVERIFY(!control->setZoomLevel(0.9));
        QVERIFY(!control->setLayoutMode(LayoutMode::list));
        QVERIFY(!control->setStandardSortField(StandardSortField::name));
        QVERIFY(!control->setSortOrder(true));
        QVERIFY(!control->set3dGalleryEnabled(true));
        QVERIFY(!control->setTagGroupAssetView(true));
        QVERIFY(!control->reshuffle());
        QVERIFY(!control->hasPendingZoomSave());

        // Has to be set before read(), which starts the load at once. One failing key is enough to
        // fail the whole load.
        m_store->failingReads.insert(QStringLiteral("grid.sort_field"));
        control->read();
        QTRY_VERIFY_WITH_TIMEOUT(!control->isLoading(), 5000);
        QVERIFY(control->hasError());
        QVERIFY2(control->errorMessage().contains(QLatin1String("Failed to get setting")), qPrintable(control->errorMessage()));
        QVERIFY(!control->setLayoutMode(LayoutMode::grid));
        // Readers see the defaults meanwhile.
        QCOMPARE(control->zoomLevel(), 0.45);
        QCOMPARE(control->layoutMode(), LayoutMode::masonry);
        QCOMPARE(m_store->writes, 0);

        // The read failed because the engine had not opened the library yet: the end of
        // start-up reads again, and the choices work from then on.
        m_store->failingReads.clear();
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        QTRY_VERIFY_WITH_TIMEOUT(!control->isLoading() && !control->hasError(), 5000);
        QVERIFY(control->setLayoutMode(LayoutMode::grid));
        QCOMPARE(control->layoutMode(), LayoutMode::grid);
    }

    // A layout choice starts two writes that succeed or fail separately, and the published state
    // is not taken back when one fails.
    void failedWriteKeepsThePublishedState()
    {
        CenterControl *control = loadedControl();
        // Writes are numbered from 1, so this fails the layout text and lets the gallery text
        // through.
        m_store->failingWrites = {1};
        QVERIFY(control->setLayoutMode(LayoutMode::grid));
        QTRY_COMPARE_WITH_TIMEOUT(m_store->log.size(), 1, 5000); // the second write still lands
        QCOMPARE(control->layoutMode(), LayoutMode::grid);
        QCOMPARE(stored("grid.layout_mode"), std::optional<QString>());
        QCOMPARE(stored("grid.3d_gallery_enabled"), std::optional<QString>("false"));
    }

    void readFromQml()
    {
        // Loads through the property that QML uses; the choice on the next line would be refused
        // otherwise.
        QCOMPARE(quonta::waitFor(m_scope->centerControl()->future()).layoutMode, LayoutMode::masonry);
        QVERIFY(m_scope->centerControl()->setCustomSortField("p", "Label"));
        QQmlEngine engine;
        // The module's files are compiled in as resources, so the engine has to search the
        // resource root for it.
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // Reads the control through bindings and changes it through functions, as a view would.
        // QML spells the enum values with a capital, LayoutMode.List for the C++ LayoutMode::list.
        component.setData("import QtQml\nimport Quonta.Core\n"
                          "QtObject {\n"
                          "  property AppScope scope\n"
                          "  readonly property CenterControl control: scope ? scope.centerControl : null\n"
                          "  readonly property bool isList: control !== null && control.layoutMode === LayoutMode.List\n"
                          "  readonly property string customName: control ? control.sortField.customName : ''\n"
                          "  readonly property bool zooming: scope ? scope.gridZoomInteraction.state : false\n"
                          "  function chooseList() { return control.setLayoutMode(LayoutMode.List) }\n"
                          "  function chooseDateModified() { return control.setStandardSortField(StandardSortField.DateModified) }\n"
                          "}\n",
                          QUrl());
        // The scope is passed at creation, so the bindings see it from their first complete
        // evaluation.
        std::unique_ptr<QObject> object(component.createWithInitialProperties({{"scope", QVariant::fromValue(m_scope.get())}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("isList").toBool(), false);
        QCOMPARE(object->property("customName").toString(), QStringLiteral("Label"));
        QVariant answer;
        // A QML function without declared types returns a QVariant, so the answer has to be taken
        // as one and not as a bool.
        QVERIFY(QMetaObject::invokeMethod(object.get(), "chooseList", Q_RETURN_ARG(QVariant, answer)));
        QCOMPARE(answer.toBool(), true);
        // The binding has followed the call without further waiting, since the layout is published
        // within the setter.
        QCOMPARE(object->property("isList").toBool(), true);
        QVERIFY(QMetaObject::invokeMethod(object.get(), "chooseDateModified", Q_RETURN_ARG(QVariant, answer)));
        // Changing to a standard field leaves no custom name, so the label from the start must be
        // gone.
        QCOMPARE(object->property("customName").toString(), QString());
        // Set from C++ and read in QML, which shows that both sides reach the same notifier.
        CenterPanelScope::of(*m_scope).gridZoomInteractionProvider()->setState(true);
        QCOMPARE(object->property("zooming").toBool(), true);
    }
};

QTEST_MAIN(CenterControlTest)
#include "center_control_test.moc"
