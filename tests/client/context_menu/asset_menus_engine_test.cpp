// The grid's menus against the real engine's library: what each menu holds for the asset or the
// selection it opens on, and what its rows do to the library (trash with Undo, restore, delete
// forever asked first, ratings of a selection, copies read back from the clipboard, a tag paste
// whose Undo takes off only what it added, an engine failure toasted). The menu's answer comes
// from the window's dialogs; one case clicks through the real panel in the window.
#include "batch_thumbnail_regeneration.h"
#include "../asset_grid_frame/grid_window.h"
#include "api/assets/read.h"
#include "api/assets/write.h"
#include "api/folders.h"
#include "api/init.h"
#include "api/tags/write.h"
#include "asset_menu_actions.h"
#include "asset_menus.h"
#include "asset_action_rules.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folder_picker.h"
#include "core/grid/grid_selection.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/tags/tags_scope.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

// Names the plugin so the linker keeps it: a statically linked QML plugin that nothing refers to
// is dropped, and its types never get registered with the QML engine.
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)

namespace {

// Every row id of a menu as the panel was given it, children after their opener.
QStringList idsOf(const QVariantList &rows)
{
    // Walks the tree depth first. A row without children yields an empty list, which ends the
    // recursion. A row without an id would add an empty string, so it would show up as a mismatch
    // in the list comparisons.
    QStringList ids;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        ids.append(map.value(QStringLiteral("id")).toString());
        ids.append(idsOf(map.value(QStringLiteral("children")).toList()));
    }
    return ids;
}

// Blocks until the engine answers, so the cases see the stored state and not what the grid holds.
// The result is empty once an asset is deleted for good; the callers that dereference it directly
// rely on the asset still existing.
std::optional<Asset> read(const QString &id) { return quonta::waitFor(api::getAssetById(id)); }

// Sorted, so that two tag sets can be compared as lists whatever order the engine returns them in.
// A missing asset gives the same empty list as an asset without tags.
QStringList tagIdsOf(const QString &assetId)
{
    QStringList ids;
    if (const std::optional<Asset> asset = read(assetId))
        for (const Tag &tag : uniqueTags({*asset}))
            ids.append(tag.id);
    ids.sort();
    return ids;
}

// What a list the window shows says of a number: the Trash row's count in the sidebar's filters,
// a tag's count in the list of all tags; -1 while the list has not loaded.
qint64 trashCountShown(const AppScope &scope)
{
    // A loaded list that has no Trash row also ends in -1, so waiting for 0 proves that the row is
    // there and really counts nothing.
    const auto *filters = FilterListsScope::of(scope).mainFiltersProvider()->peek().valueOrNull();
    if (filters)
        for (const FilterWithCount &f : *filters)
            if (f.filter.is<AssetFilter_Trash>())
                return f.count;
    return -1;
}

qint64 tagCountShown(const AppScope &scope, const QString &tagId)
{
    // A tag absent from a loaded list gives -1 as well, so a list loaded before the tag was
    // created is not mistaken for a count of zero.
    if (const auto *tags = TagsScope::of(scope).allTagsProvider()->peek().valueOrNull())
        for (const Tag &tag : *tags)
            if (tag.id == tagId)
                return tag.assetCount;
    return -1;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and all of them share one engine,
// library and window, so a case sees what the earlier ones left behind. A case puts its pick in
// m_picks and opens a menu; the DialogHost responder set up in initTestCase records the menu and
// returns the pick, and the case then reads the result back from the engine, the toasts or the
// clipboard. One case deletes the third picture for good, so the cases after it have two assets to
// work with.
class AssetMenusEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    // Holds the ids in import order, so index 0 is one.png. Its size is also what init() expects
    // the grid to show, so a case that deletes an asset for good must take its id out here.
    QStringList m_ids;
    // What the next menu answers, and what the menus were given.
    QStringList m_picks;
    // Holds the properties each opened menu received. Cases clear it before opening a menu, so
    // that entry 0 is the menu they asked for.
    QList<QVariantMap> m_menus;
    // This answer stays in force across cases, so one that sets it to false has to set it back.
    QVariant m_confirm = true;
    // What the save dialog answers (empty: cancelled), and the names it was offered.
    QString m_savePath;
    QStringList m_saveNames;
    // What any other dialog answers (none: dismissed).
    std::function<std::optional<QVariant>(const QString &, const QVariantMap &)> m_answer;
    // Declared before m_menusObject, which keeps a plain pointer to it: members are destroyed in
    // reverse order, so the dialogs outlive the menus.
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<AssetMenus> m_menusObject;

    QuontaSnackBar *toasts() { return m_window.stage.ui().snackBar(); }
    // Reads from the same scope the menus are given, so a selection made here decides whether a
    // card opens its own menu or the selection's.
    GridSelectionNotifier *selection() const { return GridScope::of(*m_window.scope).gridSelectionProvider(); }

    // Opens the menu of `assetId` with `pick` as the answer; the action has run when it returns.
    QVariantMap pickOnAsset(const QString &assetId, const QString &pick)
    {
        // Exactly one answer is queued. An empty `pick` still counts as an answer, a variant
        // holding an empty string, while an empty queue makes the responder return an invalid
        // variant.
        m_picks = {pick};
        m_menus.clear();
        quonta::waitFor(m_menusObject->assetMenu(assetId, QPointF(200, 200)));
        // value(0) gives an empty map if no menu was opened, so the caller's comparison fails
        // instead of reading past the end of the list.
        return m_menus.value(0);
    }

private slots:
    void initTestCase()
    {
        // The order matters: the engine must run before a library opens, and the pictures are
        // imported before the window opens, so its grid can be waited on for all three.
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Menus"));
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        // The second name carries a space and a # on purpose: both need percent-encoding in a URL,
        // which the clipboard case depends on.
        m_ids = m_libraries.importPictures({{QStringLiteral("menus/one.png"), image},
                                            {QStringLiteral("menus/two words #2.png"), image},
                                            {QStringLiteral("menus/three.png"), image}});
        // A failure here ends initTestCase, and Qt Test then skips the cases, so none of them
        // indexes into a shorter list.
        QCOMPARE(m_ids.size(), 3);
        QVERIFY(m_window.open(QSize(1000, 700)));
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 3, 20000);
        // Answers in place of real dialogs, so no case waits for a user. The types handled by name
        // come first; m_answer sees only what is left over.
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = {},
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                if (type == QLatin1String("QuontaContextMenu")) {
                    m_menus.append(properties);
                    return m_picks.isEmpty() ? QVariant() : QVariant(m_picks.takeFirst());
                }
                if (type == QLatin1String("GlassConfirmationDialog"))
                    return m_confirm;
                if (type == QLatin1String("SaveFileDialog")) {
                    // The name is recorded before the answer is chosen, so a cancelled save leaves
                    // an entry too.
                    m_saveNames.append(properties.value(QStringLiteral("fileName")).toString());
                    return m_savePath.isEmpty() ? QVariant() : QVariant(m_savePath);
                }
                if (m_answer)
                    return m_answer(type, properties);
                return QVariant();
            },
            .preferences = {}});
        m_menusObject = std::make_unique<AssetMenus>();
        m_menusObject->setScope(m_window.scope.get());
        m_menusObject->setDialogs(m_dialogs.get());
        m_menusObject->setToasts(toasts());
        // Stands in for the system's URL opener and reports success, so no row can start an
        // outside program.
        m_menusObject->setOpenUrl([](const QUrl &) { return true; });
    }

    void cleanupTestCase()
    {
        // The menus hold a plain pointer to the window's scope, so they go before the window is
        // closed.
        m_menusObject.reset();
        m_window.close();
    }

    void init()
    {
        // Qt Test calls init() before each case. A selection left over from the last one would
        // turn a single asset's menu into the selection's menu.
        selection()->deselectAll();
        m_window.setFilter(AssetFilter::all());
        // The grid loads asynchronously, and a case may have left it on the Trash filter. The
        // expected count follows m_ids: 3 at first, 2 once the third asset is deleted for good.
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), int(m_ids.size()), 20000);
    }

    void oneAssetsMenuOffersWhatThisWindowCarriesOut()
    {
        // The empty pick names no row: the menu is opened only to be inspected.
        const QVariantMap menu = pickOnAsset(m_ids[0], QString());
        const QStringList ids = idsOf(menu.value(QStringLiteral("items")).toList());
        // The whole flattened list is compared, so adding, removing or moving a row fails here. An
        // opener stands directly before its children, as copy_submenu does before copy_asset_file.
        QCOMPARE(ids, (QStringList{"open_detail", "open_default", "open_location", "open_graph", "link_menu", "link_add_reference", "link_add_version",
                                   "link_add_input", "link_add_output", "link_add_region", "reaction", "rename", "thumbnail_submenu", "regenerate_thumbnail",
                                   "set_thumbnail_from_file", "reset_thumbnail_to_default", "reanalyze_colors", "export_submenu",
                                   "export_disk", "export_pack", "copy_submenu", "copy_asset_file", "copy_path", "copy_thumbnail", "copy_tags", "paste_tags", "relink_submenu",
                                   "relink_disk", "relink_download", "trash"}));
        const QVariantMap header = menu.value(QStringLiteral("asset")).toMap();
        QCOMPARE(header.value(QStringLiteral("name")).toString(), QStringLiteral("one.png"));
        QVERIFY2(header.value(QStringLiteral("badge")).toString().startsWith(QStringLiteral("PNG · ")),
                 qPrintable(header.value(QStringLiteral("badge")).toString()));
    }

    // "Open graph" puts the asset's graph on the window's history, which the center panel shows.
    void openGraphPushesTheAssetsGraph()
    {
        FilterHistory *history = NavigationScope::of(*m_window.scope).filterHistoryProvider();
        pickOnAsset(m_ids[1], QStringLiteral("open_graph"));
        QVERIFY(history->currentState() == NavigationState(AssetGraphState{m_ids[1]}));
        // Takes the graph off the window again, since the cases that follow share this history.
        history->goBack();
    }

    // The pack row writes the file the user named and says so; a cancelled save writes nothing.
    void exportAsPackWritesTheNamedFile()
    {
        QTemporaryDir dir;
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        m_saveNames.clear();
        m_savePath.clear();
        pickOnAsset(m_ids[0], QStringLiteral("export_pack"));
        // The empty path makes the save dialog answer as cancelled, and a cancelled export must
        // not toast anything.
        QCOMPARE(shown.count(), 0);
        m_savePath = dir.filePath(QStringLiteral("one.quontapack"));
        pickOnAsset(m_ids[0], QStringLiteral("export_pack"));
        // Two entries for two picks: the cancelled one was offered the name as well.
        QCOMPARE(m_saveNames, (QStringList{"export.quontapack", "export.quontapack"}));
        QVERIFY(QFileInfo(m_savePath).size() > 0);
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("Quonta Pack export complete"));
        // QTemporaryDir creates only its own folder, so missing/folder does not exist and the
        // export has to fail. The cancelled pick left no toast, which makes this failure entry 1,
        // after the success at entry 0.
        m_savePath = dir.filePath(QStringLiteral("missing/folder/one.quontapack"));
        pickOnAsset(m_ids[0], QStringLiteral("export_pack"));
        QVERIFY2(shown.value(1).value(0).toString().startsWith(QStringLiteral("Pack failed: The folder for the pack does not exist")),
                 qPrintable(shown.value(1).value(0).toString()));
        m_savePath.clear();
    }

    void copiesReachTheClipboardAsPathAndEncodedFileReference()
    {
        const QString library = quonta::waitFor(api::getCurrentLibrary());
        const Asset asset = *read(m_ids[1]);
        const QString path = absoluteAssetPath(library, asset);
        // Checks that the expected path names a real file before the clipboard is compared with
        // it; otherwise two equally wrong paths would pass.
        QVERIFY(QFileInfo::exists(path));
        pickOnAsset(m_ids[1], QStringLiteral("copy_path"));
        QCOMPARE(QGuiApplication::clipboard()->text(), path);
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        pickOnAsset(m_ids[1], QStringLiteral("copy_asset_file"));
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        // urls() returns parsed URLs, so the raw bytes are checked separately: a space must be
        // written as %20 and a # as %23, or the receiver would take the rest of the path for a
        // fragment. Only the start is compared, because a line ending may follow the URL.
        QVERIFY(data->data(QStringLiteral("text/uri-list")).startsWith(QUrl::fromLocalFile(path).toEncoded()));
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("File copied to OS clipboard"));
    }

    void trashOfASelectedCardTrashesTheSelectionAndUndoBringsItBack()
    {
        selection()->selectAll({m_ids[0], m_ids[2]});
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        // The sidebar's Trash row, read as the window reads it, follows the first trash at once.
        FilterListsScope::of(*m_window.scope).mainFiltersProvider()->read();
        // Waiting for 0 first makes sure the list has loaded, so the 2 expected later comes from
        // an update and not from a late first load.
        QTRY_COMPARE_WITH_TIMEOUT(trashCountShown(*m_window.scope), 0, 10000);
        // Two selected, the click on one of them: the selection's menu, its trash row.
        const QVariantMap menu = pickOnAsset(m_ids[0], QStringLiteral("trash"));
        QCOMPARE(idsOf(menu.value(QStringLiteral("items")).toList()),
                 (QStringList{"multi_link_to_another", "multi_link_as_references", "multi_favorite_submenu", "multi_favorite_all",
                              "multi_unfavorite_all", "multi_rating_submenu", "multi_rating_none", "multi_rating_1", "multi_rating_2",
                              "multi_rating_3", "multi_rating_4", "multi_rating_5", "multi_reaction_picker", "multi_rename_files", "multi_regenerate_thumbnails",
                              "multi_move_to_managed", "paste_tags", "multi_export_submenu", "export_disk", "export_pack", "trash"}));
        // No retry is needed here, since pickOnAsset returns only after the action has finished.
        QVERIFY(read(m_ids[0])->deletedAt.has_value());
        QVERIFY(read(m_ids[2])->deletedAt.has_value());
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("2 items removed"));
        QTRY_COMPARE_WITH_TIMEOUT(trashCountShown(*m_window.scope), 2, 10000);
        QVERIFY(toasts()->lastAction());
        // Nothing hands back the end of the Undo to wait on, so the checks after it have to poll.
        toasts()->lastAction()();
        QTRY_VERIFY_WITH_TIMEOUT(!read(m_ids[0])->deletedAt.has_value() && !read(m_ids[2])->deletedAt.has_value(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(trashCountShown(*m_window.scope), 0, 10000);
    }

    void ratingOfASelectionRatesEveryAsset()
    {
        selection()->selectAll({m_ids[1], m_ids[2]});
        // The menu is opened on a member of the selection, which is what makes it the selection's
        // menu.
        pickOnAsset(m_ids[2], QStringLiteral("multi_rating_3"));
        QTRY_COMPARE_WITH_TIMEOUT(read(m_ids[1])->rating, std::optional<quint8>(3), 10000);
        QCOMPARE(read(m_ids[2])->rating, std::optional<quint8>(3));
        // The asset outside the selection must stay unrated.
        QCOMPARE(read(m_ids[0])->rating, std::optional<quint8>());
        pickOnAsset(m_ids[2], QStringLiteral("multi_rating_none"));
        // Clearing leaves no rating at all, an empty optional and not a stored 0.
        QTRY_COMPARE_WITH_TIMEOUT(read(m_ids[1])->rating, std::optional<quint8>(), 10000);
    }

    // The Edit group's favourites, reactions and thumbnails act on every selected asset; the
    // picker shows what all and what some of them carry.
    void favouritesReactionsAndThumbnailsOfASelection()
    {
        selection()->selectAll({m_ids[1], m_ids[2]});
        pickOnAsset(m_ids[2], QStringLiteral("multi_favorite_all"));
        QVERIFY(quonta::waitFor(api::getAssetSocialMetadata(m_ids[1])).isFavorite);
        QVERIFY(quonta::waitFor(api::getAssetSocialMetadata(m_ids[2])).isFavorite);
        pickOnAsset(m_ids[2], QStringLiteral("multi_unfavorite_all"));
        QVERIFY(!quonta::waitFor(api::getAssetSocialMetadata(m_ids[1])).isFavorite);
        QVERIFY(!quonta::waitFor(api::getAssetSocialMetadata(m_ids[2])).isFavorite);

        // Only one of the two selected assets gets the reaction, so the picker must list it under
        // partialValues and leave selectedValues empty.
        quonta::waitFor(api::addAssetReaction({.assetId = m_ids[1], .emoji = QStringLiteral("🔥")}));
        QVariantMap asked;
        // The lambda writes to a local through a reference, so m_answer is replaced and finally
        // emptied before this case ends.
        m_answer = [&asked](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
            if (type != QLatin1String("CardReactionPicker"))
                return QVariant();
            asked = properties;
            return QVariant(QStringLiteral("🔥"));
        };
        pickOnAsset(m_ids[2], QStringLiteral("multi_reaction_picker"));
        QCOMPARE(asked.value(QStringLiteral("partialValues")).toStringList(), QStringList{"🔥"});
        QVERIFY(asked.value(QStringLiteral("selectedValues")).toStringList().isEmpty());
        QCOMPARE(quonta::waitFor(api::getAssetSocialMetadata(m_ids[2])).reactions, QStringList{"🔥"});
        // Now all carry it: the same pick takes it from all; Clear removes every reaction.
        pickOnAsset(m_ids[2], QStringLiteral("multi_reaction_picker"));
        QCOMPARE(asked.value(QStringLiteral("selectedValues")).toStringList(), QStringList{"🔥"});
        QVERIFY(quonta::waitFor(api::getAssetSocialMetadata(m_ids[1])).reactions.isEmpty());
        quonta::waitFor(api::addAssetReaction({.assetId = m_ids[1], .emoji = QStringLiteral("😀")}));
        // A valid variant holding a null pointer stands for Clear, as distinct from the invalid
        // QVariant() of a dismissed dialog.
        m_answer = [](const QString &, const QVariantMap &) -> std::optional<QVariant> { return QVariant::fromValue(nullptr); };
        pickOnAsset(m_ids[2], QStringLiteral("multi_reaction_picker"));
        QVERIFY(quonta::waitFor(api::getAssetSocialMetadata(m_ids[1])).reactions.isEmpty());

        auto &regeneration = BatchThumbnailRegenerationController::of(*m_window.scope);
        pickOnAsset(m_ids[2], QStringLiteral("multi_regenerate_thumbnails"));
        // Being inactive is not enough, as that also holds before the batch starts; the count of 2
        // shows that both assets went through.
        QTRY_VERIFY_WITH_TIMEOUT(!regeneration.state().isActive && regeneration.state().completed == 2, 10000);
        m_answer = {};
    }

    void trashViewRestoresAndDeletesForeverOnlyWhenConfirmed()
    {
        quonta::waitFor(api::moveAssetsToTrash({m_ids[2]}));
        m_window.setFilter(AssetFilter::trash());
        // Expecting exactly 1 relies on the earlier trash case having brought its two assets back
        // through Undo.
        QTRY_COMPARE_WITH_TIMEOUT(m_window.shownCount(), 1, 20000);
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        const QVariantMap menu = pickOnAsset(m_ids[2], QStringLiteral("restore"));
        QCOMPARE(idsOf(menu.value(QStringLiteral("items")).toList()),
                 (QStringList{"open_detail", "copy_submenu", "copy_asset_file", "copy_path", "copy_thumbnail", "restore", "delete_forever"}));
        QVERIFY(!read(m_ids[2])->deletedAt.has_value());
        QCOMPARE(shown.value(0).value(0).toString(), QStringLiteral("Asset restored"));
        QVERIFY(toasts()->lastAction());
        toasts()->lastAction()(); // Undo: back to the Trash
        QTRY_VERIFY_WITH_TIMEOUT(read(m_ids[2])->deletedAt.has_value(), 10000);

        m_confirm = false;
        pickOnAsset(m_ids[2], QStringLiteral("delete_forever"));
        // Refusing the confirmation must leave the asset stored. This checks that the asset itself
        // exists, not its deletedAt, since it is in the Trash either way.
        QVERIFY(read(m_ids[2]).has_value());
        m_confirm = true;
        pickOnAsset(m_ids[2], QStringLiteral("delete_forever"));
        QVERIFY(!read(m_ids[2]).has_value());
        // Keeps the list in step with the library, or init() would wait for a third card that
        // never comes.
        m_ids.removeAt(2);
    }

    void pasteUndoTakesOffOnlyWhatThePasteAdded()
    {
        Tag red;
        red.name = QStringLiteral("Red");
        Tag blue;
        blue.name = QStringLiteral("Blue");
        const QString redId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = red}));
        const QString blueId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = blue}));
        // The first asset ends up with Red and Blue and the second with Red alone, so pasting from
        // the first onto the second adds only Blue.
        quonta::waitFor(api::addTagToAssets({.assetIds = {m_ids[0]}, .group = QStringLiteral("default"), .tagId = redId}));
        quonta::waitFor(api::addTagToAssets({.assetIds = {m_ids[0]}, .group = QStringLiteral("default"), .tagId = blueId}));
        quonta::waitFor(api::addTagToAssets({.assetIds = {m_ids[1]}, .group = QStringLiteral("default"), .tagId = redId}));

        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        // The tag lists (the Tags page's, the tag menus' headers) are read before the paste.
        AppScope &scope = *m_window.scope;
        TagsScope::of(scope).allTagsProvider()->read();
        TagsScope::of(scope).allTagsProvider()->invalidate(); // the tags were made behind its back
        // A count of 1 shows that the list was reloaded after the tags were made, which gives the
        // later change to 2 a known start.
        QTRY_COMPARE_WITH_TIMEOUT(tagCountShown(scope, blueId), 1, 10000);
        pickOnAsset(m_ids[0], QStringLiteral("copy_tags"));
        QTRY_COMPARE_WITH_TIMEOUT(TagsScope::of(*m_window.scope).tagClipboardProvider()->state().size(), 2, 10000);
        // The system clipboard gets the tags as text joined by a comma and a space, so two tags
        // split into two parts.
        QCOMPARE(QGuiApplication::clipboard()->text().split(QStringLiteral(", ")).size(), 2);

        pickOnAsset(m_ids[1], QStringLiteral("paste_tags"));
        QStringList both{redId, blueId};
        both.sort();
        QCOMPARE(tagIdsOf(m_ids[1]), both);
        // The toast counts the tags pasted, 2, although only Blue was new to the asset. The last
        // toast is read because copying the tags may have shown one before it.
        QCOMPARE(shown.last().value(0).toString(), QStringLiteral("2 tags pasted to 1 asset"));
        // The lists count what the engine counts, not what they held before.
        QTRY_COMPARE_WITH_TIMEOUT(tagCountShown(scope, blueId), 2, 10000);
        QCOMPARE(tagCountShown(scope, redId), 2);
        QVERIFY(toasts()->lastAction());
        toasts()->lastAction()();
        // Red was there before the paste: it stays.
        QTRY_COMPARE_WITH_TIMEOUT(tagIdsOf(m_ids[1]), QStringList{redId}, 10000);
        QCOMPARE(tagIdsOf(m_ids[0]), both);
        QTRY_COMPARE_WITH_TIMEOUT(tagCountShown(scope, blueId), 1, 10000);
        // Red was on both assets from the start, so its count stays at 2 through the paste and the
        // Undo, while Blue goes 1, 2, 1.
        QCOMPARE(tagCountShown(scope, redId), 2);
    }

    void anEngineFailureIsToastedNotThrown()
    {
        Asset gone;
        gone.id = QStringLiteral("no-such-asset");
        gone.isManaged = true;
        QSignalSpy shown(toasts(), &QuontaSnackBar::shown);
        // The handler is called directly, since an asset that is not in the library has no card to
        // open a menu on.
        quonta::waitFor(MenuActions::handleAssetAction(m_menusObject->context(), QStringLiteral("regenerate_thumbnail"), gone));
        QCOMPARE(shown.count(), 1);
        // Only the prefix is compared; the text after it depends on the engine's own message.
        QVERIFY2(shown.value(0).value(0).toString().startsWith(QStringLiteral("Error: ")), qPrintable(shown.value(0).value(0).toString()));
    }

    void backgroundMenuImportsIntoTheShownFolderAndRefreshes()
    {
        QSignalSpy imports(m_menusObject.get(), &AssetMenus::importRequested);
        m_picks = {QStringLiteral("import_files")};
        m_menus.clear();
        quonta::waitFor(m_menusObject->backgroundMenu(QPointF(10, 10)));
        QCOMPARE(idsOf(m_menus.value(0).value(QStringLiteral("items")).toList()),
                 (QStringList{"paste_to_library", "import_files", "import_folder", "paste_tags", "refresh_grid"}));
        QCOMPARE(imports.count(), 1);
        // The signal's first argument is the kind of import and its second the target folder,
        // which is empty here because init() set the filter to all assets.
        QCOMPARE(imports.value(0).value(0).toString(), QStringLiteral("files"));
        QCOMPARE(imports.value(0).value(1).toString(), QString());

        m_window.setFilter(AssetFilter::trash());
        m_picks = {QString()};
        m_menus.clear();
        quonta::waitFor(m_menusObject->backgroundMenu(QPointF(10, 10)));
        // Nothing is left in the Trash at this point, yet both rows are still offered: they depend
        // on the filter, not on the count.
        QCOMPARE(idsOf(m_menus.value(0).value(QStringLiteral("items")).toList()), (QStringList{"restore_all", "wipe_trash"}));
    }

    // "Add to Folders…" and "Move to Folder…" open the window's folder picker for the asset,
    // its folders ticked, in toggle or move mode; a selection's rows open it for the whole
    // selection, on its first selected asset.
    void theFolderRowsOpenTheWindowsPicker()
    {
        QList<FolderPickRequest> asked;
        // Catches the requests instead of opening a picker. The opener is global to FolderPicker
        // and writes to a local.
        FolderPicker::setOpener([&asked](QObject *, AppScope &, FolderPickRequest request) { asked << request; });
        const Folder trips = quonta::waitFor(api::createFolder({.name = QStringLiteral("Trips"), .parentId = std::nullopt}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {m_ids[0]}, .folderId = trips.id}));
        const Asset asset = *quonta::waitFor(api::getAssetById(m_ids[0]));
        quonta::waitFor(MenuActions::handleAssetAction(m_menusObject->context(), QStringLiteral("add_to_folders"), asset));
        quonta::waitFor(MenuActions::handleAssetAction(m_menusObject->context(), QStringLiteral("move_to_folders"), asset));
        // The Trash case deleted the third asset for good: the second stands in for it.
        QCOMPARE(m_ids.size(), 2);
        Asset other = asset;
        other.id = m_ids[1];
        // The order is the reverse of `selection` on purpose: a request for m_ids[0] then proves
        // that the selection's order decides, not the order of the resolved assets.
        const QList<Asset> resolved{other, asset};
        const QStringList selection{m_ids[0], m_ids[1]};
        quonta::waitFor(MenuActions::handleMultiAssetAction(m_menusObject->context(), QStringLiteral("multi_add_to_folders"), resolved, selection));
        quonta::waitFor(MenuActions::handleMultiAssetAction(m_menusObject->context(), QStringLiteral("multi_move_to_folders"), resolved, selection));
        // Reset before the checks, because a failing QCOMPARE returns at once and would leave the
        // opener pointing at a dead local.
        FolderPicker::setOpener({});
        // The requests arrive in call order: 0 adds and 1 moves the single asset, 2 adds and 3
        // moves the selection.
        QCOMPARE(asked.size(), 4);
        QCOMPARE(asked[0].assetId, m_ids[0]);
        QCOMPARE(asked[0].assignedIds, QSet<QString>{trips.id});
        // For a single asset selectedIds stays empty; only the selection's requests carry the
        // whole list.
        QVERIFY(asked[0].selectedIds.isEmpty());
        QVERIFY(!asked[0].move);
        QVERIFY(asked[1].move);
        for (int n : {2, 3}) {
            QCOMPARE(asked[n].assetId, m_ids[0]);
            QCOMPARE(asked[n].assignedIds, QSet<QString>{trips.id});
            QCOMPARE(asked[n].selectedIds, selection);
            QCOMPARE(asked[n].move, n == 3);
        }
    }
};

// Supplies main() with the application object that the window and clipboard need. The .moc include
// after it is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(AssetMenusEngineTest)
#include "asset_menus_engine_test.moc"
