// The theme notifier over a scripted settings store: what a library's stored choice shows,
// what a user's choice stores, and that a choice made during a load is never undone by it.
#include "fake_theme_settings.h"
#include "theme/theme_repository.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives a ThemeNotifier on a running event loop against the in-memory store, whose calls finish
// only once events are processed. Stored values go in first, opening a library path starts the
// load, and the cases then compare the notifier's state with the store's call log and contents.
// Work that the notifier returns as a task is run to its end by the helpers here, so that a check
// on stored values comes after the save. The colour parser is tested on its own at the end,
// without a notifier.
const AppThemeData &preset(const char *id)
{
    return ThemeRepository::getTheme(QString::fromLatin1(id));
}

QString lightingJson(const AmbientLighting &lighting)
{
    return QString::fromUtf8(QJsonDocument(lighting.toJson()).toJson(QJsonDocument::Compact));
}

// Taking the task by value keeps it in this coroutine's frame while it is suspended. The flag
// belongs to the caller and has to outlive the await. A task that throws never sets it, so the
// wait in finish times out and reports a failure.
QCoro::Task<void> markDone(QCoro::Task<void> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

// Runs a task to its end on the event loop.
void finish(QCoro::Task<void> task)
{
    bool done = false;
    auto running = markDone(std::move(task), &done);
    QTRY_VERIFY(done);
}

} // namespace

// Each test builds its own Setup, so neither stored values nor signal counts carry over from one
// test to the next.
class ThemeNotifierTest : public QObject {
    Q_OBJECT

    struct Setup {
        // Declaration order matters: the notifier is built from the store and the spy from the
        // notifier. The test keeps its own share of the store to seed values and read the log.
        std::shared_ptr<FakeThemeSettings> store = std::make_shared<FakeThemeSettings>();
        ThemeNotifier notifier{store};
        // Attached before a path is set, so that the first load's signal is counted too.
        QSignalSpy loaded{&notifier, &ThemeNotifier::loadFinished};

        void open(const QString &path = QStringLiteral("/libraries/a.quonta"))
        {
            notifier.setLibraryPath(path);
        }
        void openAndLoad()
        {
            open();
            QTRY_COMPARE(loaded.count(), 1);
        }
    };

private slots:
    void loadsTheLibrarysTheme_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<AppThemeData>("expected");

        const AppThemeData &ivory = preset("warm_ivory");
        const AppThemeData &dark = preset("quonta_dark");
        const auto flat = AmbientLighting().copyWith({.preset = AmbientLightingPreset::flat});

        QTest::newRow("nothing stored") << QVariantMap{} << dark;
        QTest::newRow("a preset") << QVariantMap{{"current_theme_id", "warm_ivory"}} << ivory;
        QTest::newRow("an unknown preset") << QVariantMap{{"current_theme_id", "neon"}} << dark;
        // Half a gradient is no override: with only the start stored, the preset keeps both of its
        // own ends.
        QTest::newRow("one end of the gradient is ignored")
            << QVariantMap{{"current_theme_id", "warm_ivory"}, {"theme_bg_start", "4278190335"}} << ivory;
        // 4278190335 is 0xFF0000FF, so the two ends arrive in different notations. The designated
        // initialisers have to follow the declaration order of the fields, which is why the end
        // comes before the start.
        QTest::newRow("both ends, decimal and hex")
            << QVariantMap{{"theme_bg_start", "4278190335"}, {"theme_bg_end", "0xFF00FF00"}}
            << dark.copyWith({.gradientEnd = 0xFF00FF00, .gradientStart = 0xFF0000FF});
        // -16777216 is 0xFF000000 read as a signed 32-bit number. One stored key sets two colours
        // of the theme.
        QTest::newRow("sidebar colours sidebar and canvas")
            << QVariantMap{{"theme_sidebar_color", "-16777216"}}
            << dark.copyWith({.canvasColor = 0xFF000000, .sidebarColor = 0xFF000000});
        QTest::newRow("accent") << QVariantMap{{"current_theme_id", "deep_blue"}, {"theme_accent_color", " 0xff112233 "}}
                                << preset("deep_blue").copyWith({.accentColor = 0xFF112233});
        QTest::newRow("flat lighting on a light preset")
            << QVariantMap{{"current_theme_id", "warm_ivory"}, {"theme_ambient_lighting", lightingJson(flat)}}
            << ivory.copyWith({.ambientLighting = flat});
        // Any unreadable value abandons the whole load: nothing read so far applies.
        QTest::newRow("a colour name") << QVariantMap{{"current_theme_id", "warm_ivory"}, {"theme_sidebar_color", "red"}}
                                       << dark;
        // The three lighting rows fail at successive stages: text that does not parse, valid JSON
        // that is an array, and an object whose field has the wrong type.
        QTest::newRow("lighting that is not JSON")
            << QVariantMap{{"current_theme_id", "warm_ivory"}, {"theme_ambient_lighting", "{preset"}} << dark;
        QTest::newRow("lighting that is not an object")
            << QVariantMap{{"current_theme_id", "warm_ivory"}, {"theme_ambient_lighting", "[1]"}} << dark;
        QTest::newRow("lighting with a text number")
            << QVariantMap{{"current_theme_id", "warm_ivory"}, {"theme_ambient_lighting", R"({"intensity":"high"})"}}
            << dark;
    }

    void loadsTheLibrarysTheme()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(AppThemeData, expected);
        Setup s;
        // The store is filled before the path is set, because the load reads whatever it holds at
        // that time.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            s.store->values.insert(it.key(), it.value().toString());

        s.open();
        // The default shows at once; the library's theme once its settings are read.
        QCOMPARE(s.notifier.state(), ThemeNotifier::defaultTheme());
        QTRY_COMPARE(s.loaded.count(), 1);
        QCOMPARE(s.notifier.state(), expected);
        // The log is the same for all rows. Even with "red" as the sidebar colour, the fifth read,
        // the lighting is still read sixth: a bad value does not cut the reads short.
        QCOMPARE(s.store->calls,
                 QStringList({"get current_theme_id", "get theme_accent_color", "get theme_bg_start",
                              "get theme_bg_end", "get theme_sidebar_color", "get theme_ambient_lighting"}));
    }

    // The preset is read first and succeeds, the fourth read throws, and the preset is still not
    // shown. loadFinished is emitted after a failed load too, or openAndLoad would time out.
    void aFailedReadKeepsTheDefault()
    {
        Setup s;
        s.store->values.insert("current_theme_id", "frost_blue");
        s.store->failingKey = "theme_bg_end";
        s.openAndLoad();
        QCOMPARE(s.notifier.state(), ThemeNotifier::defaultTheme());
    }

    // An empty path stands for no open library.
    void noLibraryReadsNothing()
    {
        Setup s;
        s.open(QString());
        QCOMPARE(s.notifier.state(), ThemeNotifier::defaultTheme());
        QVERIFY(s.store->calls.isEmpty());
    }

    void choosingAPresetKeepsTheLightingAndDropsTheOverrides()
    {
        Setup s;
        const auto subtle = AmbientLighting().copyWith({.preset = AmbientLightingPreset::subtle});
        s.store->values = {{"current_theme_id", "warm_ivory"}, {"theme_accent_color", "0xFF112233"},
                           {"theme_bg_start", "1"}, {"theme_bg_end", "2"}, {"theme_sidebar_color", "3"},
                           {"theme_ambient_lighting", lightingJson(subtle)}};
        s.openAndLoad();
        // Drops the six reads of the load, so that the later comparison covers the save alone.
        s.store->calls.clear();

        QSignalSpy changed(&s.notifier, &ThemeNotifier::stateChanged);
        // The task is kept instead of finished at once, so the state can be checked while the
        // store's calls are still pending.
        auto storing = s.notifier.setTheme("deep_blue");
        QCOMPARE(changed.count(), 1); // applied before anything is stored
        QCOMPARE(s.notifier.state(), preset("deep_blue").copyWith({.ambientLighting = subtle}));
        finish(std::move(storing));
        QCOMPARE(s.store->calls, QStringList({"set current_theme_id=deep_blue", "delete theme_accent_color",
                                              "delete theme_bg_start", "delete theme_bg_end",
                                              "delete theme_sidebar_color"}));
        // Six keys were stored and four overrides deleted, which leaves the preset id and the
        // lighting.
        QCOMPARE(s.store->values.keys().size(), 2);
        QCOMPARE(s.store->values.value("theme_ambient_lighting"), lightingJson(subtle));

        // An id that is no preset shows the first preset and is stored as given.
        finish(s.notifier.setTheme("retro"));
        QCOMPARE(s.notifier.state().id(), QStringLiteral("quonta_dark"));
        QCOMPARE(s.store->values.value("current_theme_id"), QStringLiteral("retro"));
    }

    // The id is stored first, then the overrides are deleted in order: accent, gradient start,
    // gradient end, sidebar. The second deletion throws, so the accent is already gone and the
    // gradient end remains. The error stays inside setTheme, since finish would otherwise never
    // see its task complete.
    void aFailedSaveKeepsTheChoiceOnScreen()
    {
        Setup s;
        s.store->values = {{"theme_accent_color", "1"}, {"theme_bg_end", "2"}};
        s.openAndLoad();
        // Set only after the load, which reads this key as well and would fail on it.
        s.store->failingKey = "theme_bg_start";
        finish(s.notifier.setTheme("midnight_purple"));
        QCOMPARE(s.notifier.state().id(), QStringLiteral("midnight_purple"));
        QVERIFY(!s.store->values.contains("theme_accent_color"));
        QVERIFY(s.store->values.contains("theme_bg_end")); // not reached after the failure
    }

    void ambientLightingIsStoredOnlyWhenAsked()
    {
        Setup s;
        s.openAndLoad();
        const auto preview = AmbientLighting().copyWith({.preset = AmbientLightingPreset::custom, .intensity = 0.3});
        finish(s.notifier.updateAmbientLighting(preview, false));
        QCOMPARE(s.notifier.state().ambientLighting(), preview);
        QVERIFY(!s.store->values.contains("theme_ambient_lighting"));

        finish(s.notifier.updateAmbientLighting(preview, true));
        QCOMPARE(s.store->values.value("theme_ambient_lighting"), lightingJson(preview));

        // The next load of the library shows what was stored.
        s.notifier.rebuild();
        // The spy keeps counting from openAndLoad, so the second load brings it to 2.
        QTRY_COMPARE(s.loaded.count(), 2);
        QCOMPARE(s.notifier.state().ambientLighting(), preview);
    }

    void aChoiceMadeDuringTheLoadWins()
    {
        Setup s;
        const auto flat = AmbientLighting().copyWith({.preset = AmbientLightingPreset::flat});
        s.store->values = {{"current_theme_id", "warm_ivory"}, {"theme_accent_color", "0xFF112233"},
                           {"theme_ambient_lighting", lightingJson(flat)}};
        // Has to be raised before the path is set, or the first read would complete on its timer.
        s.store->holdReads = true;
        s.open();
        QTRY_COMPARE(s.store->calls.size(), 1); // the load waits on its first read

        // Writes are not held back by holdReads, so this save can proceed while the load is still
        // suspended.
        auto storing = s.notifier.setTheme("deep_blue");
        QCOMPARE(s.notifier.state().id(), QStringLiteral("deep_blue"));
        // Lowered before the release: the resumed load goes straight on to its next read, which
        // would otherwise wait for another release.
        s.store->holdReads = false;
        s.store->release();
        finish(std::move(storing));
        QTRY_COMPARE(s.loaded.count(), 1);
        // The preset stays; the library's stored lighting still comes through, as it would
        // have had the load finished first.
        QCOMPARE(s.notifier.state(), preset("deep_blue").copyWith({.ambientLighting = flat}));
    }

    void aLoadForALibraryNoLongerOpenIsDropped()
    {
        Setup s;
        s.store->values = {{"current_theme_id", "clean_light"}};
        s.store->holdReads = true;
        s.open(QStringLiteral("/libraries/a.quonta"));
        QTRY_COMPARE(s.store->calls.size(), 1);
        s.open(QString());
        s.store->holdReads = false;
        s.store->release();
        // The abandoned load still makes all six reads. Waiting for the last one gives the zero
        // count below its meaning, as the load has had its chance to report.
        QTRY_COMPARE(s.store->readsDone, 6);
        QCOMPARE(s.loaded.count(), 0);
        QCOMPARE(s.notifier.state(), ThemeNotifier::defaultTheme());
    }

    void storedColoursParse_data()
    {
        QTest::addColumn<QString>("text");
        // 64 bits wide, so that -1 can mark a failure and stay distinct from 0xFFFFFFFF, which is
        // a valid colour.
        QTest::addColumn<qint64>("argb"); // -1: not a colour
        QTest::newRow("decimal") << "4294967295" << qint64(0xFFFFFFFF);
        QTest::newRow("signed") << "+4278190080" << qint64(0xFF000000);
        QTest::newRow("negative") << "-1" << qint64(0xFFFFFFFF);
        QTest::newRow("hex") << "0x80ff0000" << qint64(0x80FF0000);
        // The text needs 33 bits; the low 32 are kept, so 0x1FF00FF00 becomes 0xFF00FF00.
        QTest::newRow("low bits only") << "0x1FF00FF00" << qint64(0xFF00FF00);
        QTest::newRow("name") << "red" << qint64(-1);
        QTest::newRow("css hex") << "#ff0000" << qint64(-1);
        QTest::newRow("fraction") << "1.5" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("bare prefix") << "0x" << qint64(-1);
    }

    void storedColoursParse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, argb);
        const auto parsed = parseStoredColor(text);
        // A text that should parse but does not turns into 0 below, which no row expects, so it
        // still fails the comparison.
        if (argb < 0)
            QVERIFY(!parsed);
        else
            QCOMPARE(qint64(parsed.value_or(0)), argb);
    }
};

// The notifier needs an event loop but no window system, so a core application is enough.
QTEST_GUILESS_MAIN(ThemeNotifierTest)
#include "theme_notifier_test.moc"
