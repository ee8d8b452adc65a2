// The smart folder sections and the editor in a real offscreen window over a temporary library,
// in English and French: the pinned and smart folder sections with their counts and pin marks,
// a click showing a smart folder, the editor with a rule of every input kind, the search fields
// dialog and the calendar. Pictures in $QUONTA_SHOT_DIR when it is set.
#include "api/folders.h"
#include "api/smart_folders.h"
#include "api/tags/write.h"
#include "bridge/wait_for.h"
#include "core/navigation/center_filters_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "features/icons/icon_resolver.h"
#include "features/center_filter/color_picker_controller.h"
#include "features/smart_folders/smart_folder_hud.h"
#include "features/smart_folders/logic/rule_values.h"
#include "features/smart_folders/smart_folders_store.h"
#include "library_panel_state.h"
#include "localization/localization.h"
#include "support/screenshots.h"
#include "support/temporary_libraries.h"
#include "widgets/offscreen_stage.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Drives the library panel and the smart folder editor with real clicks and state calls, then
// checks what the window shows and what the engine stored. initTestCase seeds one library and
// opens one window and one AppScope, which the tests share. init puts fresh QML on the stage
// before a run, and cleanup resets the editor and clears the stage after it. The tests run once
// per language through languages_data. The expected counts rest on the seeded pictures, so a test
// that adds a smart folder or filter chips has to remove them again.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterFilterPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LibraryPanelPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SmartFoldersPlugin)

namespace {

// Milliseconds. The QTRY macros go on as soon as their condition holds, so the full ten seconds
// are spent when something fails.
constexpr int kWait = 10000;

// Joins with "and". The value may be left out for an operator such as isEmpty, which compares with
// nothing.
SmartFolderRule rule(FieldType f, Operator o, const QString &v = {})
{
    return {Conjunction::and_, f, o, v};
}

// The sidebar takes the left 260 pixels and the editor the other 1020. The scope starts as null
// and is set by init() after the piece is placed. panel() depends on the object name "panel".
constexpr auto kPiece = R"(
import Quonta.Core
import Quonta.LibraryPanel
import Quonta.SmartFolders
Item {
    id: piece
    width: 1280
    height: 820
    property AppScope scope: null
    QuontaGlassContainer {
        width: 260
        height: parent.height
        surface: QuontaGlassContainer.Sidebar
        LibraryPanel { objectName: "panel"; anchors.fill: parent; scope: piece.scope }
    }
    SmartFolderFloatingHud { x: 260; width: parent.width - 260; height: parent.height; scope: piece.scope }
}
)";

} // namespace

// Members here last for the whole run, apart from m_piece, which init() renews. State left in the
// scope or the library therefore reaches the next test unless it is undone.
class SmartFoldersViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    OffscreenStage m_stage;
    // The QML engine is given this object's address in initTestCase, so it is a member and not a
    // local there.
    IconResolver m_icons{nullptr};
    // Built in initTestCase once the library is filled. The QML holds a raw pointer to it, which
    // is why cleanup clears the stage while the scope still exists.
    std::unique_ptr<AppScope> m_scope;
    // Points at what init() placed. It is stale once the stage is cleared, so valueDialogs, which
    // clears the stage itself, works with its own root item instead.
    QQuickItem *m_piece = nullptr;
    SmartFolder m_parent, m_child, m_top;

    // Needs the scope to be set on the piece, and reads the panel's state object through its QML
    // property.
    LibraryPanelState *panel() const
    {
        return childNamed(m_piece, QStringLiteral("panel"))->property("state").value<LibraryPanelState *>();
    }
    // Lists the visible items with this object name, depth first and parents before children.
    // Callers count on that order when they take value(1) or last(). With no match the list is
    // empty and value(0) gives null.
    QList<QQuickItem *> findAll(const QString &name) const
    {
        QList<QQuickItem *> found;
        QQuickItem *root = m_stage.window()->contentItem();
        // Climbs above the content item, so that items placed beside it in the window are searched
        // as well.
        while (root->parentItem())
            root = root->parentItem();
        // A std::function, because the lambda has to call itself by name.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == name && child->isVisible())
                    found << child;
                walk(child);
            }
        };
        walk(root);
        return found;
    }
    // Writes the smart folder rows as text that one comparison can check: a dot per level of
    // depth, the label, the count and a star when pinned. A pinned child at depth 1 with one
    // picture reads ".Wide summer:1*". Rows of other kinds are skipped.
    QStringList smartRows() const
    {
        QStringList out;
        for (const LibraryPanelRow &row : panel()->rows()->items())
            if (row.kind == QLatin1String("smartFolder"))
                out << QStringLiteral("%1%2:%3%4").arg(QString(row.depth, QLatin1Char('.')), row.label).arg(row.count).arg(row.pinned ? "*" : "");
        return out;
    }
    // The click goes to the window at the item's centre, so the item must be scrolled into view
    // and laid out first.
    void click(QQuickItem *item) { QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(item)); }
    // The locale is part of the file name, so the French run does not overwrite the English
    // picture. A failed QVERIFY here marks the test as failed but leaves this helper alone, and
    // the calling test goes on.
    void shoot(const QString &name)
    {
        QVERIFY(testsupport::saveShot(m_stage.window(), QStringLiteral("smart-folders-%1-%2.png").arg(name, m_stage.ui().localization()->localeName())));
    }
    // The editor state belongs to the shared scope and outlives the QML piece, which is why
    // cleanup() resets it.
    SmartFolderHud *hud() const { return SmartFoldersStore::of(*m_scope).smartFolderHudProvider(); }

private slots:
    void initTestCase()
    {
        // The engine has to run before a library can be opened, and the api calls below write to
        // the library opened here.
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("SmartView"));
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < 4; ++i) {
            // Widths are 40, 60, 80 and 100 with a height of 40: the first picture is square and
            // the other three are horizontal. The smart folder counts depend on this.
            QImage image(40 + i * 20, 40, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 80, 200, 220));
            pictures.append({QStringLiteral("img%1.png").arg(i), image});
        }
        const QStringList ids = m_libraries.importPictures(pictures);
        Tag summer;
        summer.name = QStringLiteral("Summer");
        const QString summerId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = summer}));
        // The first two pictures get the tag, so the "Summer" rule counts 2.
        quonta::waitFor(api::addTagToAssets({.assetIds = ids.mid(0, 2), .group = QStringLiteral("default"), .tagId = summerId}));
        const QString trips = quonta::waitFor(api::createFolder({.name = QStringLiteral("Trips"), .parentId = std::nullopt})).id;
        quonta::waitFor(api::addAssetsToFolder({.assetIds = ids.mid(1, 2), .folderId = trips}));
        // Pinning gives the pinned folder section its row, which sections() waits for.
        quonta::waitFor(api::updateFolderProperties({.description = std::nullopt, .folderId = trips, .isPinned = true, .status = std::nullopt}));
        // The colour is alpha, red, green and blue in one number. With full alpha it is too large
        // for a signed 32-bit int, hence the qint64.
        m_parent = {.id = QStringLiteral("p"), .name = QStringLiteral("Summer"), .query = {{rule(FieldType::tag, Operator::listAny, R"(["Summer"])")}},
                    .color = qint64(0xFFFF9800), .createdAt = 1};
        // Three pictures are horizontal, yet the expected count is 1: a child also has to meet its
        // parent's rule, and of the two "Summer" pictures just the 60 by 40 one is horizontal.
        m_child = {.id = QStringLiteral("c"), .name = QStringLiteral("Wide summer"),
                   .query = {{rule(FieldType::shape, Operator::eq, QStringLiteral("horizontal"))}}, .parentId = QStringLiteral("p"), .createdAt = 2};
        m_top = {.id = QStringLiteral("t"), .name = QStringLiteral("Everything"), .query = {{rule(FieldType::mediaType, Operator::listAny, QStringLiteral("image"))}},
                 .createdAt = 3};
        // Stored as child, top, parent, which differs from the createdAt order 2, 3, 1. The child
        // names its parent "p" before that record exists.
        for (const SmartFolder &f : {m_child, m_top, m_parent})
            quonta::waitFor(api::createSmartFolder(f));

        // Created after the seeding, so its providers read a library that is already filled.
        m_scope = std::make_unique<AppScope>();
        QVERIFY(m_stage.open(QSize(1280, 820)));
        // The engine is taken from the stage item, so this has to follow open().
        quonta::provideToQml(*qmlEngine(m_stage.stage()), &m_icons);
        // This is a toggle, so it belongs here and not in init(), where a second run would take
        // the pin off again.
        quonta::waitFor(SmartFoldersStore::of(*m_scope).pinnedSmartFoldersProvider()->togglePin(QStringLiteral("c")));
    }

    // Qt Test calls this before each data row, so both languages start with a new piece.
    void init()
    {
        m_piece = m_stage.place(kPiece);
        QVERIFY(m_piece);
        m_piece->setProperty("scope", QVariant::fromValue(m_scope.get()));
    }
    void cleanup()
    {
        // Closes an editor that a test left open, so that its draft does not show up in the next
        // piece.
        hud()->reset();
        m_stage.clear();
    }

    // Qt Test finds a test's data by the name with "_data" added, so the tests forward to this
    // table through a function of their own.
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }

    // The sections: pinned folders and smart folders, the tree with its counts and pin marks;
    // a click shows a smart folder in the grid and lights its rows.
    void sections_data() { languages_data(); }
    void sections()
    {
        QFETCH(QString, language);
        // Smart folder names are the user's data and are not translated, so the same rows are
        // expected in both languages.
        m_stage.ui().localization()->apply(language);
        // Engine order: Wide summer, Everything, Summer; the child follows its parent.
        QTRY_COMPARE_WITH_TIMEOUT(smartRows(), (QStringList{"Wide summer:1", "Everything:4", "Summer:2", ".Wide summer:1*"}), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("pinnedFolderRow")).isEmpty(), kWait);
        // Index 1 is "Everything", the second of the rows compared above, and its id is "t".
        click(findAll(QStringLiteral("smartFolderRow")).value(1));
        QTRY_VERIFY_WITH_TIMEOUT(SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->state(), kWait);
        QCOMPARE(SmartFoldersScope::of(*m_scope).activeSmartFolderProvider()->state()->id, QStringLiteral("t"));
        shoot(QStringLiteral("sections"));
    }

    // The editor with a rule of every input kind; the search fields dialog and the calendar.
    void editor_data() { languages_data(); }
    void editor()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        using F = FieldType;
        using O = Operator;
        // The copy keeps the id "t" of the stored "Everything". The test does not save it, so the
        // stored folder and its count stay as they were.
        SmartFolder many = m_top;
        many.name = QStringLiteral("Many rules");
        many.color = qint64(0xFF4CAF50);
        // Values are text whatever their kind: a date in milliseconds, a size in bytes (10 *
        // 1048576 = 10485760), lists and searches as JSON. The second rule wants the tag "Summer"
        // and the last one wants no tags, so the joined rules can match nothing. The search rule
        // has to stay first, because the scopes check below reads index 0.
        many.query.rules = {
            rule(F::searchText, O::contains, R"({"query":"beach","scopes":["title","tags"]})"),
            rule(F::tag, O::listAny, R"(["Summer"])"),
            rule(F::rating, O::gte, "3"),
            rule(F::dateImported, O::gte, QString::number(QDateTime(QDate(2024, 3, 5), QTime(0, 0)).toMSecsSinceEpoch())),
            rule(F::fileSize, O::lt, QString::number(10 * 1048576)),
            rule(F::duration, O::gte, "90"),
            rule(F::filename, O::contains, "img"),
            rule(F::color, O::listAny, R"([{"hex":"FF0000","tolerance":20},{"hex":"2196F3","tolerance":50}])"),
            rule(F::reaction, O::listAny, R"(["👍"])"),
            rule(F::shape, O::eq, "horizontal"),
            rule(F::width, O::gt, "100"),
            rule(F::folder, O::listAny, R"(["Trips"])"),
            rule(F::isFavorite, O::eq, "true"),
            rule(F::extension_, O::contains, "jp"),
            rule(F::tag, O::isEmpty),
        };
        // The hidden editor's name field leaves the keys to the window until the editor opens.
        const auto focusedName = [this] {
            QQuickItem *focused = m_stage.window()->activeFocusItem();
            return focused ? focused->objectName() : QString();
        };
        // Has to be checked before openForEdit, which moves the focus to the name field.
        QVERIFY(focusedName() != QLatin1String("smartFolderName"));
        hud()->openForEdit(many);
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("smartFolderHud")).isEmpty(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(), QStringLiteral("smartFolderName"), kWait);
        // The count is worked out asynchronously. Its text is compared below, so the loading state
        // has to be over first.
        QTRY_VERIFY_WITH_TIMEOUT(!hud()->isLoadingCount(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(findAll(QStringLiteral("ruleRow_3")).size() == 1, kWait);
        QCOMPARE(findAll(QStringLiteral("ruleLead")).value(0)->property("text").toString(), language == "fr" ? QStringLiteral("Où") : QStringLiteral("Where"));
        QCOMPARE(findAll(QStringLiteral("smartFolderCount")).value(0)->property("text").toString(),
                 language == "fr" ? QStringLiteral("aucune correspondance trouvée") : QStringLiteral("no matches found"));
        // The card stays within 280 pixels and scrolls; "Add Rule" stays reachable.
        QQuickItem *rules = findAll(QStringLiteral("smartFolderRules")).value(0);
        QVERIFY(rules->height() <= 256);
        shoot(QStringLiteral("editor"));
        // Centres the view on the content: with 900 pixels of rules in a height of 256, contentY
        // becomes 450 - 128 = 322.
        rules->setProperty("contentY", rules->property("contentHeight").toReal() / 2 - rules->height() / 2);
        shoot(QStringLiteral("editor-middle"));
        // The furthest position that still fills the view: 900 - 256 = 644 with the same sizes.
        rules->setProperty("contentY", rules->property("contentHeight").toReal() - rules->height());
        shoot(QStringLiteral("editor-end"));

        // A name of blanks cannot be saved.
        hud()->updateTitle(QStringLiteral("   "));
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("smartFolderSave")).value(0)->isEnabled(), kWait);
        // Gives the draft a valid name again for the steps that follow.
        hud()->updateTitle(QStringLiteral("Many rules"));

        // Back to the top, so that the controls of the first rules are in view for the clicks.
        rules->setProperty("contentY", 0);
        // Waits for the layout to settle, since click() works out its point from the current
        // geometry.
        QVERIFY(QQuickTest::qWaitForPolish(m_stage.window()));
        click(findAll(QStringLiteral("valueSearchScopes")).value(0));
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("scopesDone")).isEmpty(), kWait);
        shoot(QStringLiteral("scopes"));
        click(findAll(QStringLiteral("scopesAll")).value(0));
        click(findAll(QStringLiteral("scopesDone")).value(0));
        // The rule began with two scopes, title and tags. Choosing all of them and confirming has
        // to write 19 into the draft's own JSON.
        QTRY_COMPARE_WITH_TIMEOUT(SmartFolderSearchRuleValue::fromJson(hud()->state().rules.at(0).value).scopes.size(), 19, kWait);

        click(findAll(QStringLiteral("valueDate")).value(0));
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("datePickerGrid")).isEmpty(), kWait);
        shoot(QStringLiteral("calendar"));
        // Closes the calendar without picking a date.
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
    }

    // A colour rule keeps each colour's own fuzziness and its mode (the operator) through an
    // edit in the picker, a save and a second opening; the picker shows no mode of its own.
    void colorRuleKeepsEachTolerance_data() { languages_data(); }
    void colorRuleKeepsEachTolerance()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        // The language is part of the id, so a run that stops before its delete does not clash
        // with the next one.
        SmartFolder colours{.id = QStringLiteral("colours-") + language, .name = QStringLiteral("Colours"),
                            .query = {{rule(FieldType::color, Operator::listNone,
                                            R"([{"hex":"FF0000","tolerance":20},{"hex":"00FF00","tolerance":70}])")}},
                            .createdAt = 4};
        // Stored first, so that the edit works on a record the engine already holds.
        quonta::waitFor(api::createSmartFolder(colours));
        hud()->openForEdit(colours);
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("valueColors")).isEmpty(), kWait);
        click(findAll(QStringLiteral("valueColors")).value(0));
        // The object name holds both the colour and its fuzziness, so finding the item checks the
        // two together.
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("chosen_#FF0000 · ±20")).isEmpty(), kWait);
        QVERIFY(!findAll(QStringLiteral("chosen_#00FF00 · ±70")).isEmpty());
        QVERIFY(findAll(QStringLiteral("colorMode_exclude")).isEmpty());
        QQuickItem *black = findAll(QStringLiteral("ready_000000")).value(0);
        QVERIFY(black);
        // Reaches the picker's controller directly, which sets an exact fuzziness without dragging
        // the slider.
        auto *controller = findAll(QStringLiteral("colorFilterPicker")).value(0)->findChild<ColorPickerController *>();
        QVERIFY(controller);

        // Black joins at the current fuzziness (the last colour's), then the slider gives it
        // its own; the other two keep theirs.
        click(black);
        // Black has to be in the list before the fuzziness changes, or the change would not be
        // about black.
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("readyCheck")).isEmpty(), kWait);
        controller->setTolerance(35);
        // Compares the whole text, so the order counts too: black is added last. Without its own
        // 35 it would still carry the 70 it joined with.
        QTRY_COMPARE_WITH_TIMEOUT(hud()->state().rules.at(0).value,
                                  QStringLiteral(R"([{"hex":"FF0000","tolerance":20},{"hex":"00FF00","tolerance":70},{"hex":"000000","tolerance":35}])"),
                                  kWait);
        QVERIFY(hud()->state().rules.at(0).operator_ == Operator::listNone);
        QVERIFY(!findAll(QStringLiteral("chosen_#000000 · ±35")).isEmpty());
        shoot(QStringLiteral("color-rule"));
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);

        QVERIFY(quonta::waitFor(hud()->save()));
        // Reads back from the engine, since the editor's state alone would not prove that the save
        // arrived.
        const QList<SmartFolder> stored = quonta::waitFor(api::getAllSmartFolders());
        const auto saved = std::find_if(stored.cbegin(), stored.cend(), [&](const SmartFolder &f) { return f.id == colours.id; });
        QVERIFY(saved != stored.cend());
        QCOMPARE(saved->query.rules.size(), 1);
        QVERIFY(saved->query.rules.at(0).operator_ == Operator::listNone);
        // Parsed before comparing, so the check is on colours and fuzziness and not on how the
        // JSON is written.
        QCOMPARE(parseSmartFolderColorRuleValue(saved->query.rules.at(0).value),
                 (QList<SmartFolderColorRuleEntry>{{QStringLiteral("FF0000"), 20}, {QStringLiteral("00FF00"), 70}, {QStringLiteral("000000"), 35}}));

        // Opened again, the picker starts from the stored fuzziness of every colour.
        QTRY_VERIFY_WITH_TIMEOUT(findAll(QStringLiteral("colorFilterPicker")).isEmpty(), kWait);
        hud()->openForEdit(*saved);
        QTRY_COMPARE_WITH_TIMEOUT(findAll(QStringLiteral("colorChip")).size(), 3, kWait);
        // Past the chips: a chip itself takes its colour out.
        QQuickItem *box = findAll(QStringLiteral("valueColors")).value(0);
        // Aims 4 pixels inside the right edge at half height: a box of 200 by 30 is clicked at
        // (196, 15), then mapped to the window.
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, box->mapToScene(QPointF(box->width() - 4, box->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("chosen_#000000 · ±35")).isEmpty(), kWait);
        QVERIFY(!findAll(QStringLiteral("chosen_#FF0000 · ±20")).isEmpty());
        QVERIFY(!findAll(QStringLiteral("chosen_#00FF00 · ±70")).isEmpty());
        QTest::keyClick(m_stage.window(), Qt::Key_Escape);
        // Brings the library back to its three smart folders for the runs that follow.
        quonta::waitFor(api::deleteSmartFolder(colours.id));
    }

    // The value dialogs: each one photographed; an edit typed just before the popup closes is
    // applied on the way out.
    void valueDialogs_data() { languages_data(); }
    void valueDialogs()
    {
        QFETCH(QString, language);
        m_stage.ui().localization()->apply(language);
        // Takes away the piece from init() to make room for the dialogs. m_piece is not used after
        // this.
        m_stage.clear();
        CenterFiltersNotifier *chips = NavigationScope::of(*m_scope).centerFiltersProvider();
        // The chips live in the shared scope, so the counts of 1 below need an empty start.
        chips->clear();
        // openText and closeText are there because C++ can call a root function by name but cannot
        // reach the popup's id. The popup holds a second text search dialog besides the one in the
        // row.
        QQuickItem *dialogs = m_stage.place(R"(
import Quonta.Core
import Quonta.CenterFilter
Row {
    id: root
    property AppScope scope: null
    function openText() { textPopup.openAt(anchorBox) }
    function closeText() { textPopup.close() }
    x: 20; y: 20; spacing: 16
    DateRangeFilterDialog { scope: parent.scope; kind: "DateAdded"; label: "Date Added" }
    Column {
        spacing: 16
        DimensionsFilterDialog { scope: parent.parent.scope }
        FileSizeFilterDialog { scope: parent.parent.scope }
    }
    Column {
        spacing: 16
        DurationFilterDialog { scope: parent.parent.scope }
        TextSearchFilterDialog { scope: parent.parent.scope }
    }
    Item {
        id: anchorBox
        objectName: "anchorBox"
        width: 10; height: 10
        FilterPickerPopup {
            id: textPopup
            popupWidth: 300
            picker: Component { TextSearchFilterDialog { scope: root.scope } }
        }
    }
}
)");
        QVERIFY(dialogs);
        dialogs->setProperty("scope", QVariant::fromValue(m_scope.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!findAll(QStringLiteral("preset_Today")).isEmpty(), kWait);
        click(findAll(QStringLiteral("preset_Yesterday")).value(0));
        QTRY_COMPARE_WITH_TIMEOUT(chips->state().size(), 1, kWait);
        QCOMPARE(chips->state().first().label, language == "fr" ? QStringLiteral("Hier") : QStringLiteral("Yesterday"));
        click(findAll(QStringLiteral("customRange")).value(0));
        shoot(QStringLiteral("value-dialogs"));
        // Removes the date chip, so that a later count of 1 can come from the typed text alone.
        chips->clear();

        // Typed, then closed before the pause ends: the chip is there.
        QMetaObject::invokeMethod(dialogs, "openText");
        // Two fields mean the popup's dialog has loaded beside the one in the row.
        QTRY_VERIFY_WITH_TIMEOUT(findAll(QStringLiteral("descriptionText")).size() == 2, kWait);
        // The popup's field is last in the order of findAll.
        QQuickItem *field = findAll(QStringLiteral("descriptionText")).last();
        // Key events go to the item with the active focus, so it is set before typing.
        field->forceActiveFocus();
        for (const char c : {'c', 'a', 't'})
            QTest::keyClick(m_stage.window(), c);
        QMetaObject::invokeMethod(dialogs, "closeText");
        QTRY_COMPARE_WITH_TIMEOUT(chips->state().size(), 1, kWait);
        QCOMPARE(*chips->state().first().textQuery, QStringLiteral("cat"));
        chips->clear();
        m_stage.clear();
    }
};

// The moc file is included below because a class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(SmartFoldersViewTest)
#include "smart_folders_view_test.moc"
