// The settings window over the real engine on a temporary library, in a real offscreen window:
// it opens at a category, its sidebar searches, every page's controls write their keys and show
// them again on reopening, a refused write shows the stored value, Reset Settings keeps the
// library's security, the tag count key is shared by two pages, and the Backup and Security
// pages run their flows (snapshots, restore behind its confirmation, the master password set,
// changed and turned off behind the unlock prompt and a confirmation).
#include "api/backup.h"
#include "api/settings.h"
#include "core/providers/app_scope.h"
#include "core/utils/user_errors.h"
#include "bridge/engine_errors.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/settings/settings_scope.h"
#include "features/center_filter/color_picker_controller.h"
#include "features/settings/ui/pages/backup_page_state.h"
#include "features/settings/ui/pages/page_states.h"
#include "features/settings/ui/pages/security_page_state.h"
#include "features/settings/ui/settings_window.h"
#include "localization/localization.h"
#include "support/host_window.h"
#include "support/screenshots.h"
#include "support/temporary_libraries.h"
#include "theme/theme.h"
#include "theme/theme_notifier.h"
#include "theme/theme_scope.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

// Drives the settings window through its page states and QML items, and checks the outcome against
// what the engine has stored. One engine, temporary library and AppScope serve the whole run,
// while init gives each test a new host window, dialogs and SettingsContext. Settings therefore
// outlive the test that wrote them, and several tests restore a value or clear what an earlier one
// left. Page writes pass through RefusingStore; checks read the engine directly, after waiting for
// the write to end. The imports link in the QML modules' static plugins.
Q_IMPORT_QML_PLUGIN(Quonta_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SettingsPagesPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_HelpCenterPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LibraryMergePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconPickerPlugin)

namespace {

// Milliseconds, as an upper bound: the waits return as soon as their condition holds, so a large
// value costs time only when a test fails.
constexpr int kWait = 20000;

// The smallest window the settings can open in. The overlay item fills it and lies above its other
// content through its z; the lookups below search under the host's overlay.
constexpr auto kHost = R"(
import QtQuick
import QtQuick.Window
import Quonta.Core
Window {
    width: 1200; height: 820; visible: true; color: '#202226'
    property AppScope scope: null
    property alias overlay: overlay
    Item { id: overlay; anchors.fill: parent; z: 100 }
})";

// The engine's settings, with writes that can be refused.
class RefusingStore : public SettingsStore {
public:
    // Affects setSetting alone. Reads, deletes and clearing still reach the engine, so a page can
    // read back the stored value after a refused write.
    bool refuse = false;
    QCoro::Task<std::optional<QString>> getSetting(QString key) override { return inner->getSetting(std::move(key)); }
    QCoro::Task<void> setSetting(QString key, QString value) override
    {
        if (refuse)
            return refused();
        return inner->setSetting(std::move(key), std::move(value));
    }
    QCoro::Task<void> deleteSetting(QString key) override { return inner->deleteSetting(std::move(key)); }
    QCoro::Task<void> clearAllSettings() override { return inner->clearAllSettings(); }

private:
    static QCoro::Task<void> refused()
    {
        throw std::runtime_error("Failed to set setting: the disk is full");
        // Never reached, but it makes this function a coroutine. The exception is then kept in the
        // returned task and rises where the caller awaits it, as with a real engine failure;
        // without this line it would be thrown out of the call itself.
        co_return;
    }
    std::shared_ptr<SettingsStore> inner = librarySettingsStore();
};

// Asks the engine directly, past the store and the providers, so a value that is merely cached in
// the client cannot satisfy a check. An empty result means that the key is not stored.
std::optional<QString> stored(const QString &key)
{
    return quonta::waitFor(api::getSetting(key));
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    quonta_test::HostWindow m_host;
    // Shared with the AppScope, so that flipping refuse here changes what the pages meet.
    std::shared_ptr<RefusingStore> m_store = std::make_shared<RefusingStore>();
    std::unique_ptr<AppScope> m_scope;
    // Points into m_scope and the host's dialogs without owning them. It is declared after both so
    // that it is destroyed before them.
    std::unique_ptr<SettingsContext> m_context;
    // What the test's dialog answers: by type name; none: the dialog is shown.
    QHash<QString, QVariant> m_answers;
    // Type names in the order the dialogs were asked for, including those that had no prepared
    // answer and were shown.
    QStringList m_asked;

    // Null while no settings window is open, which closeWindow relies on to tell that the old one
    // is gone.
    SettingsWindowState *windowState() const
    {
        QQuickItem *overlay = m_host.overlay();
        return overlay ? overlay->findChild<SettingsWindowState *>() : nullptr;
    }
    // Finds the page by the type of its state. The result is null until the page has been created,
    // so callers poll it instead of asking once.
    template<class T>
    T *pageState() const
    {
        QQuickItem *overlay = m_host.overlay();
        return overlay ? overlay->findChild<T *>() : nullptr;
    }
    // Follows QObject children only; delegates made by a repeater need itemIn instead.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *overlay = m_host.overlay();
        return overlay ? overlay->findChild<QQuickItem *>(name) : nullptr;
    }
    // Opens the window at `category` and waits for its state.
    bool open(const QString &category)
    {
        SettingsWindow::openTo(m_context.get(), category);
        return QTest::qWaitFor([&] { return windowState() && windowState()->selectedCategory() == category; }, kWait);
    }
    // Closes by the Escape key, as a user would, and waits until the window's state is gone.
    // Without the wait, the next opening could find the state of the window being closed.
    bool closeWindow()
    {
        QTest::keyClick(m_host.window.get(), Qt::Key_Escape);
        return QTest::qWaitFor([&] { return !windowState(); }, kWait);
    }
    // Opens the window and waits until the page's state exists and has finished loading, so that
    // value() does not return something read too early. The state is looked up again on each turn,
    // since the page may appear later than the window. The pointer is good only until the window
    // closes.
    template<class T>
    T *openPage(const QString &category)
    {
        if (!open(category))
            return nullptr;
        T *state = nullptr;
        QTest::qWaitFor([&] { return (state = pageState<T>()) && !state->loading(); }, kWait);
        return state;
    }
    // A page's writes run asynchronously. Call this between set() and a look at the stored key, or
    // the check may read the value from before the write.
    static void settle(SettingsPageState *state) { quonta::waitFor(state->idle()); }

private slots:
    void initTestCase()
    {
        // The engine and its library come first, because the scope's providers read from them.
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Settings"));
        // The test's store takes the place of the scope's settings store, so the pages and
        // providers made from this scope write through it.
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.settings = m_store});
        m_host.prepare();
        // The window's theme follows the library's stored look, as start-up makes it.
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
        ThemeNotifier *theme = installThemeProvider(*m_scope, *m_host.ui.theme());
        QSignalSpy loaded(theme, &ThemeNotifier::loadFinished);
        // wait() only notices a signal emitted after it has started. The count is checked first in
        // case the load finished before that.
        QVERIFY(loaded.count() > 0 || loaded.wait(kWait));
    }

    // Runs before each test, and again for each data row, so answers and the record of dialogs
    // never carry over between languages.
    void init()
    {
        m_answers.clear();
        m_asked.clear();
        DialogHost::Dependencies deps;
        // Called when a dialog is asked for. A prepared answer stands in for the dialog; nullopt
        // lets it appear, and the test then closes it with finishDialog. Presence in the map
        // decides, not the value, so an empty answer is still an answer.
        deps.responder = [this](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            m_asked << type;
            if (m_answers.contains(type))
                return m_answers.value(type);
            return std::nullopt;
        };
        QVERIFY2(m_host.open(kHost, m_scope.get(), deps), qPrintable(m_host.error));
        // Built after the host is open, because it takes the pointer to the host's dialogs.
        // Handing it to the QML engine comes last, before a settings window is opened.
        m_context = std::make_unique<SettingsContext>(SettingsContext::Dependencies{.scope = m_scope.get(), .dialogs = m_host.dialogs.get()});
        quonta::provideToQml(m_host.engine, m_context.get());
    }

    void cleanup()
    {
        // Cleanup also runs after a failed test, so neither refused writes nor French texts can
        // spill into the next one.
        m_store->refuse = false;
        m_host.close();
        m_host.ui.localization()->apply(QStringLiteral("en"));
    }

    void opensAtACategoryAndSearchesTheSidebar_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("gridLabel");
        QTest::newRow("English") << "en" << "Grid";
        QTest::newRow("French") << "fr" << "Grille";
    }
    void opensAtACategoryAndSearchesTheSidebar()
    {
        QFETCH(QString, language);
        QFETCH(QString, gridLabel);
        m_host.ui.localization()->apply(language);
        QVERIFY(open(QStringLiteral("Grid")));
        QQuickItem *header = item(QStringLiteral("settingsCategoryHeader"));
        QVERIFY(header);
        // The header shows the translated label, although the window was opened by the category's
        // id, which is the same in both languages.
        QCOMPARE(header->property("text").toString(), gridLabel);
        // The window's state can exist before its page does, so the page is waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(pageState<GridSettingsPageState>(), kWait);
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("settings-grid-%1.png").arg(language)));

        SettingsWindowState *state = windowState();
        QCOMPARE(state->entries().size(), 16);
        QQuickItem *field = item(QStringLiteral("settingsSearchField"));
        QVERIFY(field);
        // Setting the text property takes the place of typing. The state keeps the query in lower
        // case, so "Volume" arrives as "volume".
        field->setProperty("text", QStringLiteral("Volume"));
        QCOMPARE(state->query(), QStringLiteral("volume"));
        QStringList ids;
        for (const QVariant &entry : state->entries())
            ids << entry.toMap().value(QStringLiteral("id")).toString();
        // The same two hits are expected in French, since the sidebar is searched by id and
        // keyword and not by the label shown. The section headings are gone from the entries.
        QCOMPARE(ids, QStringList({"Viewer", "Tags"}));
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("settings-search-%1.png").arg(language)));
        // Picking an item keeps the search; the page follows.
        state->setSelectedCategory(QStringLiteral("Tags"));
        QCOMPARE(state->query(), QStringLiteral("volume"));
        QTRY_VERIFY_WITH_TIMEOUT(pageState<TagSettingsPageState>(), kWait);
        QVERIFY(closeWindow());

        // The next opening starts with an empty search.
        QVERIFY(open(QStringLiteral("General")));
        QCOMPARE(windowState()->query(), QString());
        QCOMPARE(windowState()->entries().size(), 16);
        QVERIFY(closeWindow());
    }

    void aCategoryWithoutAPageIsComingSoon()
    {
        for (const QString &category : {QStringLiteral("Elsewhere")}) {
            QVERIFY(open(category));
            // The text item is created with the page, so it is looked up anew on each try and may
            // be null at first.
            QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("settingsComingSoon")) && item(QStringLiteral("settingsComingSoon"))->isVisible(), kWait);
            QCOMPARE(item(QStringLiteral("settingsComingSoon"))->property("text").toString(), QStringLiteral("Coming Soon"));
            // An id without a label key is shown as it is, so the header reads "Elsewhere".
            if (category == QLatin1String("Elsewhere"))
                QCOMPARE(item(QStringLiteral("settingsCategoryHeader"))->property("text").toString(), category);
            QVERIFY(closeWindow());
        }
    }

    // These two language rows also serve the Backup and Security page tests, whose data functions
    // call this one.
    void everyPageShows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }
    void everyPageShows()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // The twelve categories of the sidebar, opened one after another. What is checked is that
        // each window opens, can be pictured and closes.
        for (const QString &category : {QStringLiteral("General"), QStringLiteral("Appearance"), QStringLiteral("Grid"), QStringLiteral("Viewer"),
                                        QStringLiteral("Library Panel"), QStringLiteral("Details Panel"), QStringLiteral("Tags"),
                                        QStringLiteral("Search"), QStringLiteral("Beta features"), QStringLiteral("Backup"),
                                        QStringLiteral("Security"), QStringLiteral("Apps & devices")}) {
            QVERIFY(open(category));
            // The pages have different state types, and one of the categories has no state looked
            // up in these tests, so there is no common signal to wait for. The fixed pause gives
            // the page time to load and be drawn.
            QTest::qWait(300);
            QString name = category.toLower();
            // Lower case with hyphens for blanks: "Library Panel" in English ends up in
            // settings-page-library-panel-en.png.
            name.replace(QLatin1Char(' '), QLatin1Char('-'));
            QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("settings-page-%1-%2.png").arg(name, language)));
            QVERIFY(closeWindow());
        }
    }

    // One block per page, each with the same course: open, set by the page's field name, settle,
    // then read the engine's key. The blocks limit the life of the state pointers, which are of no
    // use once the window is closed. The field name and the stored key often differ, so both are
    // spelled out.
    void controlsWriteTheirKeysAndShowThemOnReopening()
    {
        {
            auto *grid = openPage<GridSettingsPageState>(QStringLiteral("Grid"));
            QVERIFY(grid);
            // The starting value is checked first; otherwise the true found below could have been
            // there all along.
            QCOMPARE(grid->value(QStringLiteral("showDimensions")).toBool(), false);
            grid->set(QStringLiteral("showDimensions"), true);
            grid->set(QStringLiteral("cardLabelMode"), QStringLiteral("title"));
            grid->set(QStringLiteral("reactionHoverDebutDelayMs"), 400.0);
            grid->set(QStringLiteral("thumbnailRenderingMode"), QStringLiteral("performance"));
            settle(grid);
            QCOMPARE(stored(QStringLiteral("grid.show_dimensions")), std::optional<QString>("true"));
            QCOMPARE(stored(QStringLiteral("grid.card_label_mode")), std::optional<QString>("title"));
            QCOMPARE(stored(QStringLiteral("grid.reaction_hover_delay_ms")), std::optional<QString>("400.0"));
            QCOMPARE(stored(QStringLiteral("desktop.thumbnail_rendering_mode")), std::optional<QString>("performance"));
            QVERIFY(closeWindow());
            // The state is fetched again because the first one went with its window. The values
            // now come from a newly opened page and not from what set() left behind.
            grid = openPage<GridSettingsPageState>(QStringLiteral("Grid"));
            QVERIFY(grid);
            QCOMPARE(grid->value(QStringLiteral("showDimensions")).toBool(), true);
            QCOMPARE(grid->value(QStringLiteral("cardLabelMode")).toString(), QStringLiteral("title"));
            QVERIFY(closeWindow());
        }
        {
            auto *tags = openPage<TagSettingsPageState>(QStringLiteral("Tags"));
            QVERIFY(tags);
            tags->set(QStringLiteral("hoverCardVolume"), 0.55);
            tags->set(QStringLiteral("visualMode"), QStringLiteral("solid"));
            settle(tags);
            QCOMPARE(stored(QStringLiteral("tag_hover_card_volume")), std::optional<QString>("0.55"));
            QCOMPARE(stored(QStringLiteral("tag_visual_mode")), std::optional<QString>("solid"));
            QVERIFY(closeWindow());
        }
        {
            auto *panel = openPage<LibraryPanelPageState>(QStringLiteral("Library Panel"));
            QVERIFY(panel);
            QCOMPARE(panel->filterRows().size(), 15);
            // The depth is an integer and is stored as "6", while the icon size is a real and is
            // stored as "24.0". The type passed to set() matters for the stored text.
            panel->set(QStringLiteral("maxFolderTreeDepth"), 6);
            panel->set(QStringLiteral("libraryIconSize"), 24.0);
            panel->set(QStringLiteral("hideLockedFolders"), true);
            settle(panel);
            QCOMPARE(stored(QStringLiteral("library.max_folder_depth")), std::optional<QString>("6"));
            QCOMPARE(stored(QStringLiteral("library.icon_size")), std::optional<QString>("24.0"));
            QCOMPARE(stored(QStringLiteral("library.hide_locked_folders")), std::optional<QString>("true"));
            QVERIFY(closeWindow());
        }
        {
            auto *viewer = openPage<ViewerSettingsPageState>(QStringLiteral("Viewer"));
            QVERIFY(viewer);
            viewer->set(QStringLiteral("hoverDebutDelayMs"), 400.0);
            viewer->set(QStringLiteral("hoverPreviewSize"), 0.75);
            viewer->set(QStringLiteral("mediaContextRailDisplayMode"), QStringLiteral("list"));
            // Above the limit on purpose: 80 is brought down to 50 before it is stored.
            viewer->set(QStringLiteral("mediaContextRailMaxRelatedAssets"), 80);
            settle(viewer);
            QCOMPARE(stored(QStringLiteral("preview.hover_debut_delay")), std::optional<QString>("400.0"));
            QCOMPARE(stored(QStringLiteral("preview.hover_preview_size")), std::optional<QString>("0.75"));
            QCOMPARE(stored(QStringLiteral("preview.media_context_rail_display_mode")), std::optional<QString>("list"));
            QCOMPARE(stored(QStringLiteral("preview.media_context_rail_max_related")), std::optional<QString>("50"));
            QVERIFY(closeWindow());
        }
        {
            auto *details = openPage<DetailsPanelPageState>(QStringLiteral("Details Panel"));
            QVERIFY(details);
            // Moves the first section in front of the one at index 2. "properties" leaves index 0
            // and lands between "tags" and "folders"; the stored text is the whole order joined by
            // commas, fixed sections included.
            details->reorder(0, 2);
            details->set(QStringLiteral("showPrompt"), true);
            settle(details);
            QCOMPARE(stored(QStringLiteral("details.section_order")),
                     std::optional<QString>("tags,properties,folders,file_info,histogram,media_info,exif"));
            QCOMPARE(stored(QStringLiteral("details.show_prompt")), std::optional<QString>("true"));
            QCOMPARE(details->sections().first().toMap().value(QStringLiteral("id")).toString(), QStringLiteral("tags"));
            QVERIFY(closeWindow());
        }
        {
            auto *search = openPage<SearchSettingsPageState>(QStringLiteral("Search"));
            QVERIFY(search);
            settle(search);
            // All nineteen search scopes are on at the start. Turning off two leaves the seventeen
            // expected below.
            QCOMPARE(search->activeCount(), 19);
            search->set(QStringLiteral("scope:title"), false);
            search->set(QStringLiteral("scope:notes"), false);
            settle(search);
            QCOMPARE(stored(QStringLiteral("search_scope_title")), std::optional<QString>("false"));
            QCOMPARE(search->activeCount(), 17);
            // Turned on again, because the library is shared with the tests that follow.
            search->set(QStringLiteral("scope:title"), true);
            search->set(QStringLiteral("scope:notes"), true);
            settle(search);
            QVERIFY(closeWindow());
        }
        {
            auto *beta = openPage<BetaSettingsPageState>(QStringLiteral("Beta features"));
            QVERIFY(beta);
            beta->set(QStringLiteral("betaFeaturesEnabled"), true);
            settle(beta);
            QCOMPARE(stored(QStringLiteral("desktop.beta_features.enabled")), std::optional<QString>("true"));
            // The switch is put back too, so that later tests run without the beta features.
            beta->set(QStringLiteral("betaFeaturesEnabled"), false);
            settle(beta);
            QVERIFY(closeWindow());
        }
        {
            auto *general = openPage<GeneralSettingsPageState>(QStringLiteral("General"));
            QVERIFY(general);
            // This page loads its opening behaviour apart from its other values, so loading()
            // alone does not tell that it is complete.
            QTRY_VERIFY_WITH_TIMEOUT(general->openBehaviorLoaded(), kWait);
            general->set(QStringLiteral("duplicateThreshold"), 70);
            general->set(QStringLiteral("duplicateDepth"), QStringLiteral("deep"));
            // This switch is stored through the import mode: turning the dialog off makes the mode
            // "managed", which is what the engine's key and the page's own importMode then show.
            general->set(QStringLiteral("alwaysShowImportDialog"), false);
            general->set(QStringLiteral("createFolder"), false);
            settle(general);
            QCOMPARE(stored(QStringLiteral("import.duplicate_detection.confidence_threshold")), std::optional<QString>("70"));
            QCOMPARE(stored(QStringLiteral("import.duplicate_detection.depth")), std::optional<QString>("deep"));
            QCOMPARE(stored(QStringLiteral("default_import_mode")), std::optional<QString>("managed"));
            QCOMPARE(stored(QStringLiteral("default_create_folder")), std::optional<QString>("false"));
            QCOMPARE(general->value(QStringLiteral("importMode")).toString(), QStringLiteral("managed"));
            // The threshold is clamped; the language follows at once.
            general->set(QStringLiteral("duplicateThreshold"), 120);
            // Choosing a language stores its code and applies it at once, without reopening. The
            // threshold set just before is stored as 100, since 120 lies above the range.
            general->set(QStringLiteral("language"), QStringLiteral("french"));
            settle(general);
            QCOMPARE(stored(QStringLiteral("import.duplicate_detection.confidence_threshold")), std::optional<QString>("100"));
            QCOMPARE(stored(QStringLiteral("app.locale")), std::optional<QString>("fr"));
            QCOMPARE(m_host.ui.localization()->localeName(), QStringLiteral("fr"));
            general->set(QStringLiteral("language"), QStringLiteral("system"));
            settle(general);
            // Back to the system's language means that the key is removed, not that a word for it
            // is stored.
            QCOMPARE(stored(QStringLiteral("app.locale")), std::nullopt);
            QVERIFY(closeWindow());
            general = openPage<GeneralSettingsPageState>(QStringLiteral("General"));
            QVERIFY(general);
            QCOMPARE(general->value(QStringLiteral("duplicateDepth")).toString(), QStringLiteral("deep"));
            // On a newly opened page the switch still reads false, so the choice survives although
            // it was stored as an import mode.
            QCOMPARE(general->value(QStringLiteral("alwaysShowImportDialog")).toBool(), false);
            QVERIFY(closeWindow());
        }
    }

    // An ambient colour is chosen in the colour picker's single-colour form: the field's presets
    // and the custom colour, no mode, fuzziness or chips; a preset and a typed colour apply at
    // once, Apply takes the colour and closes.
    void ambientColoursUseTheSingleColourPicker()
    {
        QVERIFY(openPage<AppearancePageState>(QStringLiteral("Appearance")));
        // The section of this opening (an earlier one's may not be deleted yet).
        QQuickItem *section = nullptr;
        // Polls until a visible section is there. Looking up the first match by name could return
        // the one of a closed window, and the rest of the test would then act on a page nobody
        // sees.
        QTRY_VERIFY_WITH_TIMEOUT((section = [&]() -> QQuickItem * {
                                     for (QQuickItem *s : m_host.overlay()->findChildren<QQuickItem *>(QStringLiteral("ambientLightingSection")))
                                         if (s->isVisible())
                                             return s;
                                     return nullptr;
                                 }()),
                                 kWait);
        auto *page = section->property("pageState").value<AppearancePageState *>();
        QVERIFY(page);
        page->change(QStringLiteral("preset"), QStringLiteral("custom"), true);
        settle(page);
        // editColor is a method of the QML item, so it is called by name through the meta-object;
        // a name or argument that does not fit makes the call return false. The last argument is
        // the colour the picker starts with.
        QVERIFY(QMetaObject::invokeMethod(section, "editColor", Q_ARG(QString, QStringLiteral("primaryColor")),
                                          Q_ARG(QString, QStringLiteral("Primary glow")), Q_ARG(QColor, QColor(0x60, 0xA5, 0xFA))));
        ColorPickerController *picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((picker = section->findChild<ColorPickerController *>()), kWait);
        // 0x60, 0xA5 and 0xFA show as "60A5FA": the field's text has no leading hash, though
        // submitHex accepts one below.
        QCOMPARE(picker->hexText(), QStringLiteral("60A5FA"));
        QCOMPARE(picker->readyColors().size(), page->colorPresets().size());
        // Nothing is collected as chosen in this form. It is checked again after two picks,
        // because a colour replaces the last one here and does not become a chip.
        QVERIFY(picker->chosen().isEmpty());
        // Either form of absence will do: the control was never created, or it is there but
        // hidden.
        for (const char *hidden : {"colorMode_any", "colorTolerance"}) {
            QQuickItem *control = section->findChild<QQuickItem *>(QLatin1String(hidden));
            QVERIFY2(!control || !control->isVisible(), hidden);
        }
        QVERIFY(testsupport::saveShot(m_host.window.get(), QStringLiteral("settings-ambient-color-en.png")));

        picker->pickReady(QColor(0x34, 0xD3, 0x99));
        // The page already holds the preset while the picker is still open, so a pick takes effect
        // without Apply.
        QTRY_COMPARE_WITH_TIMEOUT(page->value(QStringLiteral("primaryColor")).value<QColor>(), QColor(0x34, 0xD3, 0x99), kWait);
        picker->submitHex(QStringLiteral("#123456"));
        QTRY_COMPARE_WITH_TIMEOUT(page->value(QStringLiteral("primaryColor")).value<QColor>(), QColor(0x12, 0x34, 0x56), kWait);
        QVERIFY(picker->chosen().isEmpty());
        // Stands for Apply. The picker closes and the last colour, #123456, stays on the page.
        picker->addCurrent();
        // The picker item remains in the section after closing and is merely hidden, so its
        // visibility is the thing to wait for.
        QTRY_VERIFY_WITH_TIMEOUT(!section->findChild<QQuickItem *>(QStringLiteral("ambientColorPicker"))->isVisible(), kWait);
        settle(page);
        QCOMPARE(page->value(QStringLiteral("primaryColor")).value<QColor>(), QColor(0x12, 0x34, 0x56));
        // Puts the lighting back to its defaults, as the library keeps it beyond this test.
        page->resetLighting();
        settle(page);
        QVERIFY(closeWindow());
    }

    void aRefusedWriteShowsTheStoredValue()
    {
        auto *panel = openPage<LibraryPanelPageState>(QStringLiteral("Library Panel"));
        QVERIFY(panel);
        // The value before the write is remembered instead of assumed, because earlier tests may
        // have changed this library's settings.
        const bool before = panel->value(QStringLiteral("showPinnedSection")).toBool();
        QSignalSpy failed(panel, &SettingsPageState::writeFailed);
        // Stays on for the second page as well; cleanup turns it off.
        m_store->refuse = true;
        // Writing the opposite value makes the outcome clear: had the page kept the refused value,
        // it would differ from the stored one.
        panel->set(QStringLiteral("showPinnedSection"), !before);
        settle(panel);
        // One refused write gives one signal, even though set() itself reports nothing to its
        // caller.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(panel->value(QStringLiteral("showPinnedSection")).toBool(), before);
        QVERIFY(closeWindow());

        auto *tags = openPage<TagSettingsPageState>(QStringLiteral("Tags"));
        QVERIFY(tags);
        const double delay = tags->value(QStringLiteral("hoverCardDelayMs")).toDouble();
        tags->set(QStringLiteral("hoverCardDelayMs"), delay + 100);
        settle(tags);
        // Polled, because the stored value may come back to this page a moment after its writes
        // have settled.
        QTRY_COMPARE_WITH_TIMEOUT(tags->value(QStringLiteral("hoverCardDelayMs")).toDouble(), delay, kWait);
        QVERIFY(closeWindow());
    }

    // Both pages write library.show_tag_count, but each has its own provider. A write on one page
    // must therefore reach the other page's provider, and the test goes in both directions: Tags
    // to Library Panel with false, then back with true.
    void theTagCountKeyIsShared()
    {
        SettingsScope &settings = SettingsScope::of(*m_scope);
        auto *tags = openPage<TagSettingsPageState>(QStringLiteral("Tags"));
        QVERIFY(tags);
        tags->set(QStringLiteral("showSidebarCounts"), false);
        settle(tags);
        QCOMPARE(stored(QStringLiteral("library.show_tag_count")), std::optional<QString>("false"));
        // The panel's settings load asynchronously, so hasValue() is asked before value() is
        // touched; the poll covers the time the provider needs to read again.
        QTRY_VERIFY_WITH_TIMEOUT(settings.libraryPanelSettingsProvider()->peek().hasValue()
                                     && !settings.libraryPanelSettingsProvider()->peek().value().showAssetCountOnTags,
                                 kWait);
        QVERIFY(closeWindow());
        auto *panel = openPage<LibraryPanelPageState>(QStringLiteral("Library Panel"));
        QVERIFY(panel);
        panel->set(QStringLiteral("showAssetCountOnTags"), true);
        settle(panel);
        QCOMPARE(stored(QStringLiteral("library.show_tag_count")), std::optional<QString>("true"));
        // No polling in this direction: the tag provider must already hold the new value once the
        // panel's write has settled.
        QVERIFY(settings.tagSettingsProvider()->state().showSidebarCounts);
        QVERIFY(closeWindow());
    }

    void resetSettingsKeepsTheLibrarysSecurity()
    {
        // The security values are set through the engine and not through a page, so the test
        // depends on nothing but the reset. The password stays set afterwards, and the Security
        // page test removes it.
        quonta::waitFor(api::setMasterPassword(QStringLiteral("pass-1234")));
        quonta::waitFor(api::setSetting({.key = QStringLiteral("library.security.mobile_access_enabled"), .value = QStringLiteral("true")}));
        quonta::waitFor(api::setSetting({.key = QStringLiteral("library.security.mobile_access_token"), .value = QStringLiteral("tok")}));
        auto *grid = openPage<GridSettingsPageState>(QStringLiteral("Grid"));
        QVERIFY(grid);
        // An ordinary setting, stored so that the reset has something to remove that can be
        // checked.
        grid->set(QStringLiteral("showTagPills"), true);
        settle(grid);
        QVERIFY(closeWindow());

        // The reset asks for confirmation first. The answer has to be in place before
        // resetSettings() is called.
        m_answers.insert(QStringLiteral("ResetSettingsDialog"), true);
        auto *general = openPage<GeneralSettingsPageState>(QStringLiteral("General"));
        QVERIFY(general);
        QSignalSpy toasts(general, &GeneralSettingsPageState::toast);
        general->resetSettings();
        // The message comes when the reset is over, so the stored values are read only after it
        // has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 1, kWait);
        QCOMPARE(toasts.first().first().toString(), QStringLiteral("Settings restored to default."));
        QVERIFY(m_asked.contains(QStringLiteral("ResetSettingsDialog")));
        // The reset deletes the key and does not write a default in its place, while the three
        // security values checked next survive.
        QCOMPARE(stored(QStringLiteral("grid.show_tag_pills")), std::nullopt);
        QCOMPARE(stored(QStringLiteral("library.security.mobile_access_enabled")), std::optional<QString>("true"));
        QCOMPARE(stored(QStringLiteral("library.security.mobile_access_token")), std::optional<QString>("tok"));
        QVERIFY(quonta::waitFor(api::verifyMasterPassword(QStringLiteral("pass-1234"))));
        // Every page reads the emptied store.
        SettingsScope &settings = SettingsScope::of(*m_scope);
        // Emptying the store is not enough: providers that were already loaded have to read again,
        // or open parts of the client would go on showing the old values.
        QTRY_VERIFY_WITH_TIMEOUT(settings.centerPanelSettingsProvider()->peek().hasValue()
                                     && !settings.centerPanelSettingsProvider()->peek().value().showTagPills,
                                 kWait);
        // The controls test leaves "performance" stored when the whole class runs, so "quality"
        // here shows that the default is back.
        QTRY_COMPARE_WITH_TIMEOUT(settings.thumbnailRenderingModeProvider()->state(), ThumbnailRenderingMode::quality, kWait);
        QVERIFY(closeWindow());
    }

    // The helpers from here on stand among the private slots. Qt Test takes only void slots
    // without parameters for tests, so these are not run as such; keep that in mind when adding
    // one.
    QString text(const QString &key) const { return m_host.ui.localization()->current().text(key); }
    // An item found through the item tree (a repeater's delegates are no QObject children).
    static QQuickItem *itemIn(QQuickItem *root, const QString &name)
    {
        if (!root || root->objectName() == name)
            return root;
        // Depth first, and the first match wins. A null root comes straight back, so a lookup that
        // failed before can be passed in.
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = itemIn(child, name))
                return found;
        return nullptr;
    }
    // An item that does not exist counts as not shown. A negated check therefore passes for a
    // hidden item and for a missing one alike, and a mistyped name would go unnoticed there.
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // A dialog the test let show (its QML type's name): answers it as its buttons do.
    bool finishDialog(const QString &typeName, const QVariant &answer)
    {
        // A QML type's class name carries a generated ending after the type's own name, which is
        // why only its beginning is compared. The dialog is searched for until it appears, then
        // its finish method is called by name. The result is false when no dialog comes up or the
        // call fails.
        QObject *dialog = nullptr;
        auto find = [&] {
            for (QObject *o : m_host.window->findChildren<QObject *>())
                if (QString::fromLatin1(o->metaObject()->className()).startsWith(typeName))
                    return dialog = o, true;
            return false;
        };
        if (!QTest::qWaitFor(find, kWait))
            return false;
        return QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, answer));
    }
    QString shot(const QString &what, const QString &language) const
    {
        return QStringLiteral("settings-%1-%2.png").arg(what, language);
    }

    void backupPageSnapshotsSearchesAndRestores_data() { everyPageShows_data(); }
    void backupPageSnapshotsSearchesAndRestores()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // The row of the other language has left its recovery point in the shared library. All are
        // deleted, since the test starts from an empty list.
        for (const RecoveryPoint &point : quonta::waitFor(api::listRecoveryPoints()))
            quonta::waitFor(api::deleteBackup(point.id));
        QVERIFY(open(QStringLiteral("Backup")));
        BackupPageState *page = nullptr;
        // The points and the interval load separately, and commands are only tried once both are
        // there.
        QTRY_VERIFY_WITH_TIMEOUT((page = pageState<BackupPageState>()) && !page->pointsLoading() && !page->intervalLoading(), kWait);
        QSignalSpy toasts(page, &BackupPageState::toast);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("backupListEmpty")), kWait);
        QVERIFY(testsupport::saveShot(m_host.window.get(), shot(QStringLiteral("backup-empty"), language)));

        // A snapshot: busy until the engine answered, every command waiting meanwhile.
        page->createSnapshot();
        // Busy is set before createSnapshot() returns, so no event has to be processed before the
        // button is locked.
        QVERIFY(page->busy());
        QVERIFY(!item(QStringLiteral("backupCreateButton"))->isEnabled());
        page->createSnapshot();
        page->deletePoint(QStringLiteral("no-such-point"));
        // The copy may end within a frame: the busy picture is taken at once, not once settled.
        testsupport::keepShot(m_host.window->grabWindow(), shot(QStringLiteral("backup-busy"), language));
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy() && page->points()->count() == 1, kWait);
        // Neither the second press nor the delete ran meanwhile.
        QCOMPARE(quonta::waitFor(api::listRecoveryPoints()).size(), 1);
        // Deleting an unknown point fails with a message, as shown further down. No message here
        // means that the delete was dropped while busy and never reached the engine.
        QCOMPARE(toasts.size(), 0);
        const QString pointId = page->points()->data(page->points()->index(0), Qt::UserRole).toString();
        QQuickItem *tile = nullptr;
        // The tile is a delegate, so it is searched for in the item tree. Its name carries the
        // point's id, which ties it to the row read from the model.
        QTRY_VERIFY_WITH_TIMEOUT((tile = itemIn(m_host.window->contentItem(), QStringLiteral("recoveryPoint:") + pointId)), kWait);
        QQuickItem *subtitle = itemIn(tile, QStringLiteral("recoveryPointSubtitle"));
        QVERIFY(subtitle);
        // The size closes the line, and its unit is translated, so the ending is compared with the
        // text of the current language.
        QVERIFY(subtitle->property("text").toString().endsWith(text(QStringLiteral("backupSizeUnit"))));
        QVERIFY(testsupport::saveShot(m_host.window.get(), shot(QStringLiteral("backup-listed"), language)));

        // The search: "snapshot" keeps the schedule card alone; a word of the label keeps the point.
        QQuickItem *field = item(QStringLiteral("settingsSearchField"));
        field->setProperty("text", QStringLiteral("snapshot"));
        // The point's label and note do not contain "snapshot", so the list runs empty although
        // the point still exists.
        QTRY_VERIFY_WITH_TIMEOUT(page->points()->count() == 0, kWait);
        QVERIFY(!shown(QStringLiteral("backupAutomaticHeader")));
        QVERIFY(!shown(QStringLiteral("backupRecoveryHeader")));
        QVERIFY(shown(QStringLiteral("backupScheduleCard")));
        QVERIFY(!shown(QStringLiteral("backupList")));
        // The message for an empty list is hidden too: it speaks of having no points, not of a
        // search without hits.
        QVERIFY(!shown(QStringLiteral("backupListEmpty")));
        field->setProperty("text", QStringLiteral("manual"));
        QTRY_COMPARE_WITH_TIMEOUT(page->points()->count(), 1, kWait);
        QVERIFY(!shown(QStringLiteral("backupScheduleCard")));
        // Emptied so that the steps below work on the full page again.
        field->setProperty("text", QString());

        // The interval is stored and read back; a failure of each command says so.
        page->chooseInterval(1);
        // Index 1 is "hourly". The command is over when busy has ended and the page shows the new
        // index; the engine is then asked for the name it stored.
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy() && page->intervalIndex() == 1, kWait);
        QCOMPARE(quonta::waitFor(api::getBackupAutoInterval()), QStringLiteral("hourly"));
        // No interval has index 7. The call is ignored before anything is sent, so the page is not
        // even busy for a moment.
        page->chooseInterval(7);
        QVERIFY(!page->busy());
        page->deletePoint(QStringLiteral("no-such-point"));
        // The first message of this test, so the count also shows that the snapshot and the
        // interval were handled without one.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 1, kWait);
        QVERIFY(toasts.last().first().toString().startsWith(text(QStringLiteral("backupDeleteFailed"))));
        QCOMPARE(page->points()->count(), 1);

        // Restore: a dismissed or cancelled confirmation restores nothing.
        page->restorePoint(pointId);
        QVERIFY(testsupport::saveShot(m_host.window.get(), shot(QStringLiteral("backup-restore-dialog"), language)));
        // No answer was prepared, so the real dialog is open. An empty QVariant is the dismissal,
        // as distinct from the false of its Cancel button.
        QVERIFY(finishDialog(QStringLiteral("RestoreConfirmationDialog"), QVariant()));
        m_answers.insert(QStringLiteral("RestoreConfirmationDialog"), false);
        page->restorePoint(pointId);
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), kWait);
        // Still the one message from the failed delete: neither the dismissal nor the cancellation
        // restored or reported anything.
        QCOMPARE(toasts.size(), 1);
        m_answers.insert(QStringLiteral("RestoreConfirmationDialog"), true);
        page->restorePoint(QStringLiteral("no-such-point"));
        // The confirmation is accepted this time, so the unknown id gets through to the restore,
        // and its failure is reported.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 2, kWait);
        QVERIFY(toasts.last().first().toString().startsWith(text(QStringLiteral("backupRestoreFailed"))));
        page->restorePoint(pointId);
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 3, kWait);
        // A successful restore reports a count, filled into the translated message; it is 0 for
        // this library.
        QCOMPARE(toasts.last().first().toString(),
                 fillMessage(text(QStringLiteral("backupRestoreDone")), {{QStringLiteral("count"), QStringLiteral("0")}}));
        QVERIFY(closeWindow());
    }

    // A refused change: the wrong current password has its own line; any other refusal says
    // the change failed and why, in the user's words where the engine gave a code.
    void changeFailuresSayWhy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<QString>("expectedKey");
        QTest::addColumn<bool>("withReason");
        // Three refusals in two languages give six rows. The language is part of the row's name,
        // so a failure tells which one it was.
        for (const char *language : {"en", "fr"}) {
            const QString l = QString::fromLatin1(language);
            QTest::addRow("%s wrong password", language) << l << int(EngineErrorCode::wrongPassword) << QStringLiteral("Incorrect password")
                                                         << QStringLiteral("securityIncorrectCurrent") << false;
            QTest::addRow("%s another change running", language) << l << int(EngineErrorCode::masterPasswordBusy)
                                                                 << QStringLiteral("A change is already running")
                                                                 << QStringLiteral("securityChangeFailed") << true;
            QTest::addRow("%s no code", language) << l << int(EngineErrorCode::unspecified) << QStringLiteral("the disk is full")
                                                  << QStringLiteral("securityChangeFailed") << true;
        }
    }
    void changeFailuresSayWhy()
    {
        QFETCH(QString, language);
        QFETCH(int, code);
        QFETCH(QString, engineText);
        QFETCH(QString, expectedKey);
        QFETCH(bool, withReason);
        m_host.ui.localization()->apply(language);
        const AppLocalizations &texts = Localization::textsFor(m_host.window.get());
        // The refusal is made by hand, so codes that are hard to bring about in a real engine can
        // be checked as well, and no password is needed.
        const EngineError refusal(engineText, EngineErrorCode(code));
        const QString said = SecurityPageState::changeFailureText(texts, refusal);
        QVERIFY2(said.startsWith(texts.text(expectedKey)), qPrintable(said));
        // Three outcomes. A wrong password gives its line and nothing more. Without a code, the
        // engine's own text is the only reason there is and ends the message. With a code, the
        // reason is the translated sentence, and the engine's English text must not appear in it.
        if (!withReason)
            QCOMPARE(said, texts.text(expectedKey));
        else if (code == int(EngineErrorCode::unspecified))
            QVERIFY2(said.endsWith(engineText), qPrintable(said));
        else
            QVERIFY2(said.endsWith(userErrorMessage(texts, refusal, "x")) && !said.contains(engineText), qPrintable(said));
    }

    void securityPageSetsChangesAndTurnsOffThePassword_data() { everyPageShows_data(); }
    void securityPageSetsChangesAndTurnsOffThePassword()
    {
        QFETCH(QString, language);
        m_host.ui.localization()->apply(language);
        // The reset test leaves its password (a wrong guess here would count towards the wait).
        if (quonta::waitFor(api::getSetting(QStringLiteral("library.security.master_password_hash"))))
            quonta::waitFor(api::disableMasterPassword(QStringLiteral("pass-1234")));
        QVERIFY(open(QStringLiteral("Security")));
        SecurityPageState *page = nullptr;
        // "setup" is the view for a library without a password, so this also shows that the
        // clearing above has worked.
        QTRY_VERIFY_WITH_TIMEOUT((page = pageState<SecurityPageState>()) && page->view() == QStringLiteral("setup"), kWait);
        QSignalSpy toasts(page, &SecurityPageState::toast);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("securitySetupCard")), kWait);
        QVERIFY(testsupport::saveShot(m_host.window.get(), shot(QStringLiteral("security-setup"), language)));

        page->startSetup();
        QCOMPARE(page->view(), QStringLiteral("setForm"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("securityPasswordForm")), kWait);
        // The set and change forms share one form item; the field for the current password belongs
        // to the change form alone.
        QVERIFY(!shown(QStringLiteral("securityCurrentField")));
        QVERIFY(testsupport::saveShot(m_host.window.get(), shot(QStringLiteral("security-set-form"), language)));
        // Seven characters are one too few. The page refuses them itself: the message is there
        // when the call returns, and the page never becomes busy.
        page->submitSet(QStringLiteral("1234567"), QStringLiteral("1234567"));
        QCOMPARE(toasts.last().first().toString(), text(QStringLiteral("securityTooShort")));
        QVERIFY(!page->busy());
        page->submitSet(QStringLiteral("password-1"), QStringLiteral("password-1"));
        QVERIFY(page->busy());
        // The view moves from the form to the status card only once the engine has answered, which
        // is why it is polled here and not compared directly.
        QTRY_COMPARE_WITH_TIMEOUT(page->view(), QStringLiteral("status"), kWait);
        QCOMPARE(toasts.last().first().toString(), text(QStringLiteral("securitySetDone")));
        // The engine is asked as well, since the view alone would not prove that the password was
        // taken.
        QVERIFY(quonta::waitFor(api::verifyMasterPassword(QStringLiteral("password-1"))));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("securityStatusCard")), kWait);
        QVERIFY(testsupport::saveShot(m_host.window.get(), shot(QStringLiteral("security-status"), language)));
        // The search keeps the status card for "disable", not the header.
        item(QStringLiteral("settingsSearchField"))->setProperty("text", QStringLiteral("disable"));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(QStringLiteral("securityHeader")), kWait);
        QVERIFY(shown(QStringLiteral("securityStatusCard")));
        // Cleared so that the search does not hide parts of the form opened next.
        item(QStringLiteral("settingsSearchField"))->setProperty("text", QString());

        page->startChange();
        QCOMPARE(page->view(), QStringLiteral("changeForm"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("securityCurrentField")), kWait);
        QVERIFY(testsupport::saveShot(m_host.window.get(), shot(QStringLiteral("security-change-form"), language)));
        page->submitChange(QStringLiteral("not the one"), QStringLiteral("password-2"), QStringLiteral("password-2"));
        // Until the engine answers, the last message is still the one from setting the password,
        // so the check polls for the new text.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.last().first().toString(), text(QStringLiteral("securityIncorrectCurrent")), kWait);
        // A wrong current password leaves the form open for another try.
        QCOMPARE(page->view(), QStringLiteral("changeForm"));
        page->submitChange(QStringLiteral("password-1"), QStringLiteral("password-2"), QStringLiteral("password-2"));
        QTRY_COMPARE_WITH_TIMEOUT(page->view(), QStringLiteral("status"), kWait);
        QCOMPARE(toasts.last().first().toString(), text(QStringLiteral("securityChangeDone")));

        // Turning it off: the unlock prompt names the library-wide protection; a dismissed
        // prompt or confirmation sends nothing.
        const qsizetype before = toasts.size();
        // An empty string stands for the dismissed unlock prompt.
        m_answers.insert(QStringLiteral("UnlockFolderDialog"), QString());
        page->disable();
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.count(QStringLiteral("UnlockFolderDialog")), 1, kWait);
        // With a password given, the confirmation comes next. It has no prepared answer and is
        // really shown, so that it can be pictured and its button read.
        m_answers.insert(QStringLiteral("UnlockFolderDialog"), QStringLiteral("password-2"));
        page->disable();
        // One confirmation after two calls to disable(): the first stopped at the dismissed prompt
        // and never asked.
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.count(QStringLiteral("GlassConfirmationDialog")), 1, kWait);
        QVERIFY(testsupport::saveShot(m_host.window.get(), shot(QStringLiteral("security-disable-confirmation"), language)));
        // The dialog's own Cancel speaks the window's language too.
        QQuickItem *cancel = m_host.window->findChild<QQuickItem *>(QStringLiteral("cancelButton"));
        QVERIFY(cancel);
        QCOMPARE(cancel->property("label").toString(), language == u"fr" ? QStringLiteral("Annuler") : QStringLiteral("Cancel"));
        QVERIFY(finishDialog(QStringLiteral("GlassConfirmationDialog"), false));
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), false);
        page->disable();
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.count(QStringLiteral("GlassConfirmationDialog")), 2, kWait);
        // Three attempts were broken off, and none has produced a message. The password still
        // being accepted just below shows that nothing was turned off either.
        QCOMPARE(toasts.size(), before);
        QVERIFY(quonta::waitFor(api::verifyMasterPassword(QStringLiteral("password-2"))));
        // Both prompts now have a positive answer, so this call goes through to the end.
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), true);
        page->disable();
        QTRY_COMPARE_WITH_TIMEOUT(page->view(), QStringLiteral("setup"), kWait);
        // Polled on its own, because the view may change before the message is sent.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), before + 1, kWait);
        QCOMPARE(toasts.last().first().toString(), text(QStringLiteral("securityDisableDone")));
        // The stored hash is gone, not just emptied, which is the same key the start of this test
        // looks at.
        QCOMPARE(quonta::waitFor(api::getSetting(QStringLiteral("library.security.master_password_hash"))), std::nullopt);
        QVERIFY(closeWindow());
    }
};

// Supplies main() with the application object and runs the class. The moc output has to be
// included below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
