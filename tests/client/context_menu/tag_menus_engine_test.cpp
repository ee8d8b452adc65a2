// A tag's menu against the real engine on a temporary library: the rows it holds (the Super Tag
// submenu marking the groups that hold the tag), finding the tag's assets, starring with Undo,
// joining and leaving a tag group, parents picked through the window's tag picker, and a
// deletion that happens only after an explicit confirmation; a tag group's menu, the details
// panel's Tags section menu and the Tags page's menu. The menu's and the confirmation's answers
// come from the window's dialogs.
#include "api/tags/read.h"
#include "api/tags/write.h"
#include "api/assets/read.h"
#include "api/assets/write.h"
#include "bridge/wait_for.h"
#include "core/tags/tag_picker.h"
#include "core/tags/tags_scope.h"
#include "core/tags/tag_providers.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "features/asset_import/window_imports.h"
#include "support/temporary_libraries.h"
#include "tag_menus.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Flattens the rows depth first: a row's own id comes first, then the ids of its children, then
// the next row. A submenu S holding a and b, followed by a row c, gives S, a, b, c, so one list
// comparison checks both order and nesting. A row without an id adds an empty string and would
// show up in an exact comparison.
QStringList idsOf(const QVariantList &rows)
{
    QStringList ids;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        ids.append(map.value(QStringLiteral("id")).toString());
        // A row without children yields an empty list here, which ends the recursion.
        ids.append(idsOf(map.value(QStringLiteral("children")).toList()));
    }
    return ids;
}

// Asks the engine directly rather than the scope's providers, so a test sees what was really
// written and not a cached state. The result is empty once the tag is gone, which is what the
// deletion slot checks; the other slots dereference it only while the tag exists.
std::optional<Tag> tagOf(const QString &id) { return quonta::waitFor(api::getTagDetails(id)); }

} // namespace

// The slots share one library and one tag and run in the order they are declared, each building on
// what the earlier ones left. Alice starts in People only, moves to Places in
// joiningAndLeavingAGroup and is deleted in deletionOnlyOnAnExplicitConfirmation, so slots after
// that one must make their own tags. Moving a slot can break the exact row lists of others.
class TagMenusEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Answers waiting for the next context menus, taken from the front, one for each menu opened.
    // An empty queue answers with an invalid variant, as for a dismissed menu; a queued empty
    // string is a valid answer that names no row, used to open a menu just to read it.
    QStringList m_picks;
    // The properties of each context menu opened since the last clear, oldest first. Tests clear
    // it before opening a menu, then read entry 0.
    QList<QVariantMap> m_menus;
    // Three answers matter: invalid for a dismissed dialog, false for a refusal and true for
    // consent. The value stays until a slot sets another, so a slot that depends on it sets it
    // first.
    QVariant m_confirm;
    // The path the save dialog returns; an invalid variant means the user cancelled.
    QVariant m_savePath;
    QStringList m_saveTitles;
    // The manifest review's answer, given its state.
    std::function<QVariant(QimportDialogModel &)> m_review;
    // Members are destroyed in reverse order, so the tag menus below go first, while the scope,
    // toasts and dialogs whose raw pointers they were given still exist. The responder reads the
    // members above, which for the same reason outlive the dialog host.
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<QuontaSnackBar> m_toasts;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<TagMenus> m_tagMenus;
    QString m_tag;
    TagGroup m_people;
    TagGroup m_places;

    // Opens the tag's menu with one answer queued and returns the flattened ids of the first menu
    // shown, or an empty list if none was. Slots check the engine right after a pick, so they
    // count on this wait covering the picked row's work as well as the menu itself.
    QStringList pick(const QString &id)
    {
        m_picks = {id};
        m_menus.clear();
        quonta::waitFor(m_tagMenus->tagMenu(m_tag, QPointF(20, 20)));
        return idsOf(m_menus.value(0).value(QStringLiteral("items")).toList());
    }

private slots:
    void initTestCase()
    {
        // The engine and an open library have to come first: the api calls below write into that
        // library.
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Tags"));
        m_people = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("People")}));
        m_places = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("Places")}));
        Tag tag;
        tag.name = QStringLiteral("Alice");
        // Membership in People but not in Places gives the first slot one group of each kind to
        // tell apart.
        m_tag = quonta::waitFor(api::createTagWithRelationships({.groupIds = {m_people.id}, .parentIds = {}, .tag = tag}));
        // With a responder and no overlay, dialogs are answered by this function, chosen by the
        // dialog's type name, and no window is needed.
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = {},
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                if (type == QLatin1String("QuontaContextMenu")) {
                    m_menus.append(properties);
                    // The menu is recorded before its answer is taken, so its rows show the state
                    // before the picked action runs.
                    return m_picks.isEmpty() ? QVariant() : QVariant(m_picks.takeFirst());
                }
                if (type == QLatin1String("GlassConfirmationDialog"))
                    return m_confirm;
                if (type == QLatin1String("QimportDialog")) {
                    auto *model = properties.value(QStringLiteral("model")).value<QimportDialogModel *>();
                    // Without a review set, or without a model in the properties, the import
                    // dialog counts as dismissed.
                    return model && m_review ? m_review(*model) : QVariant();
                }
                if (type == QLatin1String("SaveFileDialog")) {
                    m_saveTitles.append(properties.value(QStringLiteral("title")).toString());
                    return m_savePath;
                }
                // A dialog type not handled above is answered as dismissed.
                return QVariant();
            },
            .preferences = {}});
        m_toasts = std::make_unique<QuontaSnackBar>(QuontaSnackBar::Dependencies{});
        m_scope = std::make_unique<AppScope>();
        m_tagMenus = std::make_unique<TagMenus>();
        m_tagMenus->setScope(m_scope.get());
        m_tagMenus->setDialogs(m_dialogs.get());
        m_tagMenus->setToasts(m_toasts.get());
    }

    void theMenuMarksTheGroupsHoldingTheTag()
    {
        // The two group rows are the submenu's children, flattened after it. Each id joins an
        // action and a group id with a colon: People holds the tag and offers remove, Places does
        // not and offers add.
        const QStringList ids = pick(QString());
        QCOMPARE(ids, (QStringList{"filter_tag", "edit_tag", "toggle_star", "super_tag_toggle_submenu", "remove_from_tag_group:" + m_people.id,
                                   "add_to_tag_group:" + m_places.id, "delete_tag"}));
        pick(QStringLiteral("filter_tag"));
        // The filter is read from the same scope the menus were given, so this shows that the row
        // changes the window's own navigation.
        QCOMPARE(NavigationScope::of(*m_scope).filterProvider()->state(), AssetFilter::byTagId(m_tag));
    }

    void starringTellsAndUndoes()
    {
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        pick(QStringLiteral("toggle_star"));
        QVERIFY(tagOf(m_tag)->isStarred);
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("Tag starred"));
        // The toast's Undo takes the star off again.
        QVERIFY(m_toasts->lastAction());
        // The action is called without anything to wait on, so the next line polls the engine
        // until the star is gone.
        m_toasts->lastAction()();
        QTRY_VERIFY_WITH_TIMEOUT(!tagOf(m_tag)->isStarred, 10000);
    }

    void joiningAndLeavingAGroup()
    {
        pick(QStringLiteral("add_to_tag_group:") + m_places.id);
        QVERIFY(tagOf(m_tag)->groupIds.contains(m_places.id));
        pick(QStringLiteral("remove_from_tag_group:") + m_people.id);
        // The macro evaluates its expression again on each try, so every retry opens a fresh menu.
        // That allows for a first menu still built from the groups read before the change. From
        // here on the tag is in Places only.
        QCOMPARE(tagOf(m_tag)->groupIds, QStringList{m_places.id});
        // The next menu reads the groups again.
        QTRY_VERIFY_WITH_TIMEOUT(pick(QString()).contains(QStringLiteral("add_to_tag_group:") + m_people.id), 10000);
    }

    // Picking a tag adds it as a parent at once, picking it again takes it away; the tag itself
    // cannot be picked. Without a picker in the program the row is not offered.
    void parentsPickedThroughTheWindowsPicker()
    {
        // No opener has been set yet, so the row must be missing; the same check after setOpener
        // expects it.
        QVERIFY(!pick(QString()).contains(QStringLiteral("open_parent_tag_selector")));
        Tag other;
        other.name = QStringLiteral("Wonderland");
        const QString parent = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = other}));
        std::optional<TagPickRequest> asked;
        // The opener only keeps the request, so the test can play the picker's part by calling its
        // callbacks. The lambda refers to a local variable, which is why the opener is cleared
        // before the slot ends.
        TagPicker::setOpener([&asked](QObject *, AppScope &, TagPickRequest request) { asked = std::move(request); });
        QVERIFY(pick(QString()).contains(QStringLiteral("open_parent_tag_selector")));
        pick(QStringLiteral("open_parent_tag_selector"));
        TagPicker::setOpener({});
        QVERIFY(asked);
        // The picker is anchored at the position that pick() passes to the tag's menu.
        QCOMPARE(asked->anchor, QPointF(20, 20));
        const Tag self = *tagOf(m_tag), wonderland = *tagOf(parent);
        QVERIFY(asked->isTagDisabled(self));
        QVERIFY(!asked->isTagDisabled(wonderland));
        QVERIFY(!asked->isTagSelected(wonderland));
        asked->onTagSelected(wonderland);
        QTRY_COMPARE_WITH_TIMEOUT(tagOf(m_tag)->parentIds, QStringList{parent}, 10000);
        // The picker's marks follow once the menu's own write has returned, which can be after
        // the engine holds it.
        QTRY_VERIFY_WITH_TIMEOUT(asked->isTagSelected(wonderland), 10000);
        // The same call now has the opposite effect: the parent list went from empty to one id,
        // and goes back to empty. The wait above comes first so that this second pick finds the
        // tag already marked.
        asked->onTagSelected(wonderland);
        QTRY_VERIFY_WITH_TIMEOUT(tagOf(m_tag)->parentIds.isEmpty(), 10000);
    }

    // Edit and delete; the group goes only after an explicit confirmation and its tags stay.
    void aGroupsMenuDeletesOnlyOnConfirmation()
    {
        const TagGroup temp = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("Temp")}));
        quonta::waitFor(api::addTagToGroup({.groupId = temp.id, .tagId = m_tag}));
        // The group was created and filled through the api, around the scope's provider.
        // Invalidating makes the provider read the groups again, so the menu can find the new one.
        TagsScope::of(*m_scope).tagGroupProvider()->invalidate();
        // Reads the groups from the engine, so the checks do not depend on the provider having
        // caught up.
        auto groupIds = [] {
            QStringList ids;
            for (const TagGroup &g : quonta::waitFor(api::getAllTagGroups()))
                ids << g.id;
            return ids;
        };
        m_confirm = false;
        m_picks = {QStringLiteral("delete_tag_group")};
        m_menus.clear();
        quonta::waitFor(m_tagMenus->tagGroupMenu(temp.id, QPointF(5, 5)));
        QCOMPARE(idsOf(m_menus.value(0).value(QStringLiteral("items")).toList()), (QStringList{"edit_tag_group", "delete_tag_group"}));
        QVERIFY(groupIds().contains(temp.id));
        m_confirm = true;
        m_picks = {QStringLiteral("delete_tag_group")};
        quonta::waitFor(m_tagMenus->tagGroupMenu(temp.id, QPointF(5, 5)));
        QVERIFY(!groupIds().contains(temp.id));
        // The tag was a member of the deleted group, so this proves that only the group went.
        QVERIFY(tagOf(m_tag));
    }

    // The details panel's Tags section: paste waits for copied tags; clear takes every tag off
    // the asset without asking.
    void theTagsSectionMenuCopiesAndClears()
    {
        QImage image(9, 9, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString asset = m_libraries.importPictures({{QStringLiteral("section/a.png"), image}}).value(0);
        QVERIFY(!asset.isEmpty());
        quonta::waitFor(api::addTagToAssets({.assetIds = {asset}, .group = QStringLiteral("General"), .tagId = m_tag}));
        // The copy is picked from the very menu whose rows are checked next. Those rows were
        // recorded before the copy ran, so paste is still disabled in them.
        m_picks = {QStringLiteral("copy_tags")};
        m_menus.clear();
        quonta::waitFor(m_tagMenus->tagSectionMenu(asset, QPointF(5, 5)));
        const QVariantList rows = m_menus.value(0).value(QStringLiteral("items")).toList();
        QCOMPARE(idsOf(rows), (QStringList{"copy_tags", "paste_tags", "clear_tags"}));
        QVERIFY(!rows.value(1).toMap().value(QStringLiteral("enabled")).toBool());
        // Opens the menu again without picking a row, to see that the copy made above has enabled
        // paste, the row at index 1.
        m_picks = {QString()};
        m_menus.clear();
        quonta::waitFor(m_tagMenus->tagSectionMenu(asset, QPointF(5, 5)));
        QVERIFY(m_menus.value(0).value(QStringLiteral("items")).toList().value(1).toMap().value(QStringLiteral("enabled")).toBool());
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        m_picks = {QStringLiteral("clear_tags")};
        quonta::waitFor(m_tagMenus->tagSectionMenu(asset, QPointF(5, 5)));
        QVERIFY(quonta::waitFor(api::getAssetById(asset))->groupedTags.isEmpty());
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("All tags cleared"));
    }

    // One asset's chip adds the asset's rows; its removal's Undo files the tag again under the
    // group key it had, not under "General".
    void anAssetsChipRemovesTheTagAndUndoesUnderItsGroup()
    {
        QImage image(9, 9, QImage::Format_RGB32);
        image.fill(Qt::darkRed);
        const QString asset = m_libraries.importPictures({{QStringLiteral("chip/b.png"), image}}).value(0);
        QVERIFY(!asset.isEmpty());
        // "Faces" is the key the tag is filed under on this asset, not one of the library's tag
        // groups made in initTestCase. It differs from "General" so that an Undo falling back to
        // that key would be caught.
        quonta::waitFor(api::addTagToAssets({.assetIds = {asset}, .group = QStringLiteral("Faces"), .tagId = m_tag}));
        m_picks = {QString()};
        m_menus.clear();
        // The third argument names the asset whose chip was clicked; without it the menu has no
        // row for removing the tag from an asset, as checked below.
        quonta::waitFor(m_tagMenus->tagMenu(m_tag, QPointF(20, 20), asset));
        const QStringList ids = idsOf(m_menus.value(0).value(QStringLiteral("items")).toList());
        for (const char *id : {"remove_tag_from_asset", "copy_tags", "paste_tags", "clear_tags"})
            QVERIFY2(ids.contains(QLatin1String(id)), id);
        QVERIFY(ids.indexOf("remove_tag_from_asset") < ids.indexOf("delete_tag"));
        QVERIFY2(!pick(QString()).contains("remove_tag_from_asset"), "not without an asset");

        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        m_picks = {QStringLiteral("remove_tag_from_asset")};
        quonta::waitFor(m_tagMenus->tagMenu(m_tag, QPointF(20, 20), asset));
        QVERIFY(quonta::waitFor(api::getAssetById(asset))->groupedTags.isEmpty());
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("Tag removed from asset"));
        QVERIFY(m_toasts->lastAction());
        m_toasts->lastAction()();
        QTRY_VERIFY_WITH_TIMEOUT(!quonta::waitFor(api::getAssetById(asset))->groupedTags.isEmpty(), 10000);
        const auto grouped = quonta::waitFor(api::getAssetById(asset))->groupedTags;
        // Comparing the full list of keys also rules out a second copy of the tag under another
        // key.
        QCOMPARE(grouped.keys(), QList<QString>{QStringLiteral("Faces")});
        QCOMPARE(grouped.value(QStringLiteral("Faces")).value(0).id, m_tag);
    }

    void deletionOnlyOnAnExplicitConfirmation()
    {
        // The three possible answers are tried in turn, and only the last may delete. This is the
        // last slot that can use m_tag.
        m_confirm = QVariant(); // dismissed
        pick(QStringLiteral("delete_tag"));
        QVERIFY(tagOf(m_tag));
        m_confirm = false;
        pick(QStringLiteral("delete_tag"));
        QVERIFY(tagOf(m_tag));
        // Created after the two refusals, so it records only toasts from the confirmed deletion.
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        m_confirm = true;
        pick(QStringLiteral("delete_tag"));
        QVERIFY(!tagOf(m_tag));
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("Tag \"Alice\" deleted"));
    }

    // The page's export writes the engine's manifest where the user chose and says so; a
    // cancelled save writes nothing.
    void thePagesMenuExportsTheTags()
    {
        // The shared tag is already deleted here, so the export gets a tag of its own, placed in a
        // group to check that membership is written too.
        Tag tag;
        tag.name = QStringLiteral("Harbour");
        quonta::waitFor(api::createTagWithRelationships({.groupIds = {m_places.id}, .parentIds = {}, .tag = tag}));
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("tags.qimport"));
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        // The cancelled save runs first, while the target does not exist yet, so a file or a toast
        // at this point could only come from the cancelled export.
        m_savePath = QVariant();
        m_picks = {QStringLiteral("export_tags")};
        quonta::waitFor(m_tagMenus->tagPageMenu(QPointF(5, 5)));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(toasts.count(), 0);
        m_savePath = target;
        m_picks = {QStringLiteral("export_tags")};
        quonta::waitFor(m_tagMenus->tagPageMenu(QPointF(5, 5)));
        QCOMPARE(m_saveTitles.last(), QStringLiteral("Export Tags (.qimport)"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
        QStringList names;
        for (const QJsonValue &t : manifest.value(QStringLiteral("tags")).toArray())
            names.append(t.toObject().value(QStringLiteral("name")).toString());
        QVERIFY2(names.contains(QStringLiteral("Harbour")), qPrintable(names.join(u',')));
        // The names were collected one for each entry and in the same order, so a name's index is
        // also its tag's index in the array. The check above rules out -1. Groups are listed by
        // name, not by id.
        const QJsonObject harbour = manifest.value(QStringLiteral("tags")).toArray().at(names.indexOf(QStringLiteral("Harbour"))).toObject();
        QVERIFY(harbour.value(QStringLiteral("groups")).toArray().contains(QStringLiteral("Places")));
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("Tags exported successfully"));
    }

    // The page's import opens the window's manifest review; its start brings the tags in.
    void thePagesMenuImportsTagsThroughTheReview()
    {
        QTemporaryDir dir;
        const QString manifest = dir.filePath(QStringLiteral("more.qimport"));
        QFile file(manifest);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"tags": [{"name": "Lighthouse", "groups": ["Places"]}]})");
        // Closing writes out the buffered text before the review opens the file by its path.
        file.close();
        // The tag menus are never handed this object; the two share only the scope and the
        // dialogs. It stays alive until the import has been seen to finish.
        WindowImports imports;
        imports.setScope(m_scope.get());
        imports.setDialogs(m_dialogs.get());
        int reviews = 0;
        // Plays the user in the review: loads the manifest and starts it. If start() fails, the
        // dialog counts as dismissed. The lambda refers to locals of this slot, so m_review is
        // reset at the end.
        m_review = [&](QimportDialogModel &model) {
            ++reviews;
            model.load(manifest);
            return model.start() ? QVariant(QStringLiteral("started")) : QVariant();
        };
        m_picks = {QStringLiteral("import_tags")};
        quonta::waitFor(m_tagMenus->tagPageMenu(QPointF(5, 5)));
        QCOMPARE(reviews, 1);
        auto lighthouse = [] {
            for (const Tag &t : quonta::waitFor(api::getAllTags()))
                if (t.name == QLatin1String("Lighthouse"))
                    return true;
            return false;
        };
        // A started import may still be running when the menu returns, so the engine is polled
        // until the tag appears, with a longer limit than the other waits.
        QTRY_VERIFY_WITH_TIMEOUT(lighthouse(), 20000);
        m_review = nullptr;
    }

    // The Tags page's menu: only what this window carries out; every tag goes after an explicit
    // confirmation (last: it empties the library's tags).
    void thePagesMenuRemovesAllTagsOnConfirmation()
    {
        Tag tag;
        tag.name = QStringLiteral("Ocean");
        quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = tag}));
        m_confirm = false;
        m_picks = {QStringLiteral("delete_all_tags")};
        m_menus.clear();
        quonta::waitFor(m_tagMenus->tagPageMenu(QPointF(5, 5)));
        QCOMPARE(idsOf(m_menus.value(0).value(QStringLiteral("items")).toList()), (QStringList{"import_tags", "export_tags", "delete_all_tags"}));
        // The refusal must leave tags behind; without this check, the empty list expected after
        // the confirmation could already have been there.
        QVERIFY(!quonta::waitFor(api::getAllTags()).isEmpty());
        QSignalSpy toasts(m_toasts.get(), &QuontaSnackBar::shown);
        m_confirm = true;
        m_picks = {QStringLiteral("delete_all_tags")};
        quonta::waitFor(m_tagMenus->tagPageMenu(QPointF(5, 5)));
        QVERIFY(quonta::waitFor(api::getAllTags()).isEmpty());
        QCOMPARE(toasts.last().first().toString(), QStringLiteral("All tags removed"));
    }
};

// Supplies main(), which runs initTestCase first and then the slots in declared order. The include
// below it is needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TagMenusEngineTest)
#include "tag_menus_engine_test.moc"
