// The icon and colour picker on a real temporary library opened in the real engine: opening
// states, search and categories, the colour choices and the hex field, live updates, imports
// through the engine with the display mode answer, deletions kept inside the icon folder; then
// the dialog itself in an offscreen window (drag, apply, both languages).
#include "icon_picker_controller.h"
#include "support/screenshots.h"
#include "icon_picker_dialog.h"

#include "api/init.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/utils/qml_facade.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "theme/theme_color_roles.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"
#include "support/overlay_window.h"
#include "support/scene_items.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QtQml/qqmlextensionplugin.h>

// Exercises the icon picker at two levels: a bare controller, then the full QML dialog driven by
// mouse. The engine is started and a temporary library created before the tests; the icon folder,
// the recorded results and the dialog answers are reset before each row. Controller tests get
// their picker from make(), which logs reported changes in m_live, while scripted replies set
// through answer() stand in for nested dialogs. The dialog test opens the real thing in the
// overlay with showDialog() and finds items by object name. The plugin imports link the static QML
// modules into the test binary.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconPickerPlugin)

namespace {

// Fixed palette, so chip and colour checks can compare exact values. The picker calls it through
// themeColors and the checks call it again, so it must return the same roles on every call.
ThemeColorRoles fixedRoles()
{
    ThemeColorRoles roles;
    roles.primary = QColor(0xFF112233);
    roles.secondary = QColor(0xFF445566);
    roles.error = QColor(0xFFAA0000);
    roles.surface = QColor(0xFF101010);
    roles.onSurface = QColor(0xFFEEEEEE);
    roles.onBackground = QColor(0xFFDDDDDD);
    roles.canvasColor = QColor(0xFF202020);
    roles.cardColor = QColor(0xFF303030);
    roles.dividerColor = QColor(0xFF404040);
    return roles; // no tertiary, no containers
}

// Writes a 16 by 16 single-colour image and returns its path, ready to be passed on. Parent
// folders are created first because QImage::save does not make them; that lets callers name nested
// files such as sub/a.png.
QString writeImage(const QString &path, QRgb color = 0xFFFF0000)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(color);
    image.save(path);
    return path;
}

} // namespace

// Shared fixture. Member order matters: members are destroyed in reverse, so the window goes
// before the QML engine, and the engine before the UI services and the resolver that were handed
// to it. The callbacks capture `this` and read m_overlay and m_respond when they are called, so
// both may change after m_dialogs is built.
class IconPickerTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_appData;
    // Parent folder in which the engine creates the library.
    QTemporaryDir m_libraries;
    // Source files for imports, kept apart from the library so that a file found in the icon
    // folder must have been copied there.
    QTemporaryDir m_files;
    // Path returned by createLibrary; empty until initTestCase has run. Icon paths such as
    // assets/icons/a.png are relative to it.
    QString m_library;
    WindowUi m_ui{WindowUi::Dependencies{}};
    // Starts without a library; dialog() checks that opening the picker gives it the root.
    IconResolver m_resolver{nullptr};
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    // Borrowed from the overlay host, not owned here; null until makeWindow has run.
    QQuickItem *m_overlay = nullptr;
    // Scripted dialog answers, set by answer(). Empty means that dialogs are really shown.
    DialogHost::Responder m_respond;
    DialogHost m_dialogs{{.overlay = [this] { return m_overlay; },
                          .responder = [this](const QString &type, const QVariantMap &properties) {
                              // The two empty answers differ: nullopt leaves the host to show the
                              // real dialog, which showDialog relies on, while an invalid QVariant
                              // is an answer and means dismissed.
                              return m_respond ? m_respond(type, properties) : std::nullopt;
                          }}};
    // Every result reported through onChanged, oldest first; its size tells how many live updates
    // were sent.
    QList<IconPickerResult> m_live;
    // Dialog types in the order they were requested, filled only while a responder from answer()
    // is set.
    QStringList m_asked;

    // Builds a controller without any QML around it. It is given pointers to the fixture's dialog
    // host and localization, so a picker must not outlive the fixture; the tests keep it in a
    // local variable. Custom icons are not loaded here: tests that need the list run
    // loadCustomIcons themselves.
    std::unique_ptr<IconPickerController> make(IconPickerController::Options options = {})
    {
        IconPickerController::Dependencies deps;
        deps.libraryPath = m_library;
        deps.dialogs = &m_dialogs;
        deps.localization = m_ui.localization();
        deps.themeColors = fixedRoles;
        deps.onChanged = [this](const IconPickerResult &r) { m_live.append(r); };
        return std::make_unique<IconPickerController>(std::move(deps), options);
    }

    // Answers the dialogs by type; records which were asked.
    void answer(QHash<QString, QVariant> answers)
    {
        // The answers are captured by value because the responder is called long after answer()
        // has returned.
        m_respond = [this, answers](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            // Recorded before the lookup, so a dialog without a prepared answer shows up too. With
            // answer({}) an empty m_asked therefore proves that nothing was asked.
            m_asked << type;
            if (answers.contains(type))
                return answers.value(type);
            return QVariant(); // dismissed
        };
    }

    // Worked out on each call, since m_library is only known once initTestCase has created the
    // library.
    QString iconFolder() const { return QDir(m_library).filePath(QStringLiteral("assets/icons")); }

    // Blocks until the coroutine has finished, so the next line of a test can check its effects
    // directly.
    template<class T> static void run(QCoro::Task<T> task) { quonta::waitFor(std::move(task)); }

    // The dialog shown through IconPickerDialog::show; `m_shown` holds its answer once closed.
    bool m_closed = false;
    // Empty both while the dialog is open and after it closed without a choice; m_closed is what
    // tells the two apart.
    std::optional<IconPickerResult> m_shown;

    // Opens the picker dialog in the overlay and returns its object, or null when an earlier
    // dialog does not go away or the new one does not appear within five seconds. The call returns
    // while the dialog is still open; its answer arrives later in m_shown and m_closed.
    QObject *showDialog(IconPickerController::Options options)
    {
        // A dialog that answered is destroyed a moment later; the next one must not be taken for it.
        if (!QTest::qWaitFor([this] { return !m_overlay->findChild<QObject *>(QStringLiteral("iconPickerDialog")); }, 5000))
            return nullptr;
        // Reset before the coroutine starts, so that a leftover answer from the previous dialog
        // cannot satisfy a wait on m_closed.
        m_closed = false;
        m_shown.reset();
        IconPickerController::Dependencies deps;
        deps.libraryPath = m_library;
        deps.dialogs = &m_dialogs;
        deps.localization = m_ui.localization();
        // Uses the window's current theme here, unlike make(), which uses the fixed palette.
        deps.themeColors = [this] { return themeColorRoles(m_ui.theme()); };
        deps.onChanged = [this](const IconPickerResult &r) { m_live.append(r); };
        // Everything is passed as a parameter and nothing is captured. Parameters are copied into
        // the coroutine frame, whereas the lambda object dies at the end of this statement, while
        // the coroutine is still waiting for the dialog; captures would dangle after the first
        // suspension. The returned task can be dropped because a QCoro task starts at once and
        // runs on without its handle.
        [](IconPickerTest *self, IconPickerController::Dependencies deps, IconPickerController::Options options) -> QCoro::Task<void> {
            auto shown = IconPickerDialog::show(std::move(deps), options);
            self->m_shown = co_await shown;
            // Set after m_shown, so whoever waits for m_closed reads the final answer.
            self->m_closed = true;
        }(this, std::move(deps), options);
        QObject *dialog = nullptr;
        // The dialog may be created some event loop turns later, so the lookup is repeated and the
        // last hit is kept in `dialog`.
        if (!QTest::qWaitFor([&] { return (dialog = m_overlay->findChild<QObject *>(QStringLiteral("iconPickerDialog"))) != nullptr; }, 5000))
            return nullptr;
        // Gives the dialog time to report itself opened before the caller looks up and clicks its
        // items.
        QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 5000);
        return dialog;
    }

    // Finds a shown item by object name, or null. The tests use null as proof of absence too, as
    // in the check that noneTile is gone when a search finds nothing.
    QQuickItem *item(const QString &name)
    {
        return quonta_test::shownItem(m_window->contentItem(), name);
    }

    // Centre of the item in scene coordinates, rounded to whole pixels as QTest's mouse functions
    // expect them.
    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    // Clicks the centre of an item that must exist, so a missing name fails here instead of
    // dereferencing null.
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        // Layouts are settled in the polish step. The centre is taken only afterwards, or the
        // click could land where the item used to be.
        QVERIFY(QQuickTest::qWaitForPolish(m_window.get()));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(target));
    }

    // Saves the window as it looks now, for example as icon-picker-en-all.png for the name en-all.
    void shoot(const QString &name) { QVERIFY(testsupport::saveShot(m_window.get(), QStringLiteral("icon-picker-%1.png").arg(name))); }

private slots:
    // The order counts: the engine must be up before any api call, and the app data folder is
    // pointed at a temporary one before a library is created. The library is a real one, so later
    // imports and deletions work on real files.
    void initTestCase()
    {
        quonta::waitFor(EngineLib::instance().init());
        quonta::waitFor(api::setupAppDataDir(m_appData.path()));
        m_library = quonta::waitFor(api::createLibrary({.name = QStringLiteral("Icons"), .parentDir = m_libraries.path()}));
        QVERIFY(QFileInfo(m_library).isDir());
        makeWindow();
    }

    // Builds the offscreen window. Fonts, import path, UI services and resolver are put in place
    // before the host is created, because its QML is loaded with this engine and may need them
    // from the start.
    void makeWindow()
    {
        registerThemeFonts();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_ui.provideTo(m_engine);
        quonta::provideToQml(m_engine, &m_resolver);
        quonta_test::OverlayWindow host = quonta_test::OverlayWindow::make(m_engine, 900, 760);
        // On failure the QML error text is printed, which a bare check of the pointer would hide.
        QVERIFY2(host.window, qPrintable(host.error));
        m_window = std::move(host.window);
        m_overlay = host.overlay;
    }

    // Qt Test calls this before each test function and again for each data row, so no row sees
    // another's icons, answers or updates.
    void init()
    {
        m_live.clear();
        m_asked.clear();
        // Removes the scripted answers, so dialogs are really shown unless a test calls answer().
        m_respond = {};
        // Several rows switch to French; without this the following tests would compare English
        // text with French labels.
        m_ui.localization()->apply(QStringLiteral("en"));
        // Emptied and made again, so each row starts with an existing folder that holds no icons.
        QDir(iconFolder()).removeRecursively();
        QDir().mkpath(iconFolder());
    }

    // An empty string or an invalid colour means that the option is not passed at all. The hex
    // column is alpha first: 00FF0000 is a fully transparent red.
    void opening_data()
    {
        QTest::addColumn<QString>("iconId");
        QTest::addColumn<QColor>("color"); // invalid: none given
        QTest::addColumn<QString>("themeKey");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("noColor");
        QTest::addColumn<QString>("hex");
        QTest::newRow("nothing given: standard blue, no colour") << "" << QColor() << "" << "" << true << "FF2196F3";
        QTest::newRow("full-colour custom icon opens on Custom") << "custom:c:assets/icons/a.png" << QColor(0xFF3B82F6) << ""
                                                                 << "Custom" << false << "FF3B82F6";
        QTest::newRow("transparent colour: no colour") << "material:star" << QColor::fromRgba(0x00FF0000) << "" << "" << true
                                                       << "00FF0000";
        QTest::newRow("transparent with a theme key: a colour") << "fa:heart" << QColor::fromRgba(0x00FF0000) << "primary" << ""
                                                                << false << "00FF0000";
    }

    void opening()
    {
        QFETCH(QString, iconId);
        QFETCH(QColor, color);
        QFETCH(QString, themeKey);
        QFETCH(QString, category);
        QFETCH(bool, noColor);
        QFETCH(QString, hex);
        IconPickerController::Options options;
        // Only what the row gives is set. The other options stay unset, which is a different case
        // from an empty id or key.
        if (!iconId.isEmpty())
            options.currentIconId = iconId;
        if (color.isValid())
            options.currentColor = color;
        if (!themeKey.isEmpty())
            options.currentThemeColorKey = themeKey;
        auto picker = make(options);
        QCOMPARE(picker->category(), category);
        QCOMPARE(picker->noColor(), noColor);
        QCOMPARE(picker->hexText(), hex);
        // "Apply" without changes gives back what was given (a transparent colour without a key
        // comes back as none).
        const IconPickerResult r = picker->result();
        QCOMPARE(r.iconId, iconId.isEmpty() ? std::nullopt : std::optional<QString>(iconId));
        // A transparent colour without a key counts as no colour, although the hex field still
        // shows it. With a theme key the same 00FF0000 is a real choice and has to come back.
        QCOMPARE(r.color.has_value(), !noColor);
        if (r.color)
            QCOMPARE(r.color->rgba(), color.rgba());
        QCOMPARE(r.themeColorKey, themeKey.isEmpty() ? std::nullopt : std::optional<QString>(themeKey));
        if (category == QLatin1String("Custom")) {
            // The path text is the id without its custom:c: part; the c marks a full-colour icon,
            // the m used elsewhere a mask.
            QCOMPARE(picker->customPathText(), QStringLiteral("assets/icons/a.png"));
            QVERIFY(picker->isFullColor());
        }
    }

    // A binding on one property re-evaluates only when that property changed, and the grid's
    // tiles follow the search as rows.
    void eachPropertyTellsOnlyItsOwnChange()
    {
        auto picker = make();
        QSignalSpy query(picker.get(), &IconPickerController::queryChanged);
        QSignalSpy hue(picker.get(), &IconPickerController::hueChanged);
        QSignalSpy hex(picker.get(), &IconPickerController::hexTextChanged);
        QSignalSpy category(picker.get(), &IconPickerController::categoryChanged);

        picker->setQuery(QStringLiteral("heart"));
        QCOMPARE(query.count(), 1);
        QCOMPARE(hue.count(), 0);
        QCOMPARE(hex.count(), 0);
        const QList<IconPickerCell> cells = picker->cells()->items();
        // One cell more than the entries: the no-icon tile comes first and the matches follow it.
        QCOMPARE(cells.size(), picker->entries().size() + 1);
        QCOMPARE(cells.first().kind, QStringLiteral("none"));
        QVERIFY(std::all_of(cells.cbegin() + 1, cells.cend(), [](const IconPickerCell &c) { return c.kind == QLatin1String("icon"); }));

        // One call moves hue, saturation, value and alpha together, yet hue and hex each signal
        // just once, and the search is not touched.
        picker->setHsv(120, 0.5, 0.5, 1);
        QCOMPARE(query.count(), 1);
        QCOMPARE(hue.count(), 1);
        QCOMPARE(hex.count(), 1);
        picker->setHsv(120, 0.5, 0.5, 1); // no change, no signal
        QCOMPARE(hue.count(), 1);

        picker->setQuery(QStringLiteral("nothing-has-this"));
        // With no match the no-icon tile goes too, so the grid is really empty.
        QCOMPARE(picker->cells()->count(), 0);
        picker->setCategory(QStringLiteral("Custom"));
        QCOMPARE(category.count(), 1);
        // Three changes: "heart", "nothing-has-this", and the clearing done by setCategory.
        QCOMPARE(query.count(), 3); // the category clears the search
        // Index 0 is again the no-icon tile, so the import tile is the second cell.
        QCOMPARE(picker->cells()->items().at(1).kind, QStringLiteral("import"));
    }

    // Follows the entries through search and category changes, then checks the custom icon list,
    // which is read from disk and has its own rules.
    void searchAndCategories()
    {
        auto picker = make();
        // With no search and no category the whole built-in table is listed.
        QCOMPARE(picker->entries().size(), 334);
        picker->setQuery(QStringLiteral("heart"));
        QStringList ids;
        for (const IconEntry &e : picker->entries())
            ids << e.id;
        QVERIFY(ids.contains(QStringLiteral("fa:heart")));
        QVERIFY(ids.contains(QStringLiteral("iconsax:heart")));
        // The Material heart is named "favorite". The search compares text in label and id, not
        // what a glyph looks like, so it must not turn up.
        QVERIFY(!ids.contains(QStringLiteral("material:favorite")));
        for (const IconEntry &e : picker->entries())
            QVERIFY(e.label.toLower().contains(QStringLiteral("heart")) || e.id.contains(QStringLiteral("heart")));
        // The id counts too: "fa:" finds every Font Awesome entry.
        picker->setQuery(QStringLiteral("FA:"));
        QCOMPARE(picker->entries().size(), 51);

        picker->setCategory(QStringLiteral("Fluent"));
        // Had the old search been kept, "FA:" would have filtered out all the Fluent entries
        // counted next.
        QCOMPARE(picker->query(), QString());
        QCOMPARE(picker->entries().size(), 50);
        picker->setQuery(QStringLiteral("nothing-has-this"));
        QVERIFY(picker->entries().isEmpty());

        // The search does not apply to the custom icons, listed recursively in a stable order.
        writeImage(QDir(iconFolder()).filePath(QStringLiteral("b.png")));
        QDir().mkpath(QDir(iconFolder()).filePath(QStringLiteral("sub")));
        QFile svg(QDir(iconFolder()).filePath(QStringLiteral("sub/a.svg")));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 8 8'><rect width='8' height='8'/></svg>");
        svg.close();
        // A file that is not an image; it must be missing from the list checked below.
        QFile text(QDir(iconFolder()).filePath(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.close();
        // Category first, search second: the other way round the category change would clear the
        // search.
        picker->setCategory(QStringLiteral("Custom"));
        picker->setQuery(QStringLiteral("nothing-has-this"));
        run(picker->loadCustomIcons());
        // The paths are relative to the library and use forward slashes, including the one found
        // in a sub-folder.
        QCOMPARE(picker->customIcons(), QStringList({"assets/icons/b.png", "assets/icons/sub/a.svg"}));
        QVERIFY(picker->entries().isEmpty());
    }

    // The malformed rows each break one rule. Three of them are eight characters long, the length
    // of a valid value, so a length check alone would accept them.
    void hexField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hexAfter"); // empty: nothing changes
        QTest::newRow("six digits with a hash, lower case") << "#3b82f6" << "FF3B82F6";
        QTest::newRow("eight digits") << "803B82F6" << "803B82F6";
        QTest::newRow("five digits") << "12345" << "";
        // Eight characters in all but only seven digits: the hash must be taken off before
        // counting.
        QTest::newRow("seven digits with a hash") << "#1234567" << "";
        QTest::newRow("not hexadecimal") << "GG000000" << "";
        // Eight characters again, and Qt's number parsing accepts a leading plus, so each
        // character has to be checked as a hex digit.
        QTest::newRow("a sign") << "+1234567" << "";
        // Only one hash may be removed. Dropping both would leave six valid digits and wrongly
        // accept the text.
        QTest::newRow("two hashes") << "##3b82f6" << "";
        QTest::newRow("empty") << "" << "";
    }

    // Starts from a colour tied to a theme key, so an accepted value can be seen to drop the key
    // and a rejected one to keep it.
    void hexField()
    {
        QFETCH(QString, text);
        QFETCH(QString, hexAfter);
        auto picker = make({.currentColor = QColor(0xFF22C55E), .currentThemeColorKey = QStringLiteral("secondary")});
        const IconPickerResult before = picker->result();
        m_live.clear();
        const bool taken = picker->submitHex(text);
        QCOMPARE(taken, !hexAfter.isEmpty());
        if (hexAfter.isEmpty()) {
            // A rejected text must leave no trace: same result, the field back to the old colour,
            // and no live update.
            QCOMPARE(picker->result(), before);
            QCOMPARE(picker->hexText(), QStringLiteral("FF22C55E"));
            QVERIFY(m_live.isEmpty());
            return;
        }
        QCOMPARE(picker->hexText(), hexAfter);
        // The text is read as one number with alpha first: 803B82F6 becomes 0x803B82F6, that is
        // alpha 0x80 over the colour 3B82F6.
        QCOMPARE(picker->result().color->rgba(), hexAfter.toUInt(nullptr, 16));
        // A typed colour is a free colour, so it no longer follows the theme role chosen before.
        QCOMPARE(picker->result().themeColorKey, std::nullopt);
        QCOMPARE(m_live.size(), 1);
        if (text == QLatin1String("#3b82f6")) {
            // That is the preset's exact value: the preset swatch is the selected one.
            QVERIFY(IconPickerController::presetColors().contains(picker->hsvColor().rgba()));
        }
    }

    void themeChipsAndColours()
    {
        auto picker = make();
        const QList<ThemeColorChip> chips = picker->themeChips()->items();
        QCOMPARE(chips.size(), 14);
        // Looked up by key, so the fallback checks do not depend on the order of the chips.
        QHash<QString, QColor> colorOf;
        for (const ThemeColorChip &c : chips)
            colorOf.insert(c.key, c.color);
        // A scheme without a tertiary colour or containers shows their fallbacks.
        QCOMPARE(colorOf.value(QStringLiteral("tertiary")), fixedRoles().secondary);
        QCOMPARE(colorOf.value(QStringLiteral("primaryContainer")), fixedRoles().primary);
        QCOMPARE(colorOf.value(QStringLiteral("inverseSurface")), fixedRoles().onSurface);
        QCOMPARE(chips.first().label, QStringLiteral("Primary"));
        // The language changes while the picker exists; its chips must give the new labels without
        // being built again. Index 13 is the last of the 14.
        m_ui.localization()->apply(QStringLiteral("fr"));
        QCOMPARE(picker->themeChips()->items().at(13).label, QStringLiteral("Surface max."));

        picker->selectThemeColor(QStringLiteral("primary"));
        QCOMPARE(picker->themeColorKeyText(), QStringLiteral("primary"));
        QCOMPARE(picker->hsvColor().rgba(), fixedRoles().primary.rgba());
        QCOMPARE(picker->hexText(), QStringLiteral("FF112233"));

        // No colour keeps the free colour for the sliders; any move chooses a colour again.
        picker->clearColor();
        QVERIFY(picker->noColor());
        QCOMPARE(picker->result().color, std::nullopt);
        QCOMPARE(picker->result().themeColorKey, std::nullopt);
        QCOMPARE(picker->hexText(), QStringLiteral("FF112233"));
        // Each value out of range is held at its limit: hue 400 becomes 360, saturation 2 becomes
        // 1 and value -1 becomes 0. Alpha 0.5 is in range and gives 127.5 of 255, rounded to 128.
        picker->setHsv(400, 2, -1, 0.5);
        QVERIFY(!picker->noColor());
        QCOMPARE(picker->hue(), 360.0);
        QCOMPARE(picker->saturation(), 1.0);
        QCOMPARE(picker->value(), 0.0);
        QCOMPARE(picker->result().color->alpha(), 128);
    }

    // Five calls, five updates: custom icon, colour, no icon, icon and tab switch. Each update
    // carries the whole choice, not just the part that changed.
    void liveUpdates()
    {
        auto picker = make({.currentColor = QColor(0xFFEF4444)});
        // False asks for the mask form, which gives the custom:m: prefix expected below.
        picker->selectCustomIcon(QStringLiteral("assets/icons/x.png"), false);
        picker->setColor(QColor(0xFF3B82F6));
        QCOMPARE(m_live.last().iconId, std::optional<QString>(QStringLiteral("custom:m:assets/icons/x.png")));
        QCOMPARE(m_live.last().color->rgba(), 0xFF3B82F6u);
        picker->selectNoIcon();
        QCOMPARE(m_live.last().iconId, std::nullopt);
        QVERIFY(!picker->isFullColor());
        picker->selectIcon(QStringLiteral("simple:github"));
        // Reports the choice again although nothing in it changed, which makes the fifth update.
        picker->tabSwitched();
        QCOMPARE(m_live.size(), 5);
        QCOMPARE(m_live.last().iconId, std::optional<QString>(QStringLiteral("simple:github")));
        // Search and categories are no changes of the choice.
        picker->setQuery(QStringLiteral("x"));
        picker->setCategory(QStringLiteral("Line"));
        QCOMPARE(m_live.size(), 5);
    }

    // The mode answer is a QVariant, so that a third state besides false for mask and true for
    // original can be given.
    void importThroughTheEngine_data()
    {
        QTest::addColumn<QVariant>("mode"); // invalid: the mode dialog is dismissed
        QTest::addColumn<QString>("selected");
        QTest::newRow("mask") << QVariant(false) << "custom:m:assets/icons/glyph.png";
        QTest::newRow("original") << QVariant(true) << "custom:c:assets/icons/glyph.png";
        QTest::newRow("dismissed: listed, not selected") << QVariant() << "";
    }

    // The file dialog and the mode dialog are answered by the script, but the copy into the
    // library is done by the real engine.
    void importThroughTheEngine()
    {
        QFETCH(QVariant, mode);
        QFETCH(QString, selected);
        const QString source = writeImage(m_files.filePath(QStringLiteral("glyph.png")));
        answer({{QStringLiteral("IconFileDialog"), source}, {QStringLiteral("CustomIconModeDialog"), mode}});
        auto picker = make();
        run(picker->importIconInteractively());
        QCOMPARE(m_asked, QStringList({"IconFileDialog", "CustomIconModeDialog"}));
        QVERIFY(QFile::exists(QDir(iconFolder()).filePath(QStringLiteral("glyph.png"))));
        // Holds for the dismissed row as well: the file is imported before the mode matters, so it
        // is listed even when no icon gets selected.
        QCOMPARE(picker->customIcons(), QStringList({"assets/icons/glyph.png"}));
        // For the dismissed row this is empty: the picker started without an icon and still has
        // none.
        QCOMPARE(picker->currentIconIdText(), selected);
        QVERIFY(picker->importError().isEmpty());
    }

    void importFailureIsTold_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("English") << "en" << "Failed to import icon: ";
        QTest::newRow("French") << "fr" << "Échec de l'importation de l'icône : ";
    }

    // Imports a text file to make the import fail. The picker starts with an icon chosen, so a
    // failure that wrongly cleared the choice would be noticed.
    void importFailureIsTold()
    {
        QFETCH(QString, language);
        QFETCH(QString, prefix);
        m_ui.localization()->apply(language);
        QFile notAnImage(m_files.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notAnImage.open(QIODevice::WriteOnly));
        notAnImage.write("hello");
        notAnImage.close();
        answer({});
        auto picker = make({.currentIconId = QStringLiteral("material:star")});
        QSignalSpy told(picker.get(), &IconPickerController::importErrorChanged);
        run(picker->importIconFile(notAnImage.fileName()));
        QCOMPARE(told.size(), 1);
        QVERIFY2(picker->importError().startsWith(prefix), qPrintable(picker->importError()));
        // Something must follow the translated prefix, so the user also reads a reason.
        QVERIFY(picker->importError().size() > prefix.size());
        // Nothing else changed and no mode was asked.
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(picker->currentIconIdText(), QStringLiteral("material:star"));
        QVERIFY(picker->customIcons().isEmpty());
    }

    // Both an explicit "no" and a dismissed dialog must keep the file. The sub-folder column is
    // true wherever sub/a.png is left in place.
    void deletion_data()
    {
        QTest::addColumn<QString>("path");    // the icon asked to be deleted
        QTest::addColumn<QVariant>("confirm");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<bool>("subFolderLeft");
        QTest::newRow("in a sub-folder: the emptied folder goes") << "assets/icons/sub/a.png" << QVariant(true) << true << false;
        QTest::newRow("at the top: icons stays") << "assets/icons/top.png" << QVariant(true) << true << true;
        QTest::newRow("cancelled") << "assets/icons/sub/a.png" << QVariant(false) << false << true;
        QTest::newRow("dismissed") << "assets/icons/sub/a.png" << QVariant() << false << true;
        // Starts like an icon path but climbs two levels, from assets/icons to the library root,
        // where outside.png lies. Even a confirmed deletion must leave it alone.
        QTest::newRow("outside the icon folder") << "assets/icons/../../outside.png" << QVariant(true) << false << true;
    }

    // Sets up the same three files for each row, deletes one path, then checks disk, choice and
    // list against each other.
    void deletion()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, confirm);
        QFETCH(bool, deleted);
        QFETCH(bool, subFolderLeft);
        writeImage(QDir(iconFolder()).filePath(QStringLiteral("sub/a.png")));
        writeImage(QDir(iconFolder()).filePath(QStringLiteral("top.png")));
        const QString outside = writeImage(QDir(m_library).filePath(QStringLiteral("outside.png")));
        answer({{QStringLiteral("GlassConfirmationDialog"), confirm}});
        // The icon to be deleted is also the chosen one, so the effect on the choice can be
        // checked.
        auto picker = make({.currentIconId = QStringLiteral("custom:m:") + path});
        run(picker->loadCustomIcons());
        run(picker->deleteCustomIconConfirmed(path));
        // The question comes exactly once in every row, the one outside the folder included; there
        // the refusal comes after a "yes".
        QCOMPARE(m_asked, QStringList({"GlassConfirmationDialog"}));
        QCOMPARE(QFile::exists(QDir(m_library).filePath(path)), !deleted);
        QCOMPARE(QFileInfo(QDir(iconFolder()).filePath(QStringLiteral("sub"))).isDir(), subFolderLeft);
        QVERIFY(QFileInfo(iconFolder()).isDir());
        QVERIFY(QFile::exists(outside));
        // Deleting the chosen icon chooses none; the list follows the folder.
        QCOMPARE(picker->currentIconId().has_value(), !deleted);
        // A path is listed only if it survived and lies in the icon folder. The outside file
        // survives too but was never listed, hence the second condition.
        QCOMPARE(picker->customIcons().contains(path), !deleted && path.startsWith(QLatin1String("assets/icons/sub")));
        // It lies in the library root, which init() does not empty, so it is removed by hand.
        QFile::remove(outside);
    }

    // The confirmation is answered with "yes", so the file's survival is due to the empty library
    // path and not to a refused question.
    void deletingWithoutLibraryDoesNothing()
    {
        writeImage(QDir(iconFolder()).filePath(QStringLiteral("top.png")));
        answer({{QStringLiteral("GlassConfirmationDialog"), true}});
        IconPickerController picker({.dialogs = &m_dialogs}, {});
        run(picker.loadCustomIcons());
        QVERIFY(picker.customIcons().isEmpty());
        run(picker.deleteCustomIconConfirmed(QStringLiteral("assets/icons/top.png")));
        QVERIFY(QFile::exists(QDir(iconFolder()).filePath(QStringLiteral("top.png"))));
    }

    // The dialog in both languages: the All view, the Custom view with an imported icon and the
    // colour tab; a drag moves it, "Apply" answers the choice, the close button nothing.
    void dialog_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("apply");
        QTest::newRow("English") << "en" << "Choose Icon or Color" << "Apply";
        QTest::newRow("French") << "fr" << "Choisir une icône ou une couleur" << "Appliquer";
    }

    // Walks through one whole session per language: look, search, custom icons, colour tab, drag
    // and apply, then a second dialog for colours only.
    void dialog()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, apply);
        m_ui.localization()->apply(language);
        writeImage(QDir(iconFolder()).filePath(QStringLiteral("logo.png")), 0xFF22C55E);
        // Placed in a sub-folder, so the Custom view also has to show icons found below the top
        // level.
        writeImage(QDir(iconFolder()).filePath(QStringLiteral("set/badge.png")), 0xFFEC4899);
        QObject *dialog = showDialog({.currentColor = QColor(0xFF3B82F6), .currentIconId = QStringLiteral("fluent:heart")});
        QVERIFY(dialog);
        QCOMPARE(item(QStringLiteral("pickerTitle"))->property("text").toString(), title);
        QCOMPARE(item(QStringLiteral("pickerApply"))->property("label").toString(), apply);
        QVERIFY(item(QStringLiteral("pickerTabBar")));
        // The grid: the no-icon tile, then the registry with its real glyphs.
        QTRY_VERIFY(item(QStringLiteral("tile_material:folder")));
        QVERIFY(item(QStringLiteral("noneTile")));
        // Opening told the window's resolver the library, so custom icons draw.
        QCOMPARE(m_resolver.libraryRootText(), m_library);
        shoot(language + QStringLiteral("-all"));
        // A search across the sets: every set's own glyph, SVG or font.
        auto *picker = dialog->property("controller").value<IconPickerController *>();
        QVERIFY(picker);
        picker->setQuery(QStringLiteral("heart"));
        QTRY_VERIFY(item(QStringLiteral("tile_ion:heart")));
        QVERIFY(!item(QStringLiteral("tile_material:folder")));
        shoot(language + QStringLiteral("-search"));
        picker->setQuery(QStringLiteral("nothing-has-this"));
        QTRY_VERIFY(item(QStringLiteral("noIconsFound")));
        QVERIFY(!item(QStringLiteral("noneTile")));
        picker->setQuery(QString());

        click(item(QStringLiteral("category_Custom")));
        // Waits for the nested icon, the later of the two, since the folder may still be being
        // read after the click.
        QTRY_VERIFY(item(QStringLiteral("customTile_assets/icons/set/badge.png")));
        QVERIFY(item(QStringLiteral("importTile")));
        QVERIFY(item(QStringLiteral("customTile_assets/icons/logo.png")));
        shoot(language + QStringLiteral("-custom"));

        click(item(QStringLiteral("pickerTab_1")));
        QTRY_VERIFY(item(QStringLiteral("satValBox")));
        QVERIFY(item(QStringLiteral("themeChip_primary")));
        shoot(language + QStringLiteral("-color"));
        click(item(QStringLiteral("preset_0")));

        // Dragged by its header, the dialog follows the pointer.
        QQuickItem *titleItem = item(QStringLiteral("pickerTitle"));
        // Grabbed 120 pixels right of the title's centre. The title's old position is kept to
        // measure how far the dialog travels.
        const QPoint from = centreOf(titleItem) + QPoint(120, 0);
        const QPointF before = titleItem->mapToScene(QPointF(0, 0));
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, from);
        // Ten small moves of 6 by 3 pixels add up to the release point at 60, 30. A drag is
        // recognised from movement while the button is down, so a press and release alone would
        // not do.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_window.get(), from + QPoint(step * 6, step * 3));
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 30));
        QTRY_COMPARE(titleItem->mapToScene(QPointF(0, 0)), before + QPointF(60, 30));

        click(item(QStringLiteral("pickerApply")));
        QTRY_VERIFY(m_closed);
        QVERIFY(m_shown);
        // The icon was never touched and comes back as given, while the colour is that of the
        // preset clicked before the drag.
        QCOMPARE(m_shown->iconId, std::optional<QString>(QStringLiteral("fluent:heart")));
        QCOMPARE(m_shown->color->rgba(), 0xFFEF4444u);

        // Colour-only: no tab bar, its own title; closing answers nothing.
        QVERIFY(showDialog({.colorOnly = true}));
        QVERIFY(!item(QStringLiteral("pickerTabBar")));
        QVERIFY(item(QStringLiteral("colorTab")));
        QCOMPARE(item(QStringLiteral("pickerTitle"))->property("text").toString(),
                 language == QLatin1String("fr") ? QStringLiteral("Choisir une couleur") : QStringLiteral("Choose Color"));
        // m_closed turning true with m_shown still empty shows that the dialog ended without an
        // answer, as opposed to still being open.
        click(item(QStringLiteral("pickerCloseButton")));
        QTRY_VERIFY(m_closed);
        QVERIFY(!m_shown);
    }
};

QTEST_MAIN(IconPickerTest)
#include "icon_picker_test.moc"
