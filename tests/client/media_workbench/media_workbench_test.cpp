// The workbench's panels per MIME type, the heights its modes give, the stored layout read
// back from whatever the preferences hold, and the controller's changes and writes.
#include "core/utils/preferences_store.h"
#include "features/media_workbench/logic/media_workbench_controller.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Mode = MediaWorkbenchVerticalMode;
using Extent = MediaWorkbenchHorizontalExtent;

// Tests the workbench's logic without any view, from plain functions up to the controller. The
// tables pass MIME types, modes and stored texts to the panel, height and decoding functions; the
// encoder is then checked by decoding its output. The controller tests use a preferences store in
// a temporary folder: a change shows in state() at once but reaches the store only after a
// debounce or when the controller is destroyed. Their blocks in braces end a controller on
// purpose, to see what closing it writes. panel() returns a reference into the registry and aborts
// on an unknown id.
const MediaWorkbenchPanelDescriptor &panel(const char *id)
{
    for (const auto &p : mediaWorkbenchPanelRegistry()) {
        if (p.id == QLatin1String(id))
            return p;
    }
    qFatal("no panel %s", id);
}

QStringList idsOf(const QList<MediaWorkbenchPanelDescriptor> &panels)
{
    QStringList out;
    for (const auto &p : panels)
        out << p.id;
    return out;
}

// Members are initialised in this order and destroyed in reverse: the store takes its path from
// dir and is released before the folder is removed.
struct StoreFixture {
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(dir.filePath("prefs.json"));
    std::optional<QString> stored() const { return store->getString(QString::fromLatin1(MediaWorkbenchPreferences::kKey)); }
};

} // namespace

class MediaWorkbenchTest : public QObject {
    Q_OBJECT

private slots:
    void panelsOfAMimeType_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QStringList>("panels");
        const QStringList all{"timeline", "references", "tags"};
        const QStringList still{"references", "tags"};
        QTest::newRow("video") << "video/mp4" << all;
        QTest::newRow("image") << "image/png" << still;
        QTest::newRow("none selected") << "" << still;
        // Matching is case-sensitive: VIDEO/mp4 gets no timeline, just like an image.
        QTest::newRow("capital letters") << "VIDEO/mp4" << still;
    }
    void panelsOfAMimeType()
    {
        QFETCH(QString, mimeType);
        QFETCH(QStringList, panels);
        const auto offered = availableWorkbenchPanels(mimeType);
        QCOMPARE(idsOf(offered), panels);
        // A stored timeline on an image shows the first offered panel.
        QCOMPARE(activeMediaWorkbenchPanel(offered, "timeline").id, panels.first());
        QCOMPARE(activeMediaWorkbenchPanel(offered, "tags").id, QStringLiteral("tags"));
    }

    void resolvedHeights_data()
    {
        QTest::addColumn<QString>("panelId");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("stored"); // 0: never resized
        QTest::addColumn<double>("maxHeight");
        QTest::addColumn<double>("height");
        QTest::newRow("compact, room to spare") << "tags" << int(Mode::compact) << 0.0 << 600.0 << 220.0;
        // The room wins over the panel's own compact height: 220 in the row above, 100 here.
        QTest::newRow("compact, floor and ceiling meet") << "tags" << int(Mode::compact) << 0.0 << 100.0 << 100.0;
        QTest::newRow("collapsed") << "tags" << int(Mode::collapsed) << 0.0 << 600.0 << 40.0;
        QTest::newRow("collapsed in a sliver") << "tags" << int(Mode::collapsed) << 0.0 << 25.0 << 25.0;
        QTest::newRow("maximized") << "tags" << int(Mode::maximized) << 0.0 << 600.0 << 600.0;
        QTest::newRow("expanded default") << "timeline" << int(Mode::expanded) << 0.0 << 600.0 << 280.0;
        QTest::newRow("expanded, stored below the floor") << "timeline" << int(Mode::expanded) << 60.0 << 600.0 << 148.0;
        QTest::newRow("expanded, stored above the room") << "references" << int(Mode::expanded) << 900.0 << 500.0 << 500.0;
        // A negative room gives 0, not the panel's floor and not a negative height.
        QTest::newRow("no room at all") << "references" << int(Mode::expanded) << 0.0 << -20.0 << 0.0;
    }
    void resolvedHeights()
    {
        QFETCH(QString, panelId);
        QFETCH(int, mode);
        QFETCH(double, stored);
        QFETCH(double, maxHeight);
        QFETCH(double, height);
        MediaWorkbenchState state;
        state.verticalMode = Mode(mode);
        // Without an entry the panel's default height is used, as in the expanded default row;
        // inserting a 0 would test a stored height instead.
        if (stored > 0)
            state.panelPreferences.insert(panelId, {stored, Extent::mediaOnly});
        QCOMPARE(state.resolvedHeight(panel(panelId.toLatin1().constData()), maxHeight), height);
    }

    void decodingWhatIsStored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("active");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("lastOpen");
        QTest::addColumn<QString>("panels"); // id=height:extent, in key order
        QTest::newRow("not JSON") << "{panels" << "timeline" << int(Mode::collapsed) << int(Mode::expanded) << "";
        QTest::newRow("not an object") << "[1,2]" << "timeline" << int(Mode::collapsed) << int(Mode::expanded) << "";
        // A readable object without a mode opens expanded, whereas unreadable text leaves the
        // default state, which is collapsed.
        QTest::newRow("empty object opens expanded") << "{}" << "timeline" << int(Mode::expanded) << int(Mode::expanded) << "";
        // collapsed is no open mode to return to, so lastOpenMode falls back to expanded.
        QTest::newRow("collapsed twice") << R"({"mode":"collapsed","lastOpenMode":"collapsed"})" << "timeline"
                                         << int(Mode::collapsed) << int(Mode::expanded) << "";
        // An unknown mode name becomes expanded on its own; the valid lastOpenMode beside it is
        // kept and not used in its place.
        QTest::newRow("unknown panel and mode") << R"({"activePanel":"","mode":"huge","lastOpenMode":"compact"})" << ""
                                                << int(Mode::expanded) << int(Mode::compact) << "";
        QTest::newRow("active panel not a text") << R"({"activePanel":3,"mode":"maximized"})" << "timeline"
                                                 << int(Mode::maximized) << int(Mode::expanded) << "";
        // Heights are kept within 40 and 4096: 10 becomes 40 and 5000 becomes 4096. Entries with a
        // zero, negative or non-numeric height, or that are no object, are dropped (c, d, e, f).
        // An extent that is missing or in the wrong case only falls back to mediaOnly, and the
        // height stays (a, g).
        QTest::newRow("heights") << R"({"panels":{"a":{"height":10},"b":{"height":5000,"extent":"fullWidth"},)"
                                    R"("c":{"height":0},"d":{"height":-3},"e":{"height":"200"},"f":7,)"
                                    R"("g":{"height":300.5,"extent":"FULLWIDTH"}}})"
                                 << "timeline" << int(Mode::expanded) << int(Mode::expanded)
                                 << "a=40:mediaOnly b=4096:fullWidth g=300.5:mediaOnly";
    }
    void decodingWhatIsStored()
    {
        QFETCH(QString, text);
        QFETCH(QString, active);
        QFETCH(int, mode);
        QFETCH(int, lastOpen);
        QFETCH(QString, panels);
        const MediaWorkbenchState state = decodeMediaWorkbenchLayout(text);
        QCOMPARE(state.activePanelId, active);
        QCOMPARE(int(state.verticalMode), mode);
        QCOMPARE(int(state.lastOpenMode), lastOpen);
        QStringList got;
        for (auto it = state.panelPreferences.cbegin(); it != state.panelPreferences.cend(); ++it)
            got << QStringLiteral("%1=%2:%3").arg(it.key()).arg(it->height).arg(it->extent == Extent::fullWidth ? "fullWidth" : "mediaOnly");
        QCOMPARE(got.join(' '), panels);
        QCOMPARE(decodeMediaWorkbenchLayout(std::nullopt), MediaWorkbenchState{});
    }

    // p39 down to p08 are the first 32 members. p30 is null: it uses up a place but gives no
    // entry, so 31 are left. QJsonObject sorts its keys, so a decoder reading through it would
    // keep p00 to p31 and lose p39.
    void onlyTheFirst32PanelMembersCount()
    {
        // Stored order, not key order: the members are written from p39 down to p0, and a
        // broken member among the first 32 still counts.
        QString text = QStringLiteral("{\"panels\":{");
        // Numbers are padded to two digits, giving names such as p08; the last member, p00, gets
        // no comma.
        for (int i = 39; i >= 0; --i)
            text += QStringLiteral("\"p%1\":%2%3").arg(i, 2, 10, QChar('0')).arg(i == 30 ? "null" : "{\"height\":100}").arg(i ? "," : "");
        text += QStringLiteral("}}");
        const auto prefs = decodeMediaWorkbenchLayout(text).panelPreferences;
        QCOMPARE(prefs.size(), 31);
        QVERIFY(prefs.contains("p39") && prefs.contains("p08"));
        QVERIFY(!prefs.contains("p30") && !prefs.contains("p07"));
    }

    void encodingReadsBack()
    {
        MediaWorkbenchState state;
        state.activePanelId = "references";
        state.verticalMode = Mode::compact;
        state.lastOpenMode = Mode::maximized;
        // 40 and 4096 are the decoder's limits and must come back unchanged; 333.25 is exact in
        // binary, so comparing for equality works.
        state.panelPreferences = {{"tags", {40, Extent::fullWidth}}, {"timeline", {4096, Extent::mediaOnly}}, {"gone", {333.25, Extent::mediaOnly}}};
        const QString text = encodeMediaWorkbenchLayout(state);
        QCOMPARE(decodeMediaWorkbenchLayout(text), state);
        // Keys in their order and heights as floating-point numbers.
        QVERIFY2(text.startsWith(R"({"activePanel":"references","mode":"compact","lastOpenMode":"maximized","panels":{)"), qPrintable(text));
        // QJsonDocument would write 40 for this height and sort the keys, so the text checked here
        // cannot come from it.
        QVERIFY2(text.contains(R"("tags":{"height":40.0,"extent":"fullWidth"})"), qPrintable(text));
    }

    void modeTransitions()
    {
        StoreFixture f;
        MediaWorkbenchController c{MediaWorkbenchPreferences(f.store)};
        QCOMPARE(c.state().verticalMode, Mode::collapsed);
        c.toggleMaximized(); // from collapsed opens maximized
        QCOMPARE(c.state().verticalMode, Mode::maximized);
        c.toggleCollapsed();
        QCOMPARE(c.state().verticalMode, Mode::collapsed);
        // Collapsing records the mode it leaves, which the next toggle returns to.
        QCOMPARE(c.state().lastOpenMode, Mode::maximized);
        c.toggleCollapsed(); // back to maximized
        QCOMPARE(c.state().verticalMode, Mode::maximized);
        c.toggleMaximized();
        QCOMPARE(c.state().verticalMode, Mode::expanded);
        c.setVerticalMode(Mode::compact);
        QCOMPARE(c.state().lastOpenMode, Mode::compact);

        const auto &timeline = panel("timeline");
        c.setVerticalMode(Mode::collapsed);
        c.resizeBy(timeline, 24, 500); // 40 + 24 is raised to the panel's floor
        // Resizing opens the panel expanded, not in the compact mode last used, and expanded
        // becomes the mode to reopen.
        QCOMPARE(c.state().verticalMode, Mode::expanded);
        QCOMPARE(c.state().lastOpenMode, Mode::expanded);
        QCOMPARE(c.state().panelPreferences.value("timeline").height, 148.0);
        c.resizeBy(timeline, 1000, 500);
        QCOMPARE(c.state().panelPreferences.value("timeline").height, 500.0);
        // A step of 0 still fits the stored height into the room, so 500 becomes 100.
        c.resizeBy(timeline, 0, 100); // less room than the floor: the room
        QCOMPARE(c.state().panelPreferences.value("timeline").height, 100.0);
        const auto before = c.state();
        // A NaN step or an unlimited room is ignored as a whole: neither height nor mode changes.
        c.resizeBy(timeline, qQNaN(), 500);
        c.resizeBy(timeline, 10, qInf());
        QCOMPARE(c.state(), before);

        // Re-docking a panel never resized stores its default height.
        c.toggleHorizontalExtent(panel("tags"));
        QCOMPARE(c.state().panelPreferences.value("tags"), (WorkbenchPanelPreference{280, Extent::fullWidth}));
        QCOMPARE(c.state().resolvedExtent(panel("tags")), Extent::fullWidth);
        c.toggleHorizontalExtent(panel("tags"));
        QCOMPARE(c.state().resolvedExtent(panel("tags")), Extent::mediaOnly);
    }

    // The three blocks share one store, and each starts from the text the one before left there.
    void storedLayoutAndWrites()
    {
        StoreFixture f;
        MediaWorkbenchState stored;
        stored.activePanelId = "tags";
        stored.verticalMode = Mode::compact;
        f.store->setString(QString::fromLatin1(MediaWorkbenchPreferences::kKey), encodeMediaWorkbenchLayout(stored));

        {
            // The stored layout arrives after the constructor; nothing is written for it.
            MediaWorkbenchController c{MediaWorkbenchPreferences(f.store)};
            // Connected after construction, which is early enough because the stored layout comes
            // later, through the event loop.
            QSignalSpy changed(&c, &MediaWorkbenchController::stateChanged);
            QTRY_COMPARE(c.state(), stored);
            QCOMPARE(changed.count(), 1);
            c.selectPanel("tags"); // already active: no change, no write
            QCOMPARE(changed.count(), 1);
        }
        QCOMPARE(f.stored(), encodeMediaWorkbenchLayout(stored));

        {
            // A change before the stored layout arrives wins and is what is written, once,
            // after the debounce.
            MediaWorkbenchController c{MediaWorkbenchPreferences(f.store)};
            c.selectPanel("references");
            // Still collapsed by default here, so this opens the default expanded and not the
            // stored compact.
            c.toggleCollapsed();
            // Gives the late stored layout its chance to arrive; it must not replace references
            // with tags.
            QCoreApplication::processEvents();
            QCOMPARE(c.state().activePanelId, QStringLiteral("references"));
            QCOMPARE(c.state().verticalMode, Mode::expanded);
            QTRY_COMPARE(decodeMediaWorkbenchLayout(f.stored()), c.state());
        }

        {
            // Closed before the debounce runs out: the pending change is still written.
            MediaWorkbenchController c{MediaWorkbenchPreferences(f.store)};
            // Waits for the load, so the change below is made on the stored layout and not on the
            // defaults.
            QTRY_COMPARE(c.state().activePanelId, QStringLiteral("references"));
            c.setVerticalMode(Mode::maximized);
            // Read at once, with no event loop in between, so the debounced write has not run: the
            // store still holds the second block's mode.
            QCOMPARE(decodeMediaWorkbenchLayout(f.stored()).verticalMode, Mode::expanded);
        }
        QCOMPARE(decodeMediaWorkbenchLayout(f.stored()).verticalMode, Mode::maximized);
    }

    void aFailedWriteKeepsTheLayout()
    {
        StoreFixture f;
        // A file where its folder should be: every write fails.
        QFile file(f.dir.filePath("plain"));
        // Opening for writing creates the file; plain/prefs.json then lies under something that is
        // no folder.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        auto blocked = std::make_shared<PreferencesStore>(f.dir.filePath("plain/prefs.json"));
        {
            MediaWorkbenchController c{MediaWorkbenchPreferences(blocked)};
            c.setVerticalMode(Mode::compact);
            QCOMPARE(c.state().verticalMode, Mode::compact);
        } // the write on closing fails quietly
        // Asks the same store object, so the refused layout is not left in its memory either.
        QVERIFY(!blocked->getString(QString::fromLatin1(MediaWorkbenchPreferences::kKey)));
    }
};

QTEST_GUILESS_MAIN(MediaWorkbenchTest)
#include "media_workbench_test.moc"
