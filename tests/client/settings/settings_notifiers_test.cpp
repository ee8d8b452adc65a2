// The settings notifiers against the real engine on a temporary library: what each stored text
// reads as, what each setter stores, and in which order it stores and publishes.
#include "recording_store.h"

#include "api/init.h"
#include "api/settings.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/app_settings/settings_repository.h"
#include "core/composition/app_scope_services.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "support/failures.h"
#include "core/grid/grid_scope.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using quonta_test::failureOf;

namespace {

// Writes through the engine's own API and not through m_store, so a seeded text adds no log line,
// does not raise the write count and cannot hit an injected failure. The notifiers are not told
// either, so a test that has already loaded one calls invalidate() before it expects the text to
// be read.
void put(const QString &key, const QString &text)
{
    quonta::waitFor(api::setSetting({.key = key, .value = text}));
}

// Asks the engine directly, past the caches of the notifiers and the failingReads of the recording
// store. A test can therefore compare what is stored with what is shown while the two differ;
// std::nullopt means the key is absent.
std::optional<QString> stored(const QString &key)
{
    return quonta::waitFor(api::getSetting(key));
}


} // namespace

// Qt Test runs initTestCase() once and init() and cleanup() around each test slot. The engine, the
// app data directory and the preferences last for the whole run, while the library, the recording
// store and the scope are new for each test.
class SettingsNotifiersTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    QTemporaryDir m_libraries;
    // Part of the library name, so a second library made within one test gets a file of its own:
    // S1.quonta, then S2.quonta, in the same directory.
    int m_libraryCount = 0;
    // Owns what m_settings points to. Code that replaces the scope has to fetch m_settings again,
    // as thumbnailRenderingMode() does.
    std::unique_ptr<AppScope> m_scope;
    // The app-wide preferences the window's scope is handed.
    std::shared_ptr<PreferencesStore> m_preferences;
    // Shared with the scope, so a test can switch failures on, hold writes back and read the log
    // while the notifiers are using the same object.
    std::shared_ptr<RecordingStore> m_store;
    SettingsScope *m_settings = nullptr;

    // The created library becomes the engine's current one without a separate load; put(),
    // stored() and the notifiers work on it from then on.
    void newLibrary()
    {
        ++m_libraryCount;
        quonta::waitFor(api::createLibrary({.name = QStringLiteral("S%1.quonta").arg(m_libraryCount), .parentDir = m_libraries.path()}));
    }

    // Publishes go into the store's log, between the writes around them.
    void recordPublishes(AsyncProviderBase *notifier)
    {
        // The lambda looks m_store up when the signal fires, not when it is connected, so the
        // store has to outlive the notifiers. The connection ends with the notifier.
        connect(notifier, &AsyncProviderBase::stateChanged, this, [this] { m_store->log << QStringLiteral("publish"); });
    }

private slots:
    // The engine is initialised before the first API call. The preferences file lies in the app
    // data directory, outside the libraries, which is what lets a preference outlive a settings
    // reset.
    void initTestCase()
    {
        m_preferences = std::make_shared<PreferencesStore>(m_appData.filePath(QStringLiteral("config/preferences.json")));
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
    }

    // A new library together with a new store means that stored keys, the log, the write count and
    // the injected failures of one test do not reach the next.
    void init()
    {
        newLibrary();
        m_store = std::make_shared<RecordingStore>();
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences, .settings = m_store});
        m_settings = &SettingsScope::of(*m_scope);
    }

    // The scope goes before the store, because its notifiers use the store and their publishes are
    // logged in it. Events still queued are delivered here and not in the middle of the next test.
    void cleanup()
    {
        m_scope.reset();
        m_store.reset();
        QCoreApplication::processEvents();
    }

    // A stored flag counts as true for the exact text "true"; "yes" and "TRUE" read as false. A
    // mode in another letter case or a delay that is no number falls back to the default and does
    // not fail the load.
    void centerPanelSettings()
    {
        auto *p = m_settings->centerPanelSettingsProvider();
        QVERIFY(quonta::waitFor(p->future()) == CenterPanelSettingsState{});

        // An empty expect means the text must leave the default in place; otherwise it changes the
        // one field that the row is about.
        struct Row {
            const char *key;
            const char *text;
            std::function<void(CenterPanelSettingsState &)> expect;
        };
        const std::vector<Row> rows = {
            {"grid.card_label_mode", "Title", {}}, // another letter case: the default
            {"grid.show_reaction_button", "yes", [](auto &s) { s.showReactionButton = false; }},
            {"grid.show_dimensions", "true", [](auto &s) { s.showDimensions = true; }},
            {"grid.show_file_size", "TRUE", [](auto &s) { s.showFileSize = false; }},
            {"grid.reaction_hover_delay_enabled", "false", [](auto &s) { s.showReactionHoverDelay = false; }},
            {"grid.reaction_hover_delay_ms", "soon", {}},
        };
        // The rows add up: all texts are stored first, then one load is compared with the whole
        // state, so a row that disturbs some other field is caught as well.
        CenterPanelSettingsState expected;
        for (const auto &row : rows) {
            put(QLatin1String(row.key), QLatin1String(row.text));
            if (row.expect)
                row.expect(expected);
        }
        // The state was loaded before the rows were stored behind the notifier's back; without
        // this the future would still give the old state.
        p->invalidate();
        QVERIFY(quonta::waitFor(p->future()) == expected);
        put(QStringLiteral("grid.card_label_mode"), QStringLiteral("none"));
        put(QStringLiteral("grid.reaction_hover_delay_ms"), QStringLiteral("120.5"));
        p->invalidate();
        QCOMPARE(quonta::waitFor(p->future()).cardLabelMode, CardLabelMode::none);
        QCOMPARE(p->peek().value().reactionHoverDebutDelayMs, 120.5);
        QCOMPARE(m_settings->cardLabelMode(), std::optional<CardLabelMode>(CardLabelMode::none));

        // Stored first, published second.
        recordPublishes(p);
        m_store->log.clear();
        quonta::waitFor(p->setCardLabelMode(CardLabelMode::title));
        quonta::waitFor(p->setReactionHoverDebutDelayMs(200));
        // boolSetter() turns a pointer to a state field into the setter for that field. The log
        // below shows that it found the matching key, grid.show_tag_pills.
        quonta::waitFor(p->boolSetter(&CenterPanelSettingsState::showTagPills)(true));
        // The store logs a write after it has finished, so "set" before "publish" proves the
        // order. Fractional settings are stored with a decimal part even when whole: 200 becomes
        // "200.0".
        QCOMPARE(m_store->log, QStringList({"set grid.card_label_mode=title", "publish", "set grid.reaction_hover_delay_ms=200.0",
                                            "publish", "set grid.show_tag_pills=true", "publish"}));
        QCOMPARE(p->peek().value().cardLabelMode, CardLabelMode::title);
        QVERIFY(p->peek().value().showTagPills);
    }

    // Numbers outside their range are pulled to the nearest end and not refused: a stored 75
    // related assets reads as 50, and a stored match of -3 percent reads as 0. The setters apply
    // the same limits before they store.
    void previewSettings()
    {
        auto *p = m_settings->previewSettingsProvider();
        const PreviewSettingsState defaults;
        QVERIFY(quonta::waitFor(p->future()) == defaults);

        struct Row {
            const char *key;
            const char *text;
            std::function<void(PreviewSettingsState &)> expect;
        };
        const std::vector<Row> rows = {
            {"preview.gpu_acceleration", "false", [](auto &s) { s.gpuAccelerationEnabled = false; }},
            {"preview.hover_preview_size", "0.25", [](auto &s) { s.hoverPreviewSize = 0.25; }},
            {"preview.hover_dismiss_delay", "", {}}, // no number: the default
            {"preview.hover_preview_sizing_mode", "ContentPanel", {}},
            {"preview.media_context_rail_max_related", "75", [](auto &s) { s.mediaContextRailMaxRelatedAssets = 50; }},
            {"preview.media_context_rail_min_match", "-3", [](auto &s) { s.mediaContextRailMinMatchPercent = 0; }},
            {"preview.media_context_rail_display_mode", "list",
             [](auto &s) { s.mediaContextRailDisplayMode = MediaContextRailDisplayMode::list; }},
        };
        PreviewSettingsState expected;
        for (const auto &row : rows) {
            put(QLatin1String(row.key), QLatin1String(row.text));
            if (row.expect)
                row.expect(expected);
        }
        p->invalidate();
        QVERIFY(quonta::waitFor(p->future()) == expected);
        put(QStringLiteral("preview.media_context_rail_max_related"), QStringLiteral("many"));
        p->invalidate();
        // Text that is no number gives the default, 10, and not an end of the range from 5 to 50.
        QCOMPARE(quonta::waitFor(p->future()).mediaContextRailMaxRelatedAssets, 10);

        recordPublishes(p);
        m_store->log.clear();
        quonta::waitFor(p->setGlobalVolume(35));
        quonta::waitFor(p->setMediaContextRailMinMatchPercent(150));
        quonta::waitFor(p->setMediaContextRailMaxRelatedAssets(1));
        quonta::waitFor(p->setHoverPreviewSizingMode(HoverPreviewSizingMode::contentPanel));
        // The limited value is what reaches the store: 150 percent is written as 100 and 1 related
        // asset as 5. What is shown and what a later load reads therefore agree. These two are
        // whole numbers and are stored without a decimal part, unlike the volume.
        QCOMPARE(m_store->log, QStringList({"set preview.global_volume=35.0", "publish", "set preview.media_context_rail_min_match=100",
                                            "publish", "set preview.media_context_rail_max_related=5", "publish",
                                            "set preview.hover_preview_sizing_mode=contentPanel", "publish"}));
        const auto now = p->peek().value();
        QCOMPARE(now.globalVolume, 35.0);
        QCOMPARE(now.mediaContextRailMinMatchPercent, 100);
        QCOMPARE(now.mediaContextRailMaxRelatedAssets, 5);

        // A failed write changes nothing that is shown.
        m_store->failingWrites = {m_store->writes + 1};
        // The store numbers writes from 1 as they start, so writes + 1 names the next one. The
        // four setters above made four writes, hence number 5 fails. It is refused before it
        // reaches the engine, which keeps 35.0.
        QCOMPARE(failureOf([&] { quonta::waitFor(p->setGlobalVolume(80)); }), QStringLiteral("Failed to set setting: the disk is full"));
        QCOMPARE(p->peek().value().globalVolume, 35.0);
    }

    void detailsPanelSettings()
    {
        auto *p = m_settings->detailsPanelSettingsProvider();
        QCOMPARE(quonta::waitFor(p->future()).sectionOrder, DetailsPanelSettingsState::defaultSectionOrder());
        QVERIFY(p->peek().value() == DetailsPanelSettingsState{});

        put(QStringLiteral("details.section_order"), QString());
        put(QStringLiteral("details.show_prompt"), QStringLiteral("true"));
        put(QStringLiteral("details.show_links"), QStringLiteral("no"));
        p->invalidate();
        DetailsPanelSettingsState expected;
        // An empty stored order is not the same as an absent one: it reads as a list with one
        // empty entry, as splitting an empty text at commas gives, and not as the default order.
        expected.sectionOrder = QStringList{QString()};
        expected.showPrompt = true;
        expected.showLinks = false;
        QVERIFY(quonta::waitFor(p->future()) == expected);

        recordPublishes(p);
        m_store->log.clear();
        // The order is stored as one text joined with commas, in the sequence given.
        quonta::waitFor(p->setSectionOrder({QStringLiteral("exif"), QStringLiteral("tags")}));
        QCOMPARE(m_store->log, QStringList({"set details.section_order=exif,tags", "publish"}));

        // A failed load publishes no defaults; a setter then still stores, fails, and the next
        // load shows the stored value.
        m_store->failingReads = {QStringLiteral("details.show_tags")};
        p->invalidate();
        QVERIFY(failureOf([&] { quonta::waitFor(p->future()); }).startsWith(QLatin1String("Failed to get setting: ")));
        // One unreadable key is enough to put the whole state into error, although the other keys
        // could still be read.
        QVERIFY(p->peek().hasError());
        // The write is done before the setter needs the current state to publish a changed copy.
        // With the state in error that second step fails, and the error names the provider. The
        // library panel's setters behave the other way round and wait for the load first.
        QVERIFY(failureOf([&] { quonta::waitFor(p->setShowRating(false)); }).contains(QLatin1String("detailsPanelSettingsProvider")));
        QCOMPARE(stored(QStringLiteral("details.show_rating")), std::optional<QString>(QStringLiteral("false")));
        m_store->failingReads.clear();
        p->invalidate();
        QCOMPARE(quonta::waitFor(p->future()).showRating, false);
    }

    // These settings are read one key at a time and cached as text. The table covers how each text
    // is read; the part after it covers when the store is asked and when the cache changes.
    void generalSettingsCache()
    {
        auto *s = m_settings->settingsProvider();
        // QVariant lets one table hold results of different types; an invalid QVariant stands for
        // a getter that returned std::nullopt. A row without text deletes its key, which differs
        // from storing an empty text.
        struct Row {
            const char *key;
            std::optional<QString> text;
            std::function<QVariant()> read;
            QVariant expected;
        };
        auto locale = [&]() -> QVariant {
            const auto l = quonta::waitFor(s->getAppLocale());
            return l ? QVariant(QLocale::languageToCode(l->language())) : QVariant();
        };
        // Printed in hexadecimal without leading zeros, so a colour whose alpha is 0 shows six
        // digits and an opaque one shows eight.
        auto color = [&]() -> QVariant {
            const auto c = quonta::waitFor(s->getLibraryIconColor());
            return c ? QVariant(QString::number(quint32(c->rgba()), 16)) : QVariant();
        };
        auto mode = [&]() -> QVariant {
            const auto m = quonta::waitFor(s->getDefaultImportMode());
            return m ? QVariant(int(*m)) : QVariant();
        };
        auto createFolder = [&]() -> QVariant {
            const auto b = quonta::waitFor(s->getDefaultCreateFolder());
            return b ? QVariant(*b) : QVariant();
        };
        auto depth = [&]() -> QVariant { return int(quonta::waitFor(s->getDuplicateDetectionDepth())); };
        auto threshold = [&]() -> QVariant { return quonta::waitFor(s->getDuplicateConfidenceThreshold()); };
        // Colours are stored as the decimal form of a 32-bit ARGB value: 16711680 is 0x00FF0000
        // and 4294901760 is 0xFFFF0000, while "#FF0000" is no number and gives no colour. Import
        // mode and detection depth ignore letter case, but the folder flag does not, so "True" is
        // false. The threshold is kept within 0 to 100, and text that is no number gives 75.
        const std::vector<Row> rows = {
            {"app.locale", std::nullopt, locale, QVariant()},
            {"app.locale", QString(), locale, QVariant()}, // empty: the system language
            {"app.locale", QStringLiteral("fr"), locale, QStringLiteral("fr")},
            {"library.icon.color", QStringLiteral("#FF0000"), color, QVariant()},
            {"library.icon.color", QStringLiteral("16711680"), color, QStringLiteral("ff0000")}, // top byte 0: transparent
            {"library.icon.color", QStringLiteral("4294901760"), color, QStringLiteral("ffff0000")},
            {"default_import_mode", std::nullopt, mode, QVariant()},
            {"default_import_mode", QStringLiteral("MANAGED"), mode, int(ImportMode::managed)},
            {"default_import_mode", QStringLiteral("copy"), mode, QVariant()},
            {"default_create_folder", QStringLiteral("True"), createFolder, false},
            {"default_create_folder", QStringLiteral("true"), createFolder, true},
            {"import.duplicate_detection.depth", QStringLiteral("DEEP"), depth, int(DuplicateDetectionDepthPreference::deep)},
            {"import.duplicate_detection.depth", QStringLiteral("thorough"), depth, int(DuplicateDetectionDepthPreference::fast)},
            {"import.duplicate_detection.confidence_threshold", QStringLiteral("150"), threshold, 100},
            {"import.duplicate_detection.confidence_threshold", QStringLiteral("-5"), threshold, 0},
            {"import.duplicate_detection.confidence_threshold", QStringLiteral("high"), threshold, 75},
        };
        for (const auto &row : rows) {
            const QString key = QLatin1String(row.key);
            if (row.text)
                put(key, *row.text);
            else
                quonta::waitFor(api::deleteSetting(key));
            // Neighbouring rows share a key, so without this a row would get the cached text of
            // the row before it.
            s->invalidate();
            QCOMPARE(row.read(), row.expected);
        }

        // Cached: the store is not asked again, until the cache is emptied.
        put(QStringLiteral("import.duplicate_detection.confidence_threshold"), QStringLiteral("10"));
        // The last row of the table left "high" in the cache, which reads as 75; the 10 now in the
        // store is not seen yet.
        QCOMPARE(quonta::waitFor(s->getDuplicateConfidenceThreshold()), 75);
        s->invalidate();
        QCOMPARE(quonta::waitFor(s->getDuplicateConfidenceThreshold()), 10);
        // An absent key is asked for every time.
        quonta::waitFor(api::deleteSetting(QStringLiteral("library.icon")));
        QCOMPARE(quonta::waitFor(s->getLibraryIcon()), std::nullopt);
        put(QStringLiteral("library.icon"), QStringLiteral("star"));
        QCOMPARE(quonta::waitFor(s->getLibraryIcon()), std::optional<QString>(QStringLiteral("star")));

        // Setters store, then cache.
        quonta::waitFor(s->setDuplicateConfidenceThreshold(120));
        // 120 is cut to 100 before it is stored, and the cached getter gives the same 100 without
        // waiting for the store.
        QCOMPARE(stored(QStringLiteral("import.duplicate_detection.confidence_threshold")), std::optional<QString>("100"));
        QCOMPARE(s->getCachedDuplicateConfidenceThreshold(), 100);
        // No icon means the key is deleted, not stored as an empty text. QColor(255, 0, 0) is
        // opaque, so its alpha of 255 makes the stored number 0xFFFF0000, or 4294901760.
        quonta::waitFor(s->setLibraryIcon(std::nullopt, QColor(255, 0, 0)));
        QCOMPARE(stored(QStringLiteral("library.icon")), std::nullopt);
        QCOMPARE(stored(QStringLiteral("library.icon.color")), std::optional<QString>("4294901760"));
        QCOMPARE(s->state().getSetting(QStringLiteral("library.icon")), std::nullopt);
        // Just the language code is stored: Canadian French comes back as plain "fr".
        quonta::waitFor(s->setAppLocale(QLocale(QLocale::French, QLocale::Canada)));
        QCOMPARE(stored(QStringLiteral("app.locale")), std::optional<QString>("fr"));
        // Brings "true", left in the store by the table, back into the cache that was emptied
        // above. The failed write below then has a cached value that it must leave alone.
        QCOMPARE(quonta::waitFor(s->getDefaultCreateFolder()), std::optional<bool>(true));
        m_store->failingWrites = {m_store->writes + 1};
        QVERIFY(failureOf([&] { quonta::waitFor(s->setDefaultCreateFolder(false)); }) != QLatin1String("<no error>"));
        QCOMPARE(s->state().getSetting(QStringLiteral("default_create_folder")), std::optional<QString>("true"));
    }

    void libraryPanelSettings()
    {
        auto *p = m_settings->libraryPanelSettingsProvider();
        // A setter while the first load runs waits for it, then stores.
        recordPublishes(p);
        m_store->log.clear();
        // The task is deliberately not awaited here. It runs up to its first wait and has by then
        // started the load, so the state is loading when the call returns.
        auto early = p->setLibraryPanelWidth(250);
        QVERIFY(p->state().isLoading());
        quonta::waitFor(std::move(early));
        // loading, the loaded value, then the stored width
        QCOMPARE(m_store->log, QStringList({"publish", "publish", "set library.panel_width=250.0", "publish"}));
        LibraryPanelSettingsState expected;
        expected.libraryPanelWidth = 250;
        QVERIFY(p->peek().value() == expected);

        put(QStringLiteral("library.show_images_filter"), QStringLiteral("TRUE"));
        put(QStringLiteral("library.max_folder_depth"), QStringLiteral("deep"));
        put(QStringLiteral("library.details_panel_width"), QStringLiteral("wide"));
        put(QStringLiteral("library.hide_locked_folders"), QStringLiteral("true"));
        p->invalidate();
        expected.showImagesFilter = false;
        expected.hideLockedFolders = true;
        // The two texts that are no numbers leave their fields at the default, "TRUE" turns the
        // filter off, and the width of 250 stored by the early setter is read back.
        QVERIFY(quonta::waitFor(p->future()) == expected);
        put(QStringLiteral("library.max_folder_depth"), QStringLiteral("-2"));
        p->invalidate();
        // A negative depth is kept as it is; unlike the percentages it has no lower limit at 0.
        QCOMPARE(quonta::waitFor(p->future()).maxFolderTreeDepth, -2);

        // After a failed load a setter stores nothing.
        m_store->failingReads = {QStringLiteral("library.icon_size")};
        p->invalidate();
        const int writes = m_store->writes;
        // The setter waits for the load before it writes, so the load's own error reaches the
        // caller and the write count stays the same.
        QVERIFY(failureOf([&] { quonta::waitFor(p->setHideLockedFolders(false)); }).startsWith(QLatin1String("Failed to get setting")));
        QCOMPARE(m_store->writes, writes);

        auto *fade = m_settings->detailsPanelScrollOpacityProvider();
        // Opacity is the offset divided by 100, kept within 0 to 1, and very small changes are
        // skipped. Offset 1 would move it from 0 to 0.01 and is ignored; 1.5 gives 0.015; 2
        // differs from that by 0.005 and is ignored again. The order of the pairs matters, since
        // each is measured against the current state.
        const std::vector<std::pair<double, double>> scrolls = {{1, 0.0}, {1.5, 0.015}, {2, 0.015}, {40, 0.4}, {250, 1.0}, {-10, 0.0}};
        for (const auto &[offset, opacity] : scrolls) {
            fade->followScrollOffset(offset);
            QCOMPARE(fade->state(), opacity);
        }
    }

    // This notifier shows a complete state from the start and loads in the background, so it has
    // loaded() to wait for. The texts are stored before it is first asked for, and those its first
    // load cannot use, such as "Solid" and "loud", leave the defaults.
    void tagSettings()
    {
        put(QStringLiteral("tag_visual_mode"), QStringLiteral("Solid"));
        put(QStringLiteral("tag_hover_card_enabled"), QStringLiteral("no"));
        put(QStringLiteral("tag_hover_card_delay"), QStringLiteral("1200"));
        put(QStringLiteral("tag_hover_card_volume"), QStringLiteral("loud"));
        put(QStringLiteral("tag_display_style"), QStringLiteral("chips"));
        put(QStringLiteral("library.show_tag_count"), QStringLiteral("0"));
        put(QStringLiteral("tag_hover_card_play_video"), QStringLiteral("false"));

        auto *t = m_settings->tagSettingsProvider();
        QVERIFY(t->state() == TagSettingsState{}); // the defaults at once
        quonta::waitFor(t->loaded());
        TagSettingsState expected;
        expected.displayStyle = TagDisplayStyle::chips;
        expected.showSidebarCounts = false;
        expected.hoverCardDelayMs = 1200;
        expected.hoverCardPlayVideo = false;
        QVERIFY(t->state() == expected);

        // Published first, stored second.
        m_store->holdWrites = true;
        // The held write has started but has not reached the engine. That opens a gap in which the
        // new 0.8 can be seen in the state while the store still has "loud".
        auto pending = t->setHoverCardVolume(0.8);
        QCOMPARE(t->state().hoverCardVolume, 0.8);
        QCOMPARE(stored(QStringLiteral("tag_hover_card_volume")), std::optional<QString>("loud"));
        m_store->release();
        quonta::waitFor(std::move(pending));
        QCOMPARE(stored(QStringLiteral("tag_hover_card_volume")), std::optional<QString>("0.8"));

        // A choice made while the load runs is newer than what the load reads.
        m_store->holdWrites = true;
        t->invalidate();
        auto choice = t->setDisplayStyle(TagDisplayStyle::groupedList);
        // The write of the choice is still held, so this load reads the older "chips". The state
        // must show groupedList all the same.
        quonta::waitFor(t->loaded());
        QCOMPARE(t->state().displayStyle, TagDisplayStyle::groupedList);
        QCOMPARE(t->state().hoverCardVolume, 0.8); // the other fields are the stored ones
        m_store->release();
        quonta::waitFor(std::move(choice));
        QCOMPARE(stored(QStringLiteral("tag_display_style")), std::optional<QString>("groupedList"));

        // A refused write is caught and logged: the field shows the stored value again, the
        // others keep theirs.
        QStringList failedKeys;
        connect(t, &TagSettingsNotifier::writeFailed, this, [&](const QString &k) { failedKeys << k; });
        m_store->failingWrites = {m_store->writes + 1};
        // failureOf() gives "<no error>" when nothing was thrown. The caller is not told of the
        // refusal; writeFailed, which carries the key, is how it becomes known.
        QCOMPARE(failureOf([&] { quonta::waitFor(t->setHoverCardDelay(300)); }), QStringLiteral("<no error>"));
        QCOMPARE(t->state().hoverCardDelayMs, 1200.0);
        QCOMPARE(t->state().hoverCardVolume, 0.8);
        QCOMPARE(failedKeys, QStringList{QStringLiteral("tag_hover_card_delay")});
        QCOMPARE(stored(QStringLiteral("tag_hover_card_delay")), std::optional<QString>("1200"));
    }

    // Reading the stored JSON has two levels of tolerance. An unknown type name resets that one
    // field, but a value of the wrong kind, at the top or nested, discards the whole text. The
    // rows that put density 2 beside a bad value show this: the density is lost too.
    void gallery3DStorage()
    {
        const Gallery3DSettings defaults;
        struct Row {
            const char *name;
            std::optional<QString> text;
            Gallery3DSettings expected;
        };
        Gallery3DSettings dense;
        dense.density = 2.0;
        Gallery3DSettings video;
        video.background.type = Gallery3DBackgroundType::video;
        video.background.source = QStringLiteral("/clips/sea.mp4");
        video.spiral.tightness = 3;
        Gallery3DSettings unknownBackground;
        unknownBackground.background.colorHex = QStringLiteral("#FF112233");
        const std::vector<Row> rows = {
            {"absent", std::nullopt, defaults},
            {"empty", QString(), defaults},
            {"integer density", QStringLiteral("{\"density\":2}"), dense},
            {"spread as text", QStringLiteral("{\"density\":2,\"spread\":\"wide\"}"), defaults},
            {"unknown type", QStringLiteral("{\"type\":\"helix\",\"density\":2}"), dense},
            {"nested values", QStringLiteral("{\"spiral\":{\"tightness\":3},\"background\":{\"type\":\"video\",\"source\":\"/clips/sea.mp4\"}}"),
             video},
            {"unknown background type", QStringLiteral("{\"background\":{\"type\":\"gif\",\"colorHex\":\"#FF112233\"}}"), unknownBackground},
            {"nested wrong kind", QStringLiteral("{\"density\":2,\"background\":{\"source\":7}}"), defaults},
            {"spiral not an object", QStringLiteral("{\"density\":2,\"spiral\":[1]}"), defaults},
            {"not an object", QStringLiteral("[1,2]"), defaults},
            {"malformed", QStringLiteral("{\"density\":"), defaults},
        };
        for (const auto &row : rows)
            QVERIFY2(Gallery3DSettings::fromStorage(row.text) == row.expected, row.name);

        // Pins the exact text: the sequence of the keys, the nesting, and whole numbers written
        // with a decimal part. A change to any of these changes what libraries store.
        QCOMPARE(defaults.toStorage(),
                 QStringLiteral("{\"type\":\"spiral\",\"focalPointX\":0.0,\"focalPointY\":0.0,\"spread\":1.0,\"depthSpacing\":180.0,"
                                "\"perspectiveStrength\":950.0,\"scaleFalloff\":1.55,\"parallaxStrength\":0.32,\"tiltStrength\":1.0,"
                                "\"blurStrength\":1.0,\"focusRange\":400.0,\"fadeDistance\":2500.0,\"density\":1.0,"
                                "\"spiral\":{\"tightness\":1.0,\"rotationDrift\":0.55},"
                                "\"background\":{\"type\":\"color\",\"colorHex\":\"\",\"source\":\"\",\"overlayOpacity\":0.55}}"));
        // Backslashes and quotes need escaping in JSON; the round trip fails if either is written
        // raw.
        video.background.source = QStringLiteral("C:\\clips\\\"sea\".mp4");
        QVERIFY(Gallery3DSettings::fromStorage(video.toStorage()) == video);

        // Surrounding spaces and a missing # are accepted. Six digits get an alpha of FF and eight
        // digits bring their own; other lengths and characters that are no hex digits give 0,
        // fully transparent. The row with the plus sign has the right length, but a number parser
        // that allows a sign would let it through.
        const std::vector<std::pair<QString, QRgb>> colours = {
            {QStringLiteral("  #ff0000 "), 0xFFFF0000}, {QStringLiteral("80FF0000"), 0x80FF0000}, {QStringLiteral("#F00"), 0},
            {QStringLiteral("#GG0000"), 0}, {QStringLiteral("#+f0000"), 0}, {QString(), 0}};
        for (const auto &[text, argb] : colours)
            QCOMPARE(gallery3DColorFromHex(text).rgba(), argb);
        QCOMPARE(gallery3DHexFromColor(QColor(255, 0, 0)), QStringLiteral("#FFFF0000"));
    }

    // save() returns at once and the writing goes on behind it, so idle() has to be awaited before
    // the store is checked. Failures arrive through the signal, because save() has no caller
    // waiting for a result.
    void gallery3DWritesCoalesceAndSurviveAFailure()
    {
        const QString key = QLatin1String(Gallery3DSettingsController::kStorageKey);
        auto *c = m_settings->gallery3DSettingsControllerProvider();
        QVERIFY(quonta::waitFor(c->future()) == Gallery3DSettings{});
        QStringList failures;
        connect(c, &Gallery3DSettingsController::writeFailed, this, [&](const QString &m) { failures << m; });

        auto withDensity = [](double d) {
            Gallery3DSettings s;
            s.density = d;
            return s;
        };
        // A burst: every value is shown at once, the newest is the one stored.
        for (int i = 1; i <= 10; ++i) {
            c->save(withDensity(i));
            QCOMPARE(c->peek().value().density, double(i));
        }
        quonta::waitFor(c->idle());
        QCOMPARE(stored(key), std::optional<QString>(withDensity(10).toStorage()));
        // Publishes are not recorded in this test, so the log holds finished writes only; fewer
        // than ten lines for ten saves proves that some were merged.
        QVERIFY(m_store->log.size() < 10);

        // The write in the middle of the next burst fails: it is reported, and the writes after
        // it still reach the store.
        m_store->failingWrites = {m_store->writes + 2};
        // The failing number counts writes that reach the recording store, not calls of save().
        // However the burst is merged, the refusal must be reported once and 13, the newest value,
        // must be stored by the time the controller is idle.
        c->save(withDensity(11));
        c->save(withDensity(12));
        c->save(withDensity(13));
        quonta::waitFor(c->idle());
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures[0].contains(QLatin1String("the disk is full")));
        QCOMPARE(stored(key), std::optional<QString>(withDensity(13).toStorage()));
        // The function gets the current settings and returns the changed ones. The failure count
        // checked afterwards shows that the earlier refusal is not reported again.
        c->updateSettings([](Gallery3DSettings s) {
            s.spread = 4;
            return s;
        });
        quonta::waitFor(c->idle());
        QCOMPARE(Gallery3DSettings::fromStorage(stored(key)).spread, 4.0);
        QCOMPARE(failures.size(), 1);
    }

    // An empty list of columns means that no scope is switched off, both before the load and with
    // nothing stored. With some switched off, the list names those still on.
    void searchScopes()
    {
        auto *s = m_settings->searchScopesProvider();
        QCOMPARE(s->enabledColumns(), QStringList());
        quonta::waitFor(s->loadScopes());
        QCOMPARE(s->enabledColumns(), QStringList());

        quonta::waitFor(s->setScope(QStringLiteral("url"), false));
        QStringList others;
        for (const auto &meta : SearchScopeMeta::all())
            if (meta.column != QLatin1String("url"))
                others << meta.column;
        QCOMPARE(s->enabledColumns(), others);
        QCOMPARE(stored(QStringLiteral("search_scope_url")), std::optional<QString>("false"));

        quonta::waitFor(s->setAll(false));
        // The empty list already stands for an unrestricted search, so having everything switched
        // off needs a marker of its own, the single entry "none".
        QCOMPARE(s->enabledColumns(), QStringList{QStringLiteral("none")});
        quonta::waitFor(s->setScope(QStringLiteral("tags"), true));
        QCOMPARE(s->enabledColumns(), QStringList{QStringLiteral("tags")});

        const int writes = m_store->writes;
        // An unknown column is rejected before a write starts, which the unchanged write count
        // confirms.
        QCOMPARE(failureOf([&] { quonta::waitFor(s->setScope(QStringLiteral("colour"), true)); }), QStringLiteral("Bad state: No element"));
        QCOMPARE(m_store->writes, writes);

        put(QStringLiteral("search_scope_title"), QStringLiteral("FALSE"));
        s->invalidate();
        quonta::waitFor(s->loadScopes());
        // "FALSE" is not "false": the title is searched again
        QCOMPARE(s->enabledColumns(), QStringList({QStringLiteral("title"), QStringLiteral("tags")}));

        // One failed write among the nineteen fails the call and publishes nothing.
        m_store->failingWrites = {m_store->writes + 5};
        QVERIFY(failureOf([&] { quonta::waitFor(s->setAll(true)); }).contains(QLatin1String("the disk is full")));
        // Title and tags, the two columns enabled before the call, are still the ones shown.
        QCOMPARE(s->enabledColumns().size(), 2);
    }

    // Each change of mode hands new limits to the image cache. The test passes its own function
    // for that and collects the limits in the order they are applied.
    void thumbnailRenderingMode()
    {
        QList<ThumbnailImageCachePolicy::Limits> applied;
        AppScope::Services services;
        services.settings.limitImageCache = [&](ThumbnailImageCachePolicy::Limits l) { applied << l; };
        // Services are handed over when a scope is constructed, so the one from init() is
        // replaced. It keeps the same recording store, but m_settings has to be fetched from the
        // new scope.
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences, .settings = m_store}, std::move(services));
        m_settings = &SettingsScope::of(*m_scope);
        put(QLatin1String(ThumbnailRenderingModeNotifier::kStorageKey), QStringLiteral("Performance"));
        auto *m = m_settings->thumbnailRenderingModeProvider();
        quonta::waitFor(m->restored());
        QCOMPARE(m->state(), ThumbnailRenderingMode::quality);

        put(QLatin1String(ThumbnailRenderingModeNotifier::kStorageKey), QStringLiteral("performance"));
        m->invalidate();
        quonta::waitFor(m->restored());
        QCOMPARE(m->state(), ThumbnailRenderingMode::performance);
        // Shifting by 20 multiplies by 1,048,576, so the first numbers are 100,663,296 and
        // 67,108,864. The first entry belongs to quality, applied although "Performance" was not
        // recognised, and the second to performance.
        QCOMPARE(applied, (QList<ThumbnailImageCachePolicy::Limits>{{96LL << 20, 420}, {64LL << 20, 320}}));

        // Shown at once, stored after; a choice made while the stored mode is read wins.
        m_store->holdWrites = true;
        m->invalidate();
        auto pending = m->setMode(ThumbnailRenderingMode::quality);
        QCOMPARE(m->state(), ThumbnailRenderingMode::quality);
        quonta::waitFor(m->restored());
        QCOMPARE(m->state(), ThumbnailRenderingMode::quality);
        m_store->release();
        quonta::waitFor(std::move(pending));
        QCOMPARE(stored(QLatin1String(ThumbnailRenderingModeNotifier::kStorageKey)), std::optional<QString>("quality"));
        // Quality, performance, then quality from setMode(). Reading the mode again while that
        // choice was pending added no fourth entry.
        QCOMPARE(applied.size(), 3); // an unchanged mode applies nothing again
    }

    // Clearing comes first and rebuilding follows only if it worked, so a failed reset leaves the
    // shown values matching the stored ones. App-wide preferences are kept in another store and
    // must come through a reset unchanged.
    void settingsReset()
    {
        const GlobalSettingsRepository &preferences = AppSettingsScope::of(*m_scope).globalSettingsRepositoryProvider();
        quonta::waitFor(preferences.setDesktopClosePolicy(DesktopClosePolicy::quitWhenFinalWindowCloses));
        auto *panel = m_settings->libraryPanelSettingsProvider();
        auto *scopes = m_settings->searchScopesProvider();
        quonta::waitFor(panel->future());
        quonta::waitFor(panel->setMaxFolderTreeDepth(7));
        quonta::waitFor(scopes->setScope(QStringLiteral("title"), false));
        bool themeRebuilt = false;
        // The signal stands in for whatever has to be rebuilt after a reset; it must stay silent
        // while clearing fails.
        connect(m_settings, &SettingsScope::settingsReset, this, [&] { themeRebuilt = true; });

        // Clearing fails: nothing is rebuilt.
        m_store->failClear = true;
        auto *reset = m_settings->settingsResetServiceProvider();
        QVERIFY(failureOf([&] { quonta::waitFor(reset->resetAllSettings()); }).startsWith(QLatin1String("Failed to clear all settings")));
        QCOMPARE(panel->peek().value().maxFolderTreeDepth, 7);
        QVERIFY(!themeRebuilt);

        m_store->failClear = false;
        auto *mode = m_settings->thumbnailRenderingModeProvider();
        // Gives the reset a stored mode that differs from the default; otherwise finding quality
        // afterwards would prove nothing.
        quonta::waitFor(mode->setMode(ThumbnailRenderingMode::performance));
        quonta::waitFor(reset->resetAllSettings());
        // The mode is read again in the background after the reset, so its state can be relied on
        // once restored() has finished.
        quonta::waitFor(mode->restored());
        QCOMPARE(mode->state(), ThumbnailRenderingMode::quality);
        QVERIFY(quonta::waitFor(panel->future()) == LibraryPanelSettingsState{});
        QCOMPARE(scopes->enabledColumns(), QStringList());
        QVERIFY(themeRebuilt);
        QVERIFY(quonta::waitFor(preferences.getDesktopClosePolicy()) == DesktopClosePolicy::quitWhenFinalWindowCloses);
    }

    // The notifiers fetched before the switch stay valid: resetForLibrarySwitch() makes the same
    // objects read the new library, and the test goes on using the old pointers.
    void librarySwitchRebuildsScopesAndGallerySettings()
    {
        const QString galleryKey = QLatin1String(Gallery3DSettingsController::kStorageKey);
        auto *scopes = m_settings->searchScopesProvider();
        auto *gallery = m_settings->gallery3DSettingsControllerProvider();
        auto *mode = m_settings->thumbnailRenderingModeProvider();
        quonta::waitFor(scopes->setScope(QStringLiteral("title"), false));
        quonta::waitFor(gallery->future());
        Gallery3DSettings dense;
        dense.density = 5;
        gallery->save(dense);
        quonta::waitFor(gallery->idle());
        quonta::waitFor(mode->setMode(ThumbnailRenderingMode::performance));
        // Has to be asked for before the next library is created, since that one then becomes the
        // current library.
        const QString firstLibrary = quonta::waitFor(api::getCurrentLibrary());

        newLibrary();
        // Creating the library moves the engine on but leaves the notifiers with the old values;
        // this call makes them start again from the new, still empty library.
        m_scope->resetForLibrarySwitch();
        QCOMPARE(scopes->enabledColumns(), QStringList());
        QVERIFY(quonta::waitFor(gallery->future()) == Gallery3DSettings{});
        quonta::waitFor(mode->restored());
        QCOMPARE(mode->state(), ThumbnailRenderingMode::quality);

        // A later save lands in the new library only.
        Gallery3DSettings sparse;
        sparse.density = 0.5;
        gallery->save(sparse);
        quonta::waitFor(gallery->idle());
        QCOMPARE(Gallery3DSettings::fromStorage(stored(galleryKey)).density, 0.5);
        // Goes back without resetting the scope, which is enough because stored() asks the engine
        // directly. Density 5 here and 0.5 in the other library show that the two were kept apart.
        quonta::waitFor(api::loadLibrary(firstLibrary));
        QCOMPARE(Gallery3DSettings::fromStorage(stored(galleryKey)).density, 5.0);
    }
};

// Provides a QCoreApplication, whose event loop the awaited tasks need, and no GUI, so the tests
// run without a display.
QTEST_GUILESS_MAIN(SettingsNotifiersTest)
#include "settings_notifiers_test.moc"
