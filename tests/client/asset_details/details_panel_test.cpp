// The details pane over a real engine and a temporary library, in an offscreen window: what it
// shows for the selection, edits reaching the engine (a pending one its own asset), renames,
// stars with undo, the Trash and missing-file actions, and the folds per library. Each screen
// is photographed under QUONTA_SHOT_DIR (English and French).
#include "details_panel_fixture.h"
#include "features/asset_details/asset_details_panel_state.h"
#include "features/asset_details/assignment_sections.h"
#include "features/asset_details/panel_sections.h"
#include "features/asset_details/relationship_summary.h"
#include "features/asset_details/logic/condition_evaluator.h"
#include "features/asset_details/logic/details_rules.h"
#include "features/asset_grid/cards/asset_social_metadata.h"
#include "features/automation/automation_manager.h"
#include "features/asset_display/asset_display_scope.h"
#include "api/api_server.h"
#include "api/smart_folders.h"
#include "support/temporary_libraries.h"
#include "workspace_bars/memory_store.h"

#include "api/assets/read.h"
#include "api/assets/write.h"
#include "api/folders.h"
#include "api/tags/write.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/filters/filter_lists_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/settings_store.h"
#include "core/settings/view_settings.h"
#include "core/utils/preferences_store.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

// Qt Test cases that mostly drive one QML panel, built once in initTestCase and kept for the whole
// run. A case picks assets through selection(), writes to named items, sends real clicks and keys
// or calls state(), then polls until the screen and the record read back from the engine agree.
// Requests that reach the dialog callback are recorded in m_asked and answered from m_answers.
// Cases run in declaration order on one library, so tags, names and deletions carry over to later
// ones. The last three build their own AppScope and leave the panel aside.
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetDetailsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TagHoverPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterControlPlugin)

namespace {

// Draws a checkerboard of 40 pixel squares. The two integer divisions give the square's column and
// row: an odd sum takes a, an even one b. Pixel (45, 10) gives 1 + 0, so a; pixel (45, 50) gives 1
// + 1, so b. The top left square is therefore b.
QImage picture(QColor a, QColor b, int w, int h)
{
    // A QImage made from a size starts with undefined pixels, so the loops have to write each one.
    // RGB32 has no transparency.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, (x / 40 + y / 40) % 2 ? a : b);
    return image;
}

} // namespace

// Holds the cases and the record of what the panel asked for. Qt Test calls initTestCase once,
// init before each case and each data row, and cleanupTestCase at the end. m_ids lists the
// imported pictures: a case that deletes one for good must take it out of the list, and the
// indexes after it then shift down by one.
class DetailsPanelTest : public DetailsPanelFixture {
    Q_OBJECT
    // The dialogs asked, and what the last one was given.
    QStringList m_asked;
    // init does not clear this, so it says something about the current case only once m_asked has
    // an entry.
    QVariantMap m_askedWith;

    // Walks from the item up through its parents, and one hidden ancestor is enough for a no. Null
    // is also a no, so an item that does not exist yet can be polled until it appears. Position is
    // not looked at: an item scrolled out of view still counts as shown.
    static bool shown(QQuickItem *item)
    {
        for (QQuickItem *i = item; i; i = i->parentItem())
            if (!i->isVisible())
                return false;
        return item != nullptr;
    }
    // Typed as the keyboard does, one key at a time into the focused field.
    void typeKeys(const QString &text)
    {
        // The key events go to the window, which passes them to whatever has the focus, so a field
        // must be focused first. toLatin1 limits the text to Latin-1: any other character would
        // become a null.
        for (const QChar c : text)
            QTest::keyClick(m_stage.window(), c.toLatin1());
    }
    // Replaces the whole text through the property, with no focus and no key events, so it works
    // wherever the focus is. Cases that depend on focus or on what is selected in the field use
    // typeKeys instead.
    void type(const char *field, const QString &text)
    {
        QQuickItem *input = item(field);
        // A failed check returns from this helper alone. The calling case is marked as failed but
        // runs on to its next line.
        QVERIFY2(input, field);
        input->setProperty("text", text);
    }
private slots:
    // The order matters: the engine must run before a library opens, and a library must be open
    // before pictures are imported. The panel comes last, when m_ids is already filled.
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Details"));
        // Names and sizes are chosen for the cases below. The first name has a second dot, to show
        // which part is taken as the extension. The sizes 640x400, 200x500 and 300x300 give the
        // width and height rules pictures on each side of their limits and one exactly on them.
        m_ids = m_libraries.importPictures({{QStringLiteral("beach.final.png"), picture(QColor("#1d5c8a"), QColor("#e0a040"), 640, 400)},
                                            {QStringLiteral("tall.png"), picture(QColor("#3a7a3a"), QColor("#d0d0a0"), 200, 500)},
                                            {QStringLiteral("third.png"), picture(QColor("#803060"), QColor("#202020"), 300, 300)}});
        QCOMPARE(m_ids.size(), 3);
        // The window is 20 pixels larger than the panel both ways, which leaves a strip outside
        // the panel where the pointer can rest.
        QVERIFY(openPanel(QSize(380, 1100), "AssetDetailsPanel { width: 360; height: 1080 }",
                          [this](const QString &type, const QVariantMap &with) -> std::optional<QVariant> {
                              // Recorded before the answer is looked up, so a dialog that gets no
                              // answer still counts as asked.
                              m_asked << type;
                              m_askedWith = with;
                              // Both branches return a filled optional. With no entry for the type
                              // it holds an invalid QVariant, which the cases use as a dismissed
                              // dialog; an entry such as true for GlassConfirmationDialog stands
                              // for a yes.
                              return m_answers.contains(type) ? std::optional<QVariant>(m_answers.value(type))
                                                              : std::optional<QVariant>(QVariant());
                          }));
    }
    // Brings the shared panel back to a known state: no prepared answers, English, the library in
    // the grid and nothing selected. What earlier cases wrote to the engine stays.
    void init()
    {
        // Without this a yes left by one case would confirm the next case's deletion, and the
        // checks that a dismissed dialog deletes nothing would fail.
        m_answers.clear();
        m_asked.clear();
        french(false);
        showLibrary();
        selection()->deselectAll();
    }
    // Takes things down in the order of their use: the window with its items first, then the
    // pointer to the panel, then the feed, and last the scope that the others read from.
    void cleanupTestCase()
    {
        m_stage.clear();
        m_panel = nullptr;
        m_feed.reset();
        m_scope.reset();
    }

    // Nothing: the empty state; one asset: its details; several: what they share; a folder
    // card: the folder's details.
    void showsOneAssetAndTheEmptyStateOtherwise()
    {
        // Nothing is selected here because init has just cleared the selection.
        QVERIFY(shown(item("detailsEmptyState")));
        QCOMPARE(item("detailsEmptyTitle")->property("text").toString(), QStringLiteral("No item selected"));
        m_stage.shoot(QStringLiteral("details-empty-en"));
        select(m_ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("detailsContent")), kWait);
        QVERIFY(!shown(item("detailsEmptyState")));
        // Only the last extension is cut: beach.final.png gives beach.final, not beach.
        QCOMPARE(item("field_filename")->property("text").toString(), QStringLiteral("beach.final"));
        // The colours arrive after the details do, so the picture is taken only once there are
        // some.
        QTRY_VERIFY_WITH_TIMEOUT(!state()->palette().isEmpty(), kWait);
        m_stage.shoot(QStringLiteral("details-image-en"));
        french(true);
        // The count is tested first because first() must not be called on an empty list, and the
        // rows may be absent for a moment while they are rebuilt in the new language.
        QTRY_VERIFY_WITH_TIMEOUT(state()->infoRows()->count() > 0 && state()->infoRows()->items().first().label == QStringLiteral("Taille"), kWait);
        m_stage.shoot(QStringLiteral("details-image-fr"));
        french(false);

        selection()->selectMultiple(QStringList{m_ids[0], m_ids[1]});
        // Two selected assets replace the single asset's view with the batch view, which is a
        // separate item.
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("batchDetails")), kWait);
        QVERIFY(!shown(item("detailsEmptyState")));
        // A folder card shows that folder's details; one the tree does not hold says so.
        selection()->selectFolder(QStringLiteral("some-folder"));
        // No folder has this made-up id, so the folder view opens in its not-found form instead of
        // falling back to the empty state.
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("folderDetailsNotFound")), kWait);
        QVERIFY(!shown(item("detailsEmptyState")));
        // A selection left over in a view that has no assets goes.
        select(m_ids[1]);
        // An empty grid makes the selected id stale. Both holders of the selection have to let go:
        // the grid's list of ids and the provider of the selected asset.
        showInGrid({});
        QTRY_VERIFY_WITH_TIMEOUT(selection()->selectedIds().isEmpty(), kWait);
        QVERIFY(!SelectionScope::of(*m_scope).selectedAssetProvider()->hasSelection());
    }

    // Several assets, as the grid's pages hold them (tag names only): the tags and folders they
    // share, those only some have marked partial; a removal reaches every selected asset that
    // has it and no other.
    void severalAssetsShowWhatTheyShareAndEditThemAll()
    {
        // Creates a tag under a fresh UUID, so two calls never collide, and returns the id the
        // engine answers with. The fixed creation time keeps the record the same from run to run.
        auto makeTag = [](const QString &name) {
            Tag t;
            t.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            t.name = name;
            t.createdAt = QStringLiteral("2026-05-01T10:00:00.000");
            return quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = t}));
        };
        const QString shared = makeTag(QStringLiteral("shared")), some = makeTag(QStringLiteral("some"));
        // Sets up one full and one partial member of each kind: the tag shared and the folder Both
        // are on the first two assets, the tag some and the folder One on the first asset alone.
        for (const QString &id : {m_ids[0], m_ids[1]})
            quonta::waitFor(api::addTagToAssetWithGroup({.assetId = id, .group = QStringLiteral("General"), .tagId = shared}));
        quonta::waitFor(api::addTagToAssetWithGroup({.assetId = m_ids[0], .group = QStringLiteral("General"), .tagId = some}));
        const QString both = quonta::waitFor(api::createFolder({.name = QStringLiteral("Both"), .parentId = std::nullopt})).id;
        const QString one = quonta::waitFor(api::createFolder({.name = QStringLiteral("One"), .parentId = std::nullopt})).id;
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {m_ids[0], m_ids[1]}, .folderId = both}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {m_ids[0]}, .folderId = one}));
        // Loaded after the tags and folders are assigned, so that the grid's records are read with
        // them.
        showLibraryAsPages();

        // The ids are given in the reverse of import order, so that the anchor check below tells
        // the first selected asset from the first imported one.
        selection()->selectMultiple(QStringList{m_ids[1], m_ids[0]});
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("batchDetails")), kWait);
        QCOMPARE(state()->batch()->anchorAssetId(), m_ids[1]);
        // The state objects are found by their C++ type inside each section. This lets the case
        // call the removals directly and read the chips without going through the drawn items.
        auto *tags = item("batchSection_batch_tags")->findChild<AssetTagsDisplayState *>();
        auto *folders = item("batchSection_batch_folders")->findChild<AssetFolderDisplayState *>();
        QVERIFY(tags && folders && tags->editable() && folders->editable());
        // Below the 40 px strip of the window's buttons over the panel's top.
        QTRY_VERIFY2_WITH_TIMEOUT(item("batchSection_batch_tags")->mapToItem(m_panel, QPointF(0, 0)).y() >= 40,
                                  qPrintable(QString::number(item("batchSection_batch_tags")->mapToItem(m_panel, QPointF(0, 0)).y())), kWait);
        // Turns the chips into a map from name to partial mark. A QMap is sorted by key, so the
        // comparisons below do not depend on the order in which the chips are shown.
        auto partials = [](const QVariantList &chips) {
            QMap<QString, bool> out;
            for (const QVariant &c : chips)
                out.insert(c.toMap().value("name").toString(), c.toMap().value("partial").toBool());
            return out;
        };
        // Two assets are selected. The tag shared is on 2 of 2, so it is not partial; the tag some
        // is on 1 of 2, so it is. Both and One follow the same count.
        QTRY_COMPARE_WITH_TIMEOUT(partials(tags->chips()), (QMap<QString, bool>{{"shared", false}, {"some", true}}), kWait);
        QCOMPARE(partials(folders->chips()), (QMap<QString, bool>{{"Both", false}, {"One", true}}));
        m_stage.shoot(QStringLiteral("details-batch-en"));
        french(true);
        QTRY_COMPARE_WITH_TIMEOUT(item("batchSection_batch_folders")->property("title").toString(), QStringLiteral("Dossiers"), kWait);
        m_stage.shoot(QStringLiteral("details-batch-fr"));
        french(false);

        // One removal of each sort: the tag is on both assets and must leave both, while the
        // folder holds just the first and must leave the second as it was.
        tags->removeTag(shared);
        folders->removeFolder(one);
        // Flattens the tag groups into one list of ids, so the checks do not depend on the group a
        // tag was put in.
        auto tagIds = [](const Asset &a) {
            QStringList out;
            for (const auto &[group, list] : a.groupedTags)
                for (const Tag &t : list)
                    out << t.id;
            return out;
        };
        // Both records are tested in one condition because the two removals may not be visible at
        // the same moment.
        QTRY_VERIFY_WITH_TIMEOUT(!tagIds(stored(m_ids[0])).contains(shared) && !tagIds(stored(m_ids[1])).contains(shared), kWait);
        QVERIFY(tagIds(stored(m_ids[0])).contains(some));
        auto inOne = [&](const QString &id) {
            const QList<Folder> folders = stored(id).folders;
            return std::any_of(folders.begin(), folders.end(), [&](const Folder &f) { return f.id == one; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!inOne(m_ids[0]), kWait);
        // Before the removal the first asset was in two folders and the second in one. Equal
        // counts now mean that the first lost One and that the second did not lose Both.
        QCOMPARE(stored(m_ids[1]).folders.size(), stored(m_ids[0]).folders.size());
        // The sections follow the refreshed records.
        QTRY_COMPARE_WITH_TIMEOUT(partials(tags->chips()), (QMap<QString, bool>{{"some", true}}), kWait);
        // Both is still on the two assets and stays unmarked; One has no holder left in the
        // selection, so its chip is gone rather than partial.
        QTRY_COMPARE_WITH_TIMEOUT(partials(folders->chips()), (QMap<QString, bool>{{"Both", false}}), kWait);
    }

    // The client's test of a condition answers as the engine's smart-folder query does, asset
    // by asset.
    void conditionsAnswerAsTheEngine_data()
    {
        QTest::addColumn<QList<SmartFolderRule>>("rules");
        // Builds one rule. The conjunction defaults to and, so a row names it only where it wants
        // or.
        auto rule = [](FieldType field, Operator op, QString value, Conjunction join = Conjunction::and_) {
            return SmartFolderRule{.conjunction = join, .field = field, .operator_ = op, .value = value};
        };
        // The boundary case: with no rules the client and the engine must still agree on whether
        // an asset matches.
        QTest::newRow("no rules") << QList<SmartFolderRule>{};
        QTest::newRow("filename contains") << QList{rule(FieldType::filename, Operator::contains, "final")};
        // third.png is exactly 300 wide, so this row tells a strict comparison from one that
        // includes the limit.
        QTest::newRow("width above") << QList{rule(FieldType::width, Operator::gt, "300")};
        // Each picture takes a different way through this one. beach.final.png (640x400) meets
        // neither rule, tall.png (200x500) meets only the width rule, and third.png (300x300) only
        // the height rule.
        QTest::newRow("or joins") << QList{rule(FieldType::height, Operator::lte, "300"), rule(FieldType::width, Operator::eq, "200", Conjunction::or_)};
        QTest::newRow("and joins") << QList{rule(FieldType::extension_, Operator::eq, "png"), rule(FieldType::filename, Operator::startsWith, "tall")};
        QTest::newRow("empty description") << QList{rule(FieldType::description, Operator::isEmpty, "")};
        // List values are JSON arrays of names inside a string, not ids. The tag some and the
        // folder Both come from the case before this one: the tag is on the first asset, the
        // folder holds the first two.
        QTest::newRow("tag any") << QList{rule(FieldType::tag, Operator::listAny, "[\"some\"]")};
        QTest::newRow("tag none") << QList{rule(FieldType::tag, Operator::listNone, "[\"some\"]")};
        QTest::newRow("folder any") << QList{rule(FieldType::folder, Operator::listAny, "[\"Both\"]")};
    }
    // Compares two answers for the same rules and holds no expected list of its own. The engine's
    // result is the measure, so a row with no match still checks something: the client must say no
    // as well.
    void conditionsAnswerAsTheEngine()
    {
        QFETCH(QList<SmartFolderRule>, rules);
        const SmartFolderQuery query{.rules = rules};
        // The query covers the whole library. Keeping only the ids makes the test per asset a
        // plain lookup.
        QSet<QString> matched;
        for (const Asset &a : quonta::waitFor(api::executeSmartFolderQueries(QList<SmartFolderQuery>{query})))
            matched.insert(a.id);
        for (const QString &id : std::as_const(m_ids)) {
            const std::optional<Asset> asset = quonta::waitFor(api::getAssetById(id));
            if (!asset)
                continue;
            // Comparing the two booleans catches both directions: an asset the client accepts and
            // the engine does not, and the reverse. The file name in the message tells which asset
            // differs.
            QVERIFY2(ConditionEvaluator::evaluate(query, *asset) == matched.contains(id), qPrintable(asset->filename));
        }
    }

    // A paused edit is saved; text typed just before the selection moves goes to the asset it
    // was typed for, at once, and never to the next one.
    void editsReachTheEngineForTheAssetTheyWereTypedFor()
    {
        select(m_ids[0]);
        type("field_description", QStringLiteral("Waves at noon"));
        // No key press or change of focus follows the typing, so it is the pause alone that
        // triggers the save.
        QTRY_COMPARE_WITH_TIMEOUT(stored(m_ids[0]).description.value_or(QString()), QStringLiteral("Waves at noon"), kWait);

        // The selection is moved straight after the typing, without waiting for a save, so the
        // title is still pending when the panel turns to the next asset.
        type("field_title", QStringLiteral("Beach"));
        select(m_ids[1]);
        QTRY_COMPARE_WITH_TIMEOUT(stored(m_ids[0]).title.value_or(QString()), QStringLiteral("Beach"), kWait);
        // An absence cannot be polled for, since the check would pass at once. The wait gives a
        // save aimed at the wrong asset time to land before the record is read.
        QTest::qWait(700);
        QVERIFY(!stored(m_ids[1]).title.has_value() || stored(m_ids[1]).title->isEmpty());
        // The field itself must also have moved on: the second asset has no title, so the text
        // typed for the first may not linger there.
        QCOMPARE(item("field_title")->property("text").toString(), QString());
    }

    // The name field renames the file (its extension kept) after the card's check.
    void renamesKeepTheExtensionAndRefuseBadNames()
    {
        // third.png becomes renamed.png in the engine and keeps that name for the cases that
        // follow.
        select(m_ids[2]);
        type("field_filename", QStringLiteral("renamed"));
        QTRY_COMPARE_WITH_TIMEOUT(stored(m_ids[2]).filename, QStringLiteral("renamed.png"), kWait);
        // The spy starts after the successful rename, so the count below covers only messages from
        // the refused one.
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        // The slash is a path separator and cannot be part of a file name.
        type("field_filename", QStringLiteral("a/b"));
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 1, kWait);
        QCOMPARE(toasted.first().first().toString(), QStringLiteral("This name cannot be used for a file."));
        QCOMPARE(stored(m_ids[2]).filename, QStringLiteral("renamed.png"));
        // After a refusal the field goes back to the stored name without its extension, so the
        // screen does not keep a name the file does not have.
        QTRY_COMPARE_WITH_TIMEOUT(item("field_filename")->property("text").toString(), QStringLiteral("renamed"), kWait);
        // Only spaces: nothing is saved.
        type("field_filename", QStringLiteral("   "));
        // Time for a delayed save to happen, if there were going to be one, before the name is
        // checked again.
        QTest::qWait(700);
        QCOMPARE(stored(m_ids[2]).filename, QStringLiteral("renamed.png"));
    }

    // tapStar counts from zero: tapStar(0) sets 1 star and tapStar(2) sets 3. Tapping the star
    // that equals the current rating removes it, so the second tapStar(2) clears the 3, and the
    // Undo of that last step brings the 3 back.
    void starsSetClearAndUndo()
    {
        select(m_ids[1]);
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        state()->tapStar(0);
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 1, kWait);
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Rating set to 1 star"));
        QCOMPARE(stored(m_ids[1]).rating, std::optional<quint8>(1));
        select(m_ids[1]);
        state()->tapStar(2);
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 2, kWait);
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Rating set to 3 stars"));
        // The next tap means "remove" only if the panel already knows the rating is 3. Tapping
        // earlier could set 3 stars again instead.
        QTRY_COMPARE_WITH_TIMEOUT(state()->rating(), 3, kWait);
        state()->tapStar(2);
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 3, kWait);
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Rating removed"));
        // A removed rating may be stored as no value or as 0, and both pass.
        QVERIFY(!stored(m_ids[1]).rating.value_or(0));
        // The first pair of brackets fetches the action of the latest toast, the second runs it.
        // Here it is the Undo of the removal.
        toasts()->lastAction()();
        QTRY_COMPARE_WITH_TIMEOUT(stored(m_ids[1]).rating, std::optional<quint8>(3), kWait);
    }

    // In the Trash: the banner, Restore with its Undo, and a confirmed permanent delete.
    void trashRestoreWithUndoAndPermanentDelete()
    {
        // The asset is trashed through the engine, not the panel, so the case starts from a known
        // record. It later deletes this asset for good; from then on m_ids has two entries and
        // m_ids[1] is the former third picture.
        quonta::waitFor(api::moveAssetsToTrash({m_ids[1]}));
        NavigationScope::of(*m_scope).filterProvider()->showTrash();
        QTest::qWait(200); // the filter's own reload of the grid settles first
        // The record is read again after the move, so the grid's copy carries its deletion time.
        showInGrid({stored(m_ids[1])});
        select(m_ids[1]);
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("detailsTrashBanner")), kWait);
        QVERIFY(!state()->isEditable());
        QVERIFY(item("field_title")->property("readOnly").toBool());
        m_stage.shoot(QStringLiteral("details-trash-en"));
        french(true);
        m_stage.shoot(QStringLiteral("details-trash-fr"));
        french(false);

        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        state()->restore();
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 1, kWait);
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Asset restored from trash"));
        QVERIFY(!stored(m_ids[1]).deletedAt.has_value());
        // The Undo of a restore puts the asset back in the Trash, which is also the state the
        // deletion below needs.
        toasts()->lastAction()();
        QTRY_VERIFY_WITH_TIMEOUT(stored(m_ids[1]).deletedAt.has_value(), kWait);

        // A dismissed question deletes nothing; a yes deletes for good.
        showInGrid({stored(m_ids[1])});
        select(m_ids[1]);
        // m_answers is still empty here, so the confirmation comes back as dismissed.
        state()->permanentlyDelete();
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.size(), 1, kWait);
        // Leaves time for a deletion that ignored the dismissal to reach the engine before the
        // asset is looked up.
        QTest::qWait(200);
        QVERIFY(quonta::waitFor(api::getAssetById(m_ids[1])).has_value());
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), true);
        // Grid and selection are set up again, so the second attempt does not rely on what the
        // dismissed one left behind.
        showInGrid({stored(m_ids[1])});
        select(m_ids[1]);
        state()->permanentlyDelete();
        QTRY_VERIFY_WITH_TIMEOUT(!quonta::waitFor(api::getAssetById(m_ids[1])).has_value(), kWait);
        // Gone for good: the cases after this one must not look for it, whatever fails next.
        m_ids.removeAt(1);
        // The spy has counted since the restore, so the text of the last message is compared
        // rather than a number.
        QTRY_VERIFY_WITH_TIMEOUT(!toasted.isEmpty() && toasted.last().first().toString() == QStringLiteral("Asset permanently deleted"), kWait);
        // The filter belongs to the shared scope and outlives this case, so it is set back to the
        // whole library.
        NavigationScope::of(*m_scope).filterProvider()->showAll();
    }

    // A missing file: its banner, read-only fields, and the record deleted after a yes.
    void missingFileBannerAndDelete()
    {
        // An asset of its own, kept out of m_ids, so that deleting it shifts no index for other
        // cases.
        const QString extra = m_libraries.importPictures({{QStringLiteral("gone.png"), picture(Qt::red, Qt::blue, 120, 90)}}).first();
        Asset missing = stored(extra);
        // The mark is set on a copy that only the grid receives. The file and the engine's record
        // are untouched, so the banner here follows from the grid's record.
        missing.isMissing = true;
        showInGrid({missing});
        selection()->select(extra);
        QTRY_COMPARE_WITH_TIMEOUT(state()->assetId(), extra, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("detailsMissingBanner")), kWait);
        QVERIFY(!state()->isEditable());
        m_stage.shoot(QStringLiteral("details-missing-en"));
        french(true);
        m_stage.shoot(QStringLiteral("details-missing-fr"));
        french(false);
        // The yes has to be in place before deleteMissing is called, because the dialog callback
        // answers as soon as it is asked.
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), true);
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        state()->deleteMissing();
        QTRY_VERIFY_WITH_TIMEOUT(!quonta::waitFor(api::getAssetById(extra)).has_value(), kWait);
        // The toast may come a turn after the deletion: no last one is read before there is one.
        QTRY_VERIFY_WITH_TIMEOUT(!toasted.isEmpty() && toasted.last().first().toString() == QStringLiteral("Missing asset deleted"), kWait);
    }

    // Links: added through the editor's text, stored as JSON, and an unreadable text left alone.
    void linksAreStoredWhole()
    {
        select(m_ids[0]);
        // The asset id is passed along with the text, so the links are tied to an asset by the
        // call and not by what happens to be selected.
        state()->commitLinks(m_ids[0], QStringLiteral("[{\"label\":\"Shop\",\"url\":\"https://shop.example\"}]"));
        // Compared as text, character for character: key order and spacing count, not just the
        // meaning of the JSON.
        QTRY_COMPARE_WITH_TIMEOUT(stored(m_ids[0]).links.value_or(QString()),
                                  QStringLiteral("[{\"label\":\"Shop\",\"url\":\"https://shop.example\"}]"), kWait);
        // The chip is made once the stored links are read back: it may not exist at first.
        QTRY_VERIFY_WITH_TIMEOUT(shown(childNamed(m_panel, QStringLiteral("detailsLinkChip"))), kWait);
        m_stage.shoot(QStringLiteral("details-links-en"));
    }

    // The Trash's empty state: Restore All and Wipe Trash, which asks first and wipes only on a
    // yes.
    void trashEmptyStateWipesAfterAYes()
    {
        // A picture of its own goes to the Trash here, since the wipe at the end deletes it for
        // good.
        const QString extra = m_libraries.importPictures({{QStringLiteral("old.png"), picture(Qt::darkCyan, Qt::white, 120, 90)}}).first();
        quonta::waitFor(api::moveAssetsToTrash({extra}));
        NavigationScope::of(*m_scope).filterProvider()->showTrash();
        // The asset was trashed behind the client's back, directly in the engine, so the cached
        // filter lists are dropped to make them load again.
        FilterListsScope::of(*m_scope).mainFiltersProvider()->invalidate();
        showInGrid({stored(extra)});
        QQuickItem *wipe = item("detailsWipeTrash");
        QTRY_VERIFY_WITH_TIMEOUT(shown(wipe), kWait);
        QVERIFY(shown(item("detailsRestoreAll")));
        m_stage.shoot(QStringLiteral("details-trash-actions-en"));
        french(true);
        QTRY_VERIFY_WITH_TIMEOUT(item("detailsEmptyTitle")->property("text").toString() == QStringLiteral("Actions de corbeille"), kWait);
        m_stage.shoot(QStringLiteral("details-trash-actions-fr"));
        french(false);

        // Nothing is selected, so the click lands on the empty state's button. The first click
        // gets a dismissed dialog, the second a yes.
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(wipe));
        // The whole list is compared, so a second dialog or one of another type would also fail.
        QTRY_COMPARE_WITH_TIMEOUT(m_asked, QStringList{QStringLiteral("GlassConfirmationDialog")}, kWait);
        QTest::qWait(200);
        QVERIFY(stored(extra).deletedAt.has_value());
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), true);
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(wipe));
        QTRY_VERIFY_WITH_TIMEOUT(!quonta::waitFor(api::getAssetById(extra)).has_value(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!toasted.isEmpty() && toasted.last().first().toString() == QStringLiteral("Trash wiped permanently"), kWait);
        // With the Trash empty there is nothing left to wipe, and the button has to go too.
        QTRY_VERIFY_WITH_TIMEOUT(!shown(wipe), kWait);
        NavigationScope::of(*m_scope).filterProvider()->showAll();
    }

    // The badge: a referenced asset's opens the asset's menu at the pointer and says so in its
    // tooltip; a managed asset's does nothing.
    void referencedBadgeOpensTheAssetMenu()
    {
        // Only this copy is marked as referenced; the engine's record keeps its own flag. The
        // second asset in the grid is left as stored, to serve as the managed one.
        Asset referenced = stored(m_ids[0]);
        referenced.isManaged = false;
        showInGrid({referenced, stored(m_ids[1])});
        selection()->select(referenced.id);
        // The altered copy is also handed to the provider of the selected asset, so that the panel
        // shows the changed flag and not a record read from the engine.
        SelectionScope::of(*m_scope).selectedAssetProvider()->selectAsset(referenced);
        QTRY_VERIFY_WITH_TIMEOUT(!state()->isManaged() && state()->assetId() == referenced.id, kWait);
        QQuickItem *badge = item("detailsTypeBadge");
        QTRY_VERIFY_WITH_TIMEOUT(shown(badge), kWait);
        QCOMPARE(badge->property("message").toString(), QStringLiteral("Referenced (Outside Library) - Click to manage"));
        french(true);
        QTRY_COMPARE_WITH_TIMEOUT(badge->property("message").toString(), QStringLiteral("Référencé (Hors bibliothèque) - Cliquer pour gérer"), kWait);
        french(false);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(badge));
        QTRY_COMPARE_WITH_TIMEOUT(m_asked, QStringList{QStringLiteral("QuontaContextMenu")}, kWait);
        // The menu is not drawn here: its rows are read from the arguments the dialog callback
        // received, and their ids are joined into the message if the check fails.
        QStringList rows;
        for (const QVariant &row : m_askedWith.value(QStringLiteral("items")).toList())
            rows << row.toMap().value(QStringLiteral("id")).toString();
        QVERIFY2(rows.contains(QStringLiteral("move_to_managed")), qPrintable(rows.join(QLatin1Char(','))));

        // Emptied so that the comparison at the end covers only the click on the managed asset's
        // badge.
        m_asked.clear();
        select(m_ids[1]);
        QTRY_VERIFY_WITH_TIMEOUT(state()->isManaged(), kWait);
        QCOMPARE(item("detailsTypeBadge")->property("message").toString(), QStringLiteral("Managed (In Library)"));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(item("detailsTypeBadge")));
        // Waits before checking that no menu was asked for, as a late request would otherwise be
        // missed.
        QTest::qWait(300);
        QCOMPARE(m_asked, QStringList());
    }

    // The Tags and Folders sections follow their settings for one asset as for several.
    void tagsAndFoldersFollowTheirSettings()
    {
        // These settings belong to the shared scope, so the case has to switch both sections on
        // again before it ends.
        DetailsPanelSettings *settings = SettingsScope::of(*m_scope).detailsPanelSettingsProvider();
        select(m_ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(state()->sections().contains(QStringLiteral("tags")) && state()->sections().contains(QStringLiteral("folders")), kWait);
        quonta::waitFor(settings->setShowTags(false));
        QTRY_VERIFY_WITH_TIMEOUT(!state()->sections().contains(QStringLiteral("tags")), kWait);
        // Switching off one section must leave the other, so each is tested on its own before both
        // are off.
        QVERIFY(state()->sections().contains(QStringLiteral("folders")));
        quonta::waitFor(settings->setShowFolders(false));
        QTRY_VERIFY_WITH_TIMEOUT(!state()->sections().contains(QStringLiteral("folders")), kWait);
        // Properties is not governed by either setting and is still there with both off.
        QVERIFY(state()->sections().contains(QStringLiteral("properties")));
        m_stage.shoot(QStringLiteral("details-no-tags-folders-en"));
        quonta::waitFor(settings->setShowTags(true));
        quonta::waitFor(settings->setShowFolders(true));
        QTRY_VERIFY_WITH_TIMEOUT(state()->sections().contains(QStringLiteral("tags")) && state()->sections().contains(QStringLiteral("folders")), kWait);
    }

    // Tab in Description and Notes moves the focus on (Shift+Tab back) and types no tab.
    void tabLeavesDescriptionAndNotes()
    {
        select(m_ids[0]);
        QQuickItem *description = item("field_description");
        QQuickItem *notes = item("field_notes");
        QTRY_VERIFY_WITH_TIMEOUT(shown(description) && shown(notes), kWait);
        // Kept for comparison, since an earlier case has already given this asset a description.
        const QString before = description->property("text").toString();
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(description));
        QTRY_VERIFY_WITH_TIMEOUT(description->hasActiveFocus(), kWait);
        QTest::keyClick(m_stage.window(), Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(notes->hasActiveFocus(), kWait);
        QCOMPARE(description->property("text").toString(), before);
        // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier, so that is
        // what is sent.
        QTest::keyClick(m_stage.window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(description->hasActiveFocus(), kWait);
        QVERIFY(!notes->property("text").toString().contains(QLatin1Char('\t')));
        QVERIFY(!description->property("text").toString().contains(QLatin1Char('\t')));
    }

    // Add Link as a user does it: the address typed, the label the popup filled in from the
    // domain clicked and typed over, Save; the link lands on the shown asset with that label.
    void addLinkLabelIsTypedOver()
    {
        select(m_ids[2]);
        QQuickItem *add = item("detailsAddLink");
        QTRY_VERIFY_WITH_TIMEOUT(shown(add), kWait);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(add));
        QQuickItem *url = nullptr;
        // The assignment sits inside the condition so that the lookup is repeated on each poll
        // until the popup exists. It starts at the window's content item, which takes in more than
        // the panel.
        QTRY_VERIFY_WITH_TIMEOUT((url = childNamed(m_stage.window()->contentItem(), QStringLiteral("linkEditorUrl"))) && shown(url), kWait);
        // No click comes first: the address field must have the focus as soon as the popup opens.
        typeKeys(QStringLiteral("https://www.debian.org/"));
        QQuickItem *label = childNamed(m_stage.window()->contentItem(), QStringLiteral("linkEditorLabel"));
        QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(), QStringLiteral("Debian"), kWait);
        m_stage.shoot(QStringLiteral("details-add-link-en"));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(label));
        // One click on the label must leave its suggestion ready to be replaced. If the keys were
        // only inserted, the old Debian would still be in the text and the exact comparison below
        // would fail.
        typeKeys(QStringLiteral("Debian Project"));
        QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(), QStringLiteral("Debian Project"), kWait);
        // The language changes while the popup is open, with a short wait for it to be drawn
        // again. The typed label must survive this, as it is the one saved below.
        french(true);
        QTest::qWait(100);
        m_stage.shoot(QStringLiteral("details-add-link-fr"));
        french(false);
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(childNamed(m_stage.window()->contentItem(), QStringLiteral("linkEditorSave"))));
        QTRY_VERIFY_WITH_TIMEOUT(stored(m_ids[2]).links.value_or(QString()).contains(QStringLiteral("\"label\":\"Debian Project\"")), kWait);
        // The value can be used without a check here, because the line above has already found
        // text in it.
        QVERIFY(stored(m_ids[2]).links->contains(QStringLiteral("https://www.debian.org/")));
        QCOMPARE(state()->assetId(), m_ids[2]);
    }

    // A rule saved with a view trigger applies at once, and a favourite rule holds as the
    // engine's match says: from the asset's own favourite flag.
    void rulesOnViewFollowTheLibrarysRules()
    {
        select(m_ids[2]);
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("detailsContent")), kWait);
        // Notes has to be visible before the rule exists, or its later absence would prove
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(state()->showNotes(), kWait);
        AutomationRule rule;
        rule.id = QStringLiteral("hide-notes-of-favourites");
        rule.name = QStringLiteral("Hide notes of favourites");
        rule.isEnabled = true;
        AutomationConfiguredTrigger onView;
        onView.id = QStringLiteral("t");
        onView.trigger = RuleTrigger::onView;
        onView.configuration = AutomationTriggerConfiguration::event(AutomationTriggerOriginPolicy::anyEvent);
        rule.triggers = {onView};
        // The condition is an ordinary smart-folder rule, with the flag compared to the text true.
        rule.condition.rules = {SmartFolderRule{.conjunction = Conjunction::and_, .field = FieldType::isFavorite,
                                                .operator_ = Operator::eq, .value = QStringLiteral("true")}};
        rule.actions = {RuleAction::hideField(QStringLiteral("notes"))};
        AutomationManager &rules = AutomationManager::of(*m_scope);
        quonta::waitFor(rules.addRule(rule));
        // Waits until the manager's own list holds the rule. The next check would otherwise pass
        // simply because the rule had not arrived.
        QTRY_VERIFY_WITH_TIMEOUT(rules.peek().hasValue() && rules.peek().value().size() == 1, kWait);
        QVERIFY(state()->showNotes()); // not a favourite

        auto social = AssetSocialScope::of(*m_scope).assetSocialMetadataProvider(m_ids[2]);
        // The favourite flag is loaded separately for each asset, so the toggle waits until its
        // present value is known.
        QTRY_VERIFY_WITH_TIMEOUT(social->status() == AssetSocialMetadataController::Status::Data, kWait);
        quonta::waitFor(social->toggleFavorite());
        QTRY_VERIFY_WITH_TIMEOUT(!state()->showNotes(), kWait);
        // The second toggle checks the way back: a field hidden by a rule returns once the
        // condition no longer holds. It also leaves the asset as it was.
        quonta::waitFor(social->toggleFavorite());
        QTRY_VERIFY_WITH_TIMEOUT(state()->showNotes(), kWait);
        // The rule is stored in the shared library, so it is removed before other cases show this
        // panel.
        quonta::waitFor(rules.deleteRule(rule.id));
        QTRY_VERIFY_WITH_TIMEOUT(rules.peek().hasValue() && rules.peek().value().isEmpty(), kWait);
    }

    // The action row's one-line layout and the info card's label column follow the panel's
    // rules at every width, narrow and wide.
    void layoutFollowsTheRules()
    {
        select(m_ids[0]);
        QQuickItem *row = item("detailsActionRow");
        QQuickItem *card = item("fileInfoCard");
        QTRY_VERIFY_WITH_TIMEOUT(shown(row) && shown(card), kWait);
        // The panel is shared, so its width is noted here and put back after the loop.
        const qreal width = m_panel->width();
        // Sets keep distinct values only, so their sizes tell how many different outcomes the four
        // widths produced.
        QSet<bool> wide;
        QSet<qreal> labels;
        for (const qreal w : {200.0, 240.0, 300.0, 360.0}) {
            m_panel->setWidth(w);
            // The expected value is worked out from the row's own width, not from w, because the
            // row is laid out inside the panel. Both sides are read again on each poll, so the
            // layout has time to settle.
            QTRY_COMPARE_WITH_TIMEOUT(row->property("wide").toBool(), asset_details::actionRowIsWide(row->width()), kWait);
            QTRY_COMPARE_WITH_TIMEOUT(card->property("labelWidth").toReal(), asset_details::infoLabelColumnWidth(card->width()), kWait);
            wide << row->property("wide").toBool();
            labels << card->property("labelWidth").toReal();
        }
        m_panel->setWidth(width);
        // Both sides of each rule were met.
        QCOMPARE(wide.size(), 2);
        // Without this the loop could pass with all four widths on the same side of the rule.
        QCOMPARE(labels.size(), 2);
    }

    // Each palette swatch glows in its own colour, stronger and wider under the pointer.
    void swatchesGlowInTheirColour()
    {
        select(m_ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(!state()->palette().isEmpty(), kWait);
        QQuickItem *glow = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((glow = childNamed(m_panel, QStringLiteral("detailsSwatchGlow"))) && shown(glow), kWait);
        // The glow is a child of the swatch it surrounds, so its parent gives the colour to
        // compare with.
        QQuickItem *dot = glow->parentItem();
        const QColor colour = dot->property("color").value<QColor>();
        // Reads the colour anew on each call, which lets the polls below follow it while it
        // changes.
        const auto glowOf = [&] { return glow->property("color").value<QColor>(); };
        // rgb() reports full opacity whatever the real alpha, so this compares the hue alone. The
        // alpha is tested apart, with a small tolerance because a QColor stores it as a rounded
        // integer.
        QCOMPARE(glowOf().rgb(), colour.rgb());
        QVERIFY(qAbs(glowOf().alphaF() - 0.3) < 0.01);
        QCOMPARE(glow->property("blur").toReal(), 4.0);
        QTest::mouseMove(m_stage.window(), centreOf(dot));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(glowOf().alphaF() - 0.6) < 0.01, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(glow->property("blur").toReal(), 8.0, kWait);
        QCOMPARE(glow->property("spread").toReal(), 1.0);
        // Moves the pointer off the panel, which is 1080 high in a window of 1100, so the next
        // case does not start with a swatch hovered.
        QTest::mouseMove(m_stage.window(), QPoint(5, 1090));
    }

    // The export button's menu writes the shown asset into the pack the user names, and a pack
    // that cannot be written says why.
    void exportButtonWritesThePackTheUserNames()
    {
        select(m_ids[0]);
        const QString good = m_home.filePath(QStringLiteral("one.quontapack"));
        // The folder in this path is never created, so opening the file for writing must fail.
        const QString bad = m_home.filePath(QStringLiteral("no-such-dir/one.quontapack"));
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        for (const QString &target : {good, bad}) {
            // Inserting again under the same key replaces the answer, so each round names its own
            // target.
            m_answers.insert(QStringLiteral("SaveFileDialog"), target);
            QQuickItem *button = item("detailsExport");
            QTRY_VERIFY_WITH_TIMEOUT(shown(button), kWait);
            QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(button));
            QQuickItem *entry = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((entry = childNamed(m_stage.window()->contentItem(), QStringLiteral("menuEntry_export_pack"))) && shown(entry), kWait);
            if (target == good)
                m_stage.shoot(QStringLiteral("details-export-menu-en"));
            QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(entry));
            // Writing a pack is real work in the engine, so this wait is longer than the usual
            // one.
            QTRY_VERIFY_WITH_TIMEOUT(!toasted.isEmpty(), 10000);
            const QString message = toasted.takeLast().first().toString();
            if (target == good) {
                QCOMPARE(message, QStringLiteral("Quonta Pack export complete"));
                QVERIFY(QFileInfo(good).size() > 0);
            } else {
                // The prefix "Pack failed: " is 13 characters long, so anything above 13 means
                // that a reason follows it.
                QVERIFY2(message.startsWith(QStringLiteral("Pack failed: ")) && message.size() > 13, qPrintable(message));
                QVERIFY(!QFileInfo::exists(bad));
            }
            // Emptied so that the second round waits for its own message instead of reading one
            // from the first.
            toasted.clear();
        }
        QVERIFY(m_asked.contains(QStringLiteral("SaveFileDialog")));
    }

    // A web link's File Info: its link card, captures that could not be read with Retry, then
    // the captures the shared provider reads once the API's address is known, one chosen for the
    // viewer, and the file card folded in its tile.
    void webLinkInfoShowsTheSharedCaptures()
    {
        // A picture's record is turned into a web link in this copy alone, by its type and its
        // links; the engine still has the picture.
        Asset link = stored(m_ids[0]);
        link.mimeType = QStringLiteral("application/x-url");
        link.links = QStringLiteral("[{\"label\":\"Page\",\"url\":\"https://news.example/story\"}]");
        showInGrid({link});
        selection()->select(link.id);
        SelectionScope::of(*m_scope).selectedAssetProvider()->selectAsset(link);
        QTRY_COMPARE_WITH_TIMEOUT(state()->assetId(), link.id, kWait);
        QQuickItem *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = childNamed(m_panel, QStringLiteral("urlLinkCard"))) && shown(card), kWait);
        // Fetches the rows from the card on each call, since their values change as the captures
        // load and as the language switches.
        auto rows = [&] { return card->property("rows").value<InfoRowList *>()->items(); };
        QCOMPARE(rows().size(), 4);
        QCOMPARE(rows().at(0).value, QStringLiteral("https://news.example/story"));
        QCOMPARE(rows().at(1).value, QStringLiteral("news.example"));
        // No address yet: nothing is asked and the captures are unavailable.
        QTRY_COMPARE_WITH_TIMEOUT(rows().at(3).value, QStringLiteral("Unavailable"), kWait);
        QVERIFY(shown(item("urlCapturesRetry")));
        QVERIFY(!shown(item("fileInfoCard")));
        m_stage.shoot(QStringLiteral("details-weblink-en"));
        french(true);
        QTRY_COMPARE_WITH_TIMEOUT(rows().at(3).value, QStringLiteral("Indisponibles"), kWait);
        m_stage.shoot(QStringLiteral("details-weblink-fr"));
        french(false);

        // Shared ownership, because the function that fills the list is handed to the provider,
        // which outlives this block of code.
        auto asked = std::make_shared<QStringList>();
        UrlCapturesProvider *captures = AssetDisplayScope::of(*m_scope).urlCapturesProvider();
        // Takes the place of the network: it notes the path asked for and answers any request with
        // the same single capture.
        captures->setSend([asked](QNetworkRequest request) -> QCoro::Task<LoopbackReply> {
            asked->append(request.url().path());
            co_return LoopbackReply{200,
                                    QByteArrayLiteral("[{\"relationship\":{\"role\":\"url_full_page_screenshot\",\"is_primary\":true},"
                                                      "\"asset\":{\"id\":\"shot-1\",\"mime_type\":\"image/png\",\"imported_at\":\"2026-12-15T14:05:00.000Z\"}}]"),
                                    {}};
        });
        // Setting a port is what makes the address known and starts the request. The number itself
        // is of no importance, because the replacement sender never connects.
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(9);
        QTRY_COMPARE_WITH_TIMEOUT(rows().at(3).value, QStringLiteral("1"), kWait);
        // Exactly one request for this asset, although several parts of the panel may show its
        // captures.
        QCOMPARE(*asked, QStringList{QStringLiteral("/api/assets/%1/children").arg(link.id)});
        QVERIFY(!shown(item("urlCapturesRetry")));
        QQuickItem *row = item("urlCaptureRow");
        QTRY_VERIFY_WITH_TIMEOUT(shown(row), kWait);
        // The section ends below the window: the content is scrolled to its end.
        QQuickItem *content = item("detailsContent");
        // Scrolls by the content height less the visible height: 1500 in a view of 1000 gives 400
        // + 100 = 500. The max keeps the position at 0 when the content is shorter than the view.
        content->setProperty("contentY", std::max(0.0, content->property("contentHeight").toDouble() - content->height()));
        // Items move to their new places when the window is polished, so the click position is
        // worked out after that.
        QVERIFY(QQuickTest::qWaitForPolish(m_stage.window()));
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(row));
        QTRY_COMPARE_WITH_TIMEOUT(AssetDisplayScope::of(*m_scope).urlArchiveSelectionProvider()->chosen(link.id), std::optional<QString>(QStringLiteral("shot-1")), kWait);
        // Retry and invalidation ask again.
        captures->invalidate(link.id);
        QTRY_COMPARE_WITH_TIMEOUT(asked->size(), 2, kWait);

        // The file card is folded away for a web link and appears only once its tile is clicked.
        QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(item("urlFileInfoTile")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(item("fileInfoCard")), kWait);
        m_stage.shoot(QStringLiteral("details-weblink-captures-en"));
        // Takes the case's sender out of the shared provider, so later requests are not answered
        // by it.
        captures->setSend({});
    }

    // The summary asks nothing before the API's address is known, asks again on a refresh
    // (and only then), and drops an answer that comes back for an asset no longer shown.
    void relationshipSummaryFollowsItsKeyAndDropsLateAnswers()
    {
        // A scope of its own, in which no port has been set yet. The shared one already has a port
        // from the case above.
        AppScope scope(AppScope::Stores{.preferences = m_preferences});
        RelationshipSummaryState summary;
        QStringList asked;
        QHash<QString, QByteArray> bodies;
        const QByteArray two = "[{\"relationship\":{\"relationship_type\":\"child\"},\"asset\":{\"id\":\"p\"}},"
                               "{\"relationship\":{\"relationship_type\":\"related\"},\"asset\":{\"id\":\"q\"}}]";
        // Records each path and answers from bodies, or with an empty JSON list for a path that
        // has none.
        summary.setFetch([&](QUrl url) -> QCoro::Task<QByteArray> {
            asked << url.path();
            co_return bodies.value(url.path(), "[]");
        });
        summary.setScope(&scope);
        summary.setAssetId(QStringLiteral("a"));
        QTest::qWait(20);
        QVERIFY(asked.isEmpty());
        // The body must be in place before the port is set, because setting the port starts the
        // requests.
        bodies.insert(QStringLiteral("/api/assets/a/relationships/incoming"), two);
        RuntimeScope::of(scope).localServerStateProvider()->setPort(45123);
        QTRY_VERIFY_WITH_TIMEOUT(summary.shown(), kWait);
        // One load is two requests, incoming first and then outgoing. The totals below go up in
        // steps of two for that reason.
        QCOMPARE(asked, QStringList({"/api/assets/a/relationships/incoming", "/api/assets/a/relationships/outgoing"}));
        // The incoming list has one child link, counted as a source, and one related link, counted
        // as a reference. The outgoing list is empty and adds nothing.
        QCOMPARE(summary.sources(), 1);
        QCOMPARE(summary.references(), 1);
        QCOMPARE(summary.previewIds(), QStringList({"p", "q"}));
        // Nothing changed: nothing asked; a bump asks again.
        summary.setAssetId(QStringLiteral("a"));
        QTest::qWait(20);
        QCOMPARE(asked.size(), 2);
        RelationshipRefresh::of(scope).bumpAll();
        // The bump repeats both requests, so 2 becomes 4. A bump for another asset leaves it at 4,
        // and the change to asset b makes it 6.
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 4, kWait);
        RelationshipRefresh::of(scope).bumpAsset(QStringLiteral("other"));
        QTest::qWait(20);
        QCOMPARE(asked.size(), 4);
        // Another asset with nothing linked: the box goes.
        summary.setAssetId(QStringLiteral("b"));
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 6, kWait);
        QVERIFY(!summary.shown());
    }

    // Summaries that go with their panel while their requests to the engine are still being
    // opened: their loads run to their end when the answers come, reading nothing of the gone
    // summary (a read would crash the process).
    void relationshipSummaryGoesWhileItsRequestsAreOpened()
    {
        AppScope scope(AppScope::Stores{.preferences = m_preferences});
        RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
        // This case needs the real server, not a replacement, because it is about requests that
        // are still being opened when their owner goes.
        RuntimeScope::of(scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        // The counter is shared by all summaries and may not be zero at this point, so the checks
        // are made against its value now.
        const int before = RelationshipSummaryState::loadsUnderWay();
        for (int i = 0; i < 8; ++i) {
            auto *gone = new RelationshipSummaryState;
            gone->setScope(&scope);
            // Setting the asset starts the load, and the delete follows without a return to the
            // event loop, so no answer can have come in between. The remainder keeps the index
            // within m_ids when it holds fewer than eight entries.
            gone->setAssetId(m_ids[i % m_ids.size()]);
            delete gone;
        }
        // All eight loads must still be counted after their summaries are gone. A lower number
        // would mean that they ended early and that the case no longer tested what it is for.
        QCOMPARE(RelationshipSummaryState::loadsUnderWay(), before + 8);
        // The count returns to its start only when each load has run to its end, including those
        // whose answer no one will read.
        QTRY_COMPARE_WITH_TIMEOUT(RelationshipSummaryState::loadsUnderWay(), before, 10000);
    }

    // Folds are kept per library: a switch reads the new library's and writes nothing to it.
    void foldsFollowTheLibrary()
    {
        // Held in memory and shared with the scope, so the case can read what was written and
        // change values without the panel knowing.
        auto store = std::make_shared<MemoryStore>();
        AppScope scope(AppScope::Stores{.preferences = m_preferences, .settings = store});
        PanelSectionStates &folds = PanelSectionStates::of(scope);
        QVERIFY(!folds.isCollapsed(QStringLiteral("properties")));
        folds.toggle(QStringLiteral("properties"));
        // The key is a fixed prefix followed by the section's name, and the value is the word true
        // or false as text.
        QTRY_COMPARE_WITH_TIMEOUT(store->values.value(QStringLiteral("panel_section_collapsed_properties")), QStringLiteral("true"), kWait);
        // The batch view's properties section has its own key, so folding one leaves the other
        // open.
        QVERIFY(!folds.isCollapsed(QStringLiteral("batch_properties")));
        // Another library whose stored fold says unfolded.
        store->values.insert(QStringLiteral("panel_section_collapsed_properties"), QStringLiteral("false"));
        store->values.insert(QStringLiteral("panel_section_collapsed_file_info"), QStringLiteral("TRUE"));
        // The store object stays the same and only its values were changed, so the signal alone
        // tells the folds to forget what they had read.
        emit scope.librarySwitched();
        QVERIFY(!folds.isCollapsed(QStringLiteral("properties")));
        QVERIFY(!folds.isCollapsed(QStringLiteral("file_info"))); // only "true" folds
        // A write that came late would show up within this time, before the store is checked.
        QTest::qWait(50);
        QVERIFY(!folds.isCollapsed(QStringLiteral("properties")));
        // The old library's fold was true. Had the switch carried it over, the store would now say
        // true instead of the false placed there.
        QCOMPARE(store->values.value(QStringLiteral("panel_section_collapsed_properties")), QStringLiteral("false"));
    }
};

// Provides main, with the application object and the run of all private slots. The moc file is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(DetailsPanelTest)
#include "details_panel_test.moc"
