// Tag and folder assignment from the details panel over a real engine and a temporary library,
// in an offscreen window: the tag popup's picks and creations, the folder popup's toggles,
// moves and creations, the folder details' writes and lock, and the auto-tag dialog. Each
// screen is photographed under QUONTA_SHOT_DIR (English and French).
#include "details_panel_fixture.h"
#include "features/asset_details/asset_details_panel_state.h"
#include "features/asset_details/assignment_sections.h"
#include "features/asset_details/folder_details.h"
#include "features/asset_details/folder_popup.h"
#include "features/asset_details/tag_selector_popup.h"
#include "features/library_panel/auto_tag_dialog.h"
#include "support/temporary_libraries.h"

#include "api/api_server.h"
#include "api/assets/read.h"
#include "api/folder_auto_tags.h"
#include "api/folders.h"
#include "api/settings.h"
#include "api/tags/read.h"
#include "api/tags/write.h"
#include "core/folders/folder_picker.h"
#include "core/folders/folder_unlock_state.h"
#include "core/folders/folders_scope.h"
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
#include "core/settings/settings_scope.h"
#include "core/settings/tag_settings.h"
#include "core/tags/tags_scope.h"
#include "core/utils/preferences_store.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/thumbnails/cover_asset_picture.h"

#include <QQuickItem>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ReactionsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LibraryPanelPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetDetailsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_TagHoverPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterControlPlugin)

namespace {

QImage picture(QColor a, QColor b)
{
    QImage image(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            image.setPixelColor(x, y, (x / 20 + y / 20) % 2 ? a : b);
    return image;
}

QStringList tagNames(const Asset &asset, const QString &group = {})
{
    QStringList out;
    for (const auto &[key, tags] : asset.groupedTags)
        if (group.isEmpty() || key == group)
            for (const Tag &t : tags)
                out << t.name;
    out.sort();
    return out;
}

QStringList folderNames(const Asset &asset)
{
    QStringList out;
    for (const Folder &f : asset.folders)
        out << f.name;
    out.sort();
    return out;
}

QString makeTag(const QString &name, QStringList groups = {})
{
    Tag t;
    t.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    t.name = name;
    t.createdAt = QStringLiteral("2026-05-01T10:00:00.000");
    return quonta::waitFor(api::createTagWithRelationships({.groupIds = groups, .parentIds = {}, .tag = t}));
}

QString makeFolder(const QString &name, std::optional<QString> parent = std::nullopt)
{
    return quonta::waitFor(api::createFolder({.name = name, .parentId = parent})).id;
}

} // namespace

class AssignmentTest : public DetailsPanelFixture {
    Q_OBJECT

    void tap(const char *name) { QVERIFY(QMetaObject::invokeMethod(item(name), "tapped")); }
    void shootBoth(const QString &name)
    {
        m_stage.shoot(name + QStringLiteral("-en"));
        french(true);
        m_stage.shoot(name + QStringLiteral("-fr"));
        french(false);
    }
    TagSelectorPopupState *openTagPopup()
    {
        tap("addTagTile");
        TagSelectorPopupState *popup = TagSelectorPopupOverlay::current(m_dialogs.get());
        if (popup)
            QTest::qWaitFor([popup] { return !popup->loadingSettings() && popup->status() == QStringLiteral("data"); }, 5000);
        return popup;
    }
    FolderPopupState *openFolderPopup()
    {
        const auto before = m_dialogs->findChildren<FolderPopupState *>();
        tap("addFolderTile");
        for (FolderPopupState *p : m_dialogs->findChildren<FolderPopupState *>())
            if (!before.contains(p) && p->isOpen()) {
                QTest::qWaitFor([p] { return p->status() == QStringLiteral("data"); }, 5000);
                return p;
            }
        return nullptr;
    }
    static void settle(const std::function<int()> &busy) { QTRY_COMPARE_WITH_TIMEOUT(busy(), 0, 5000); }
    void reloadTags()
    {
        auto &tags = TagsScope::of(*m_scope);
        tags.allTagsProvider()->invalidate();
        tags.sectionedTagsProvider()->invalidate();
        FoldersScope::of(*m_scope).foldersWithCountsProvider()->invalidate();
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Assignment"));
        m_ids = m_libraries.importPictures({{QStringLiteral("one.png"), picture(QColor("#1d5c8a"), QColor("#e0a040"))},
                                            {QStringLiteral("two.png"), picture(QColor("#3a7a3a"), QColor("#d0d0a0"))},
                                            {QStringLiteral("three.png"), picture(QColor("#803060"), QColor("#202020"))}});
        QCOMPARE(m_ids.size(), 3);
        QVERIFY(openPanel(QSize(780, 1000), "AssetDetailsPanel { x: 410; width: 360; height: 980 }",
                          [this](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
                              if (m_answers.contains(type))
                                  return m_answers.value(type);
                              return std::nullopt;
                          }));
    }
    void init()
    {
        m_answers.clear();
        french(false);
        TagSelectorPopupOverlay::hide(m_dialogs.get());
        reloadTags();
        showLibrary();
    }
    void cleanupTestCase()
    {
        TagSelectorPopupOverlay::hide(m_dialogs.get());
        m_stage.clear();
        m_panel = nullptr;
        m_feed.reset();
        m_scope.reset();
    }

    // Picking and creating against the engine: the popup acts on the asset it was opened for;
    // Enter on a text naming a listed tag (any case) picks it instead of making a second one;
    // Enter on a new name creates the tag with the engine's id.
    void tagPopupPicksAndCreates()
    {
        // The popup and its rows make every part they show: nothing that failed to load.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Component is not ready")));
        const QString sky = makeTag(QStringLiteral("Sky"));
        const QString skyline = makeTag(QStringLiteral("Skyline"));
        reloadTags();
        select(m_ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(item("addTagTile")->isVisible(), 3000);
        TagSelectorPopupState *popup = openTagPopup();
        QVERIFY(popup);
        shootBoth(QStringLiteral("tag-popup-grid"));

        // Another asset selected meanwhile: the pick still goes to the popup's own asset.
        SelectionScope::of(*m_scope).selectedAssetProvider()->selectAsset(stored(m_ids[1]));
        popup->pick(sky);
        settle([popup] { return popup->busy(); });
        QCOMPARE(tagNames(stored(m_ids[0])), QStringList{"Sky"});
        QCOMPARE(tagNames(stored(m_ids[1])), QStringList{});
        SelectionScope::of(*m_scope).selectedAssetProvider()->selectAsset(stored(m_ids[0]));

        // From the search field: "sky", Down to "Skyline", Enter takes the highlighted row, not
        // the listed tag named like the text (and creates nothing).
        QQuickWindow *window = m_stage.window();
        const auto focused = [window] { return window->activeFocusItem() ? window->activeFocusItem()->objectName() : QString(); };
        QTRY_COMPARE_WITH_TIMEOUT(focused(), QStringLiteral("tagPopupSearch"), 3000);
        popup->setSearchText(QStringLiteral("sky"));
        QTRY_VERIFY_WITH_TIMEOUT(popup->status() == QStringLiteral("data") && popup->visibleTags().size() == 2, 5000);
        QCOMPARE(popup->visibleTags().at(0).name, QStringLiteral("Sky"));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(popup->highlightIndex(), 1);
        QTest::keyClick(window, Qt::Key_Return);
        settle([popup] { return popup->busy(); });
        QCOMPARE(tagNames(stored(m_ids[0])), (QStringList{"Sky", "Skyline"}));
        QCOMPARE(quonta::waitFor(api::searchTags(QStringLiteral("sky"))).size(), 2);
        QCOMPARE(popup->searchText(), QString());

        // From the list: Right and Left walk it as Down and Up do, Enter picks there too.
        QQuickItem *root = window->contentItem();
        while (root->parentItem())
            root = root->parentItem();
        QQuickItem *list = childNamed(root, QStringLiteral("tagPopupList"));
        QVERIFY(list);
        list->forceActiveFocus();
        QTRY_COMPARE_WITH_TIMEOUT(focused(), QStringLiteral("tagPopupList"), 3000);
        popup->setSearchText(QStringLiteral("sky"));
        QTRY_VERIFY_WITH_TIMEOUT(popup->status() == QStringLiteral("data") && popup->visibleTags().size() == 2, 5000);
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(popup->highlightIndex(), 1);
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(popup->highlightIndex(), 0);
        QTest::keyClick(window, Qt::Key_Enter);
        settle([popup] { return popup->busy(); });
        QCOMPARE(tagNames(stored(m_ids[0])), QStringList{"Skyline"});
        popup->pick(skyline);
        settle([popup] { return popup->busy(); });
        QCOMPARE(tagNames(stored(m_ids[0])), QStringList{});

        // A new name: Enter creates it, with the engine's id, and picks it.
        popup->setSearchText(QStringLiteral("Sunset"));
        QTRY_VERIFY_WITH_TIMEOUT(popup->status() == QStringLiteral("data") && popup->visibleTags().isEmpty(), 5000);
        shootBoth(QStringLiteral("tag-popup-empty-search"));
        popup->submit();
        settle([popup] { return popup->busy(); });
        QCOMPARE(tagNames(stored(m_ids[0])), QStringList{"Sunset"});
        QCOMPARE(quonta::waitFor(api::searchTags(QStringLiteral("sunset"))).size(), 1);
        // The same name again, in another case, is the same tag.
        popup->create(QStringLiteral("sunset"));
        settle([popup] { return popup->busy(); });
        QCOMPARE(quonta::waitFor(api::searchTags(QStringLiteral("sunset"))).size(), 1);

        // The create row while some results show, the list form and the group column.
        popup->setSearchText(QStringLiteral("sk"));
        QTRY_VERIFY_WITH_TIMEOUT(popup->status() == QStringLiteral("data") && popup->visibleTags().size() == 2, 5000);
        QCOMPARE(popup->rows()->items().first().row.kind, assignment::TagPopupRow::createRow);
        popup->toggleView();
        popup->toggleSidebar();
        shootBoth(QStringLiteral("tag-popup-list-groups"));
        QTRY_COMPARE_WITH_TIMEOUT(quonta::waitFor(api::getSetting(QStringLiteral("tag_selector_grid_view"))), std::optional<QString>("false"), 3000);
        popup->toggleView();
        popup->toggleSidebar();
        popup->close();
        QTRY_VERIFY_WITH_TIMEOUT(!TagSelectorPopupOverlay::current(m_dialogs.get()), 3000);
    }

    // The library's tag counts read again after a write keep the popup's rows in place: a pick
    // made while they reload still finds its tag (it was dropped when the rows blanked).
    void aRecountKeepsThePopupsRowsUnderThePick()
    {
        const QString dawn = makeTag(QStringLiteral("Dawn"));
        reloadTags();
        select(m_ids[2]);
        QTRY_VERIFY_WITH_TIMEOUT(item("addTagTile")->isVisible(), 3000);
        TagSelectorPopupState *popup = openTagPopup();
        QVERIFY(popup);
        const auto listed = [popup, dawn] {
            const QList<Tag> shown = popup->visibleTags();
            return std::any_of(shown.begin(), shown.end(), [&](const Tag &t) { return t.id == dawn; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(popup->status() == QStringLiteral("data") && listed(), 5000);
        TagsScope::of(*m_scope).tagCountsChanged();
        QCOMPARE(popup->status(), QStringLiteral("data"));
        QVERIFY(listed());
        popup->pick(dawn);
        settle([popup] { return popup->busy(); });
        QVERIFY(tagNames(stored(m_ids[2])).contains(QStringLiteral("Dawn")));
        // Right after the write's own recount, the second pick takes it off.
        popup->pick(dawn);
        settle([popup] { return popup->busy(); });
        QVERIFY(!tagNames(stored(m_ids[2])).contains(QStringLiteral("Dawn")));
        popup->close();
    }

    // A popup for one group puts a picked tag into that group first and assigns it under the
    // group's id; a second pick of the same tag takes it off again.
    void exclusiveGroupPicksTwice()
    {
        auto made = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt, .name = QStringLiteral("People")}));
        const QString alice = makeTag(QStringLiteral("Alice"));
        reloadTags();
        TagPopupOptions options;
        options.assetId = m_ids[2];
        options.exclusiveGroup = true;
        options.initialGroupId = made.id;
        options.showSnackBar = false;
        options.feedback = {m_panel};
        auto *popup = TagSelectorPopupOverlay::show(m_dialogs.get(), *m_scope, QPointF(700, 40), QSizeF(780, 1000), options);
        QVERIFY(popup);
        QVERIFY(!popup->showSidebar());
        QTRY_VERIFY_WITH_TIMEOUT(!popup->loadingSettings(), 3000);
        // The group holds nothing yet, so the tag is not listed: pick it through a search.
        popup->setSearchText(QStringLiteral("Alice"));
        QTRY_VERIFY_WITH_TIMEOUT(popup->status() == QStringLiteral("data") && popup->visibleTags().size() == 1, 5000);
        popup->pick(alice);
        settle([popup] { return popup->busy(); });
        QCOMPARE(tagNames(stored(m_ids[2]), made.id), QStringList{"Alice"});
        QVERIFY(quonta::waitFor(api::getTagDetails(alice))->groupIds.contains(made.id));
        popup->setSearchText(QStringLiteral("Alice"));
        QTRY_VERIFY_WITH_TIMEOUT(popup->status() == QStringLiteral("data") && popup->visibleTags().size() == 1, 5000);
        popup->pick(alice);
        settle([popup] { return popup->busy(); });
        QCOMPARE(tagNames(stored(m_ids[2])), QStringList{});
        popup->close();
    }

    // A batch pick adds to every selected asset, and the presence it leaves makes the next
    // pick of the same tag a removal from all.
    void batchPickAddsThenRemoves()
    {
        const QString red = makeTag(QStringLiteral("Batch red"));
        reloadTags();
        quonta::waitFor(api::addTagToAssetWithGroup({.assetId = m_ids[0], .group = QStringLiteral("General"), .tagId = red}));
        auto batch = std::make_shared<assignment::BatchSelectionState>(
            assignment::BatchSelectionState::fromAssets({m_ids[0], m_ids[1]}, {stored(m_ids[0]), stored(m_ids[1])}));
        TagPopupOptions options;
        options.batch = batch;
        options.assetId = batch->anchorAssetId();
        options.showSnackBar = false;
        options.feedback = {m_panel};
        auto *popup = TagSelectorPopupOverlay::show(m_dialogs.get(), *m_scope, QPointF(700, 40), QSizeF(780, 1000), options);
        popup->setSearchText(QStringLiteral("Batch"));
        QTRY_VERIFY_WITH_TIMEOUT(popup->status() == QStringLiteral("data") && popup->visibleTags().size() == 1, 5000);
        popup->pick(red);
        settle([popup] { return popup->busy(); });
        QCOMPARE(tagNames(stored(m_ids[1])), QStringList{"Batch red"});
        popup->setSearchText(QStringLiteral("Batch"));
        QTRY_VERIFY_WITH_TIMEOUT(popup->status() == QStringLiteral("data") && popup->visibleTags().size() == 1, 5000);
        popup->pick(red);
        settle([popup] { return popup->busy(); });
        QCOMPARE(tagNames(stored(m_ids[0])), QStringList{});
        QCOMPARE(tagNames(stored(m_ids[1])), QStringList{});
        popup->close();
    }

    // The Tags section: chips in the library's current names, light and solid, and removal.
    void tagChipsShowAndRemove()
    {
        const QString star = makeTag(QStringLiteral("A rather long tag name that the chip has to cut somewhere"));
        const QString plain = makeTag(QStringLiteral("Plain"));
        quonta::waitFor(api::updateTagBasicInfo({.newColor = QStringLiteral("#e0a040"), .newCoverAssetId = std::nullopt,
                                                 .newDescription = std::nullopt, .newName = std::nullopt, .tagId = plain}));
        for (const QString &t : {star, plain})
            quonta::waitFor(api::addTagToAssetWithGroup({.assetId = m_ids[1], .group = QStringLiteral("General"), .tagId = t}));
        reloadTags();
        showLibrary();
        select(m_ids[1]);
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(m_panel, QStringLiteral("tagChip_") + plain) != nullptr, 3000);
        shootBoth(QStringLiteral("tag-chips-light"));
        quonta::waitFor(SettingsScope::of(*m_scope).tagSettingsProvider()->setVisualMode(TagVisualMode::solid));
        shootBoth(QStringLiteral("tag-chips-solid"));
        quonta::waitFor(SettingsScope::of(*m_scope).tagSettingsProvider()->setVisualMode(TagVisualMode::light));

        // Resting on a chip opens the tag's hover card in the window; leaving closes it.
        QQuickWindow *window = m_panel->window();
        QQuickItem *chip = childNamed(m_panel, QStringLiteral("tagChip_") + plain);
        QTest::mouseMove(window, QPoint(4, 4));
        QTest::mouseMove(window, chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(window->contentItem(), QStringLiteral("tagHoverCard")) != nullptr, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(childNamed(window->contentItem(), QStringLiteral("tagHoverName"))->property("text").toString(),
                                  QStringLiteral("Plain"), 3000);
        m_stage.shoot(QStringLiteral("tag-hover-card-chip"));
        QTest::mouseMove(window, QPoint(4, 4));
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(window->contentItem(), QStringLiteral("tagHoverCard")) == nullptr, 3000);

        QVERIFY(QMetaObject::invokeMethod(childNamed(m_panel, QStringLiteral("tagChip_") + plain), "removeRequested"));
        QTRY_COMPARE_WITH_TIMEOUT(tagNames(stored(m_ids[1])).size(), 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(m_panel, QStringLiteral("tagChip_") + plain) == nullptr, 3000);
    }

    // Toggle mode: a tick adds and removes at once and returns when the engine refuses; the
    // create row makes a root folder from the trimmed search and ticks it.
    void folderPopupTogglesAndCreates()
    {
        const QString work = makeFolder(QStringLiteral("Work"));
        const QString photos = makeFolder(QStringLiteral("Photos"), work);
        makeFolder(QStringLiteral("2024"), photos);
        reloadTags();
        select(m_ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(item("addFolderTile")->isVisible(), 3000);
        FolderPopupState *popup = openFolderPopup();
        QVERIFY(popup);
        shootBoth(QStringLiteral("folder-popup"));
        popup->toggleFolder(photos);
        QVERIFY(popup->assignedIds().contains(photos));
        settle([popup] { return popup->busy(); });
        QCOMPARE(folderNames(stored(m_ids[0])), QStringList{"Photos"});

        // A refused removal (the folder went meanwhile) ticks it again and says why.
        const QString gone = makeFolder(QStringLiteral("Gone"));
        FoldersScope::of(*m_scope).foldersWithCountsProvider()->invalidate();
        QTRY_VERIFY_WITH_TIMEOUT(popup->rows()->indexOf(QStringLiteral("4:") + gone) >= 0, 3000);
        popup->toggleFolder(gone);
        settle([popup] { return popup->busy(); });
        quonta::waitFor(api::deleteFolder(gone));
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        popup->toggleFolder(gone);
        QVERIFY(!popup->assignedIds().contains(gone));
        settle([popup] { return popup->busy(); });
        QVERIFY(popup->assignedIds().contains(gone));
        QCOMPARE(toasted.size(), 1);
        QVERIFY(toasted.first().first().toString().startsWith(QStringLiteral("Error: ")));

        popup->setSearchText(QStringLiteral("  Holidays  "));
        QCOMPARE(popup->rows()->items().first().kind, FolderPopupRow::create);
        QCOMPARE(popup->rows()->items().first().name, QStringLiteral("Holidays"));
        shootBoth(QStringLiteral("folder-popup-create-row"));
        popup->createFromSearch();
        settle([popup] { return popup->busy(); });
        QCOMPARE(folderNames(stored(m_ids[0])), (QStringList{"Holidays", "Photos"}));
        popup->promptCreate(work);
        shootBoth(QStringLiteral("folder-popup-create-form"));
        popup->submitForm(QStringLiteral(" Inside "));
        settle([popup] { return popup->busy(); });
        QCOMPARE(folderNames(stored(m_ids[0])), (QStringList{"Holidays", "Inside", "Photos"}));
        popup->close();

        // The asset menu opens the same picker through the program's folder picker: in the
        // middle of the window, over a darkened barrier, in move mode.
        QVERIFY(FolderPicker::available());
        const auto before = m_dialogs->findChildren<FolderPopupState *>();
        QVERIFY(FolderPicker::open(m_dialogs.get(), *m_scope, {.assetId = m_ids[0], .assignedIds = {}, .move = true, .view = m_panel}));
        FolderPopupState *centred = nullptr;
        for (FolderPopupState *p : m_dialogs->findChildren<FolderPopupState *>())
            if (!before.contains(p) && p->isOpen())
                centred = p;
        QVERIFY(centred);
        QCOMPARE(centred->popupX(), (m_dialogs->overlay()->width() - kFolderPopupSize.width()) / 2);
        QVERIFY(QTest::qWaitFor([centred] { return centred->status() == QStringLiteral("data"); }, 5000));
        shootBoth(QStringLiteral("folder-picker-from-menu"));
        // A click beside it, on the darkened window, closes it.
        QPointer<FolderPopupState> watched(centred);
        QTest::mouseClick(m_panel->window(), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY_WITH_TIMEOUT(!watched || !watched->isOpen(), 3000);
    }

    // Move mode: a folder the asset is in closes without a change; from a folder's view the
    // asset leaves that folder only; from all assets the picked folder becomes its only one.
    void folderPopupMoves()
    {
        const QString a = makeFolder(QStringLiteral("Move A")), b = makeFolder(QStringLiteral("Move B")),
                      c = makeFolder(QStringLiteral("Move C"));
        const QString asset = m_ids[2];
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {asset}, .folderId = a}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {asset}, .folderId = c}));
        reloadTags();
        auto movePopup = [&](QSet<QString> assigned) {
            FolderPopupOptions options;
            options.assetId = asset;
            options.assignedIds = assigned;
            options.moveMode = true;
            options.feedback = {m_panel};
            return new FolderPopupState(*m_scope, m_dialogs.get(), options, {}, this);
        };
        auto *same = movePopup({a, c});
        same->toggleFolder(a);
        settle([same] { return same->busy(); });
        QVERIFY(!same->isOpen());
        QCOMPARE(folderNames(stored(asset)), (QStringList{"Move A", "Move C"}));

        NavigationScope::of(*m_scope).filterProvider()->setFilter(AssetFilter::byFolderId(a));
        auto *fromA = movePopup({a, c});
        fromA->toggleFolder(b);
        settle([fromA] { return fromA->busy(); });
        QCOMPARE(folderNames(stored(asset)), (QStringList{"Move B", "Move C"}));

        NavigationScope::of(*m_scope).filterProvider()->showAll();
        auto *everywhere = movePopup({b, c});
        everywhere->toggleFolder(a);
        settle([everywhere] { return everywhere->busy(); });
        QCOMPARE(folderNames(stored(asset)), QStringList{"Move A"});
    }

    // Several assets leave a folder in one call: a refusal leaves every one of them in it.
    void batchRemovalIsOneTransaction()
    {
        const QString f = makeFolder(QStringLiteral("Batch folder"));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {m_ids[0], m_ids[1]}, .folderId = f}));
        reloadTags();
        auto batch = std::make_shared<assignment::BatchSelectionState>(assignment::BatchSelectionState::fromAssets(
            {m_ids[0], m_ids[1], QStringLiteral("no-such-asset")}, {stored(m_ids[0]), stored(m_ids[1])}));
        FolderPopupOptions options;
        options.batch = batch;
        options.assignedIds = {f};
        options.feedback = {m_panel};
        auto *popup = new FolderPopupState(*m_scope, m_dialogs.get(), options, {}, this);
        QTRY_COMPARE_WITH_TIMEOUT(popup->status(), QStringLiteral("data"), 3000);
        popup->toggleFolder(f);
        settle([popup] { return popup->busy(); });
        QVERIFY(popup->assignedIds().contains(f));
        QVERIFY(folderNames(stored(m_ids[0])).contains("Batch folder"));
        QVERIFY(folderNames(stored(m_ids[1])).contains("Batch folder"));
        batch->selectedAssetIds.removeLast();
        popup->toggleFolder(f);
        settle([popup] { return popup->busy(); });
        QVERIFY(!folderNames(stored(m_ids[0])).contains("Batch folder"));
        QVERIFY(!folderNames(stored(m_ids[1])).contains("Batch folder"));
    }

    // The chip's rename gives the grid the new name only when the engine took it.
    void chipRenameReachesTheGridOnlyOnSuccess()
    {
        const QString f = makeFolder(QStringLiteral("Named"));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {m_ids[0]}, .folderId = f}));
        showLibrary();
        reloadTags();
        QVERIFY(!quonta::waitFor(renameFolderFromChip(m_scope.get(), QStringLiteral("no-such-folder"), QStringLiteral("Other"))));
        QVERIFY(quonta::waitFor(renameFolderFromChip(m_scope.get(), f, QStringLiteral("Renamed"))));
        const auto &grid = GridScope::of(*m_scope).assetGridProvider()->state();
        bool renamed = false;
        for (const Asset &a : *grid.assets)
            for (const Folder &folder : a.folders)
                renamed = renamed || (folder.id == f && folder.name == QStringLiteral("Renamed"));
        QVERIFY(renamed);

        // A removal the engine refuses is told.
        select(m_ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(item("assetFoldersFlow")->isVisible(), 3000);
        auto *folders = item("assetFoldersFlow")->parent()->findChild<AssetFolderDisplayState *>();
        QVERIFY(folders);
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        folders->removeFolder(QStringLiteral("no-such-folder"));
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 1, 3000);
        QVERIFY(toasted.first().first().toString().startsWith(QStringLiteral("Failed to remove from the folder: ")));
    }

    // The engine's refusals reach a French user in French, worded by their code: a file name
    // another asset's file already has, and a subfolder below the deepest level.
    void engineRefusalsReadInTheUsersLanguage()
    {
        french(true);
        const AppLocalizations &texts = m_stage.ui().localization()->current();
        const auto sentence = [&texts](const char *key) { return texts.select(QStringLiteral("userError"), QString::fromLatin1(key)); };
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);

        // The first asset takes a name; the second is then refused it.
        const QString taken = QStringLiteral("shared name");
        select(m_ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(item("field_filename") && item("field_filename")->isVisible(), 3000);
        item("field_filename")->setProperty("text", taken);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(stored(m_ids[0]).filename).completeBaseName(), taken, 5000);
        const QString before = stored(m_ids[1]).filename;
        select(m_ids[1]);
        QTRY_VERIFY_WITH_TIMEOUT(item("field_filename") && item("field_filename")->isVisible(), 3000);
        item("field_filename")->setProperty("text", taken);
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 1, 5000);
        QCOMPARE(toasted.last().first().toString(), texts.detailsSaveFailed() + sentence("fileNameTaken"));
        QCOMPARE(stored(m_ids[1]).filename, before);

        std::optional<QString> parent;
        for (int level = 1; level <= 64; ++level)
            parent = makeFolder(QStringLiteral("Level %1").arg(level), parent);
        reloadTags();
        FolderPopupState *popup = openFolderPopup();
        QVERIFY(popup);
        popup->promptCreate(*parent);
        popup->submitForm(QStringLiteral("Too deep"));
        settle([popup] { return popup->busy(); });
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 2, 5000);
        QCOMPARE(toasted.last().first().toString(), texts.folderPopupCreateError() + sentence("folderTooDeep"));
        popup->close();
    }

    // The folder details: writes go through one update each; a description is written only
    // when it changed; the lock toasts once it happened; a protected folder shows its locked view.
    void folderDetailsWritesAndLocks()
    {
        const QString f = makeFolder(QStringLiteral("Project"));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {m_ids[0]}, .folderId = f}));
        reloadTags();
        selection()->selectFolder(f);
        QTRY_VERIFY_WITH_TIMEOUT(item("folderDetails")->isVisible(), 3000);
        auto *details = item("folderDetails")->property("folderState").value<FolderDetailsState *>();
        QTRY_VERIFY_WITH_TIMEOUT(details->found(), 3000);
        QCOMPARE(details->countText(), QStringLiteral("1 items"));
        QCOMPARE(details->viewModeText(), QStringLiteral("Default"));
        // The folder's latest asset is its cover picture, on top of the details.
        QCOMPARE(details->coverAssetId(), m_ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(item("folderCoverPicture") && item("folderCoverPicture")->isVisible(), 3000);
        {
            // A cover asset that is gone shows nothing, not even a placeholder.
            CoverAssetPicture gone;
            gone.setScope(m_scope.get());
            gone.setAssetId(QStringLiteral("no-such-asset"));
            QCOMPARE(gone.status(), CoverAssetPicture::Status::Loading);
            QTRY_COMPARE_WITH_TIMEOUT(gone.status(), CoverAssetPicture::Status::Missing, 3000);
        }
        details->setStatus(QStringLiteral("review"));
        details->togglePin();
        details->commitDescription(f, QStringLiteral("  Brief  "));
        settle([details] { return details->busy(); });
        Folder stored = quonta::waitFor(api::getFolderTree()).first();
        for (const Folder &x : quonta::waitFor(api::getFolderTree()))
            if (x.id == f)
                stored = x;
        QCOMPARE(stored.status, QStringLiteral("review"));
        QVERIFY(stored.isPinned);
        QCOMPARE(stored.description, std::optional<QString>(QStringLiteral("Brief")));
        QTRY_COMPARE_WITH_TIMEOUT(details->description(), QStringLiteral("Brief"), 3000);
        // Another window's edit is not overwritten by an unchanged text.
        quonta::waitFor(api::updateFolderProperties({.description = QStringLiteral("Theirs"), .folderId = f, .isPinned = std::nullopt, .status = std::nullopt}));
        details->commitDescription(f, QStringLiteral("Brief"));
        QCOMPARE(details->busy(), 0);
        shootBoth(QStringLiteral("folder-details"));

        QCOMPARE(FolderDetailsState::formatDate(0, QStringLiteral("en"), QStringLiteral("Unknown")), QStringLiteral("Unknown"));

        quonta::waitFor(api::setMasterPassword(QStringLiteral("correct horse")));
        quonta::waitFor(api::setFolderPassword({.folderId = f, .securityLevel = QStringLiteral("ui_only")}));
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));
        auto *unlock = FoldersScope::of(*m_scope).folderUnlockStateProvider();
        quonta::waitFor(unlock->unlock(f, QStringLiteral("correct horse")));
        reloadTags();
        QTRY_VERIFY_WITH_TIMEOUT(details->isProtected() && !details->lockedView(), 3000);
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        details->lock();
        settle([details] { return details->busy(); });
        QCOMPARE(toasted.size(), 1);
        QCOMPARE(toasted.first().first().toString(), QStringLiteral("\"Project\" has been locked"));
        QTRY_VERIFY_WITH_TIMEOUT(details->lockedView(), 3000);
        shootBoth(QStringLiteral("folder-details-locked"));
        // Open again, so the asset inside stays in reach of the next cases.
        quonta::waitFor(unlock->unlock(f, QStringLiteral("correct horse")));
        quonta::waitFor(api::removeFolderPassword(f));
        selection()->deselectAll();
    }

    // The dialog: own and inherited lists; an inherited tag adds nothing; saves one after the
    // other, the last list winning; apply counts; a failed load allows no edit; a failed
    // save is told and the stored list comes back.
    void autoTagDialog()
    {
        const QString top = makeFolder(QStringLiteral("Auto top")), sub = makeFolder(QStringLiteral("Auto sub"), top);
        const QString a = makeTag(QStringLiteral("Auto one")), b = makeTag(QStringLiteral("Auto two")), c = makeTag(QStringLiteral("Auto three"));
        quonta::waitFor(api::setFolderAutoTags({.folderId = top, .tagIds = {a}}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {m_ids[1]}, .folderId = sub}));
        reloadTags();
        m_answers.remove(QStringLiteral("AutoTagDialog"));
        AutoTagDialog::show(m_dialogs.get(), m_scope.get(), sub, QStringLiteral("Auto sub"));
        AutoTagDialogState *dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_dialogs->findChild<AutoTagDialogState *>()) != nullptr, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->loading(), 3000);
        QCOMPARE(dialog->inheritedTags()->count(), 1);
        dialog->setSearchText(QStringLiteral("Auto"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->resultsStatus(), QStringLiteral("data"), 3000);
        dialog->addTag(a); // inherited: nothing
        dialog->addTag(b);
        dialog->addTag(c);
        dialog->removeTag(b);
        QCOMPARE(dialog->local().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->saving(), 3000);
        const auto own = quonta::waitFor(api::getFolderAutoTags(sub));
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first().id, c);
        shootBoth(QStringLiteral("auto-tag-dialog"));
        QSignalSpy toasted(toasts(), &QuontaSnackBar::shown);
        dialog->applyToExisting();
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 1, 3000);
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Applied auto-tags (1 assignments)"));

        // The folder goes: the next save fails, is told, and the list is read again (which fails).
        quonta::waitFor(api::deleteFolder(sub));
        dialog->removeTag(c);
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 2, 3000);
        QVERIFY(toasted.last().first().toString().startsWith(QStringLiteral("Could not save the auto-tags: ")));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->loadError().isEmpty(), 3000);
        dialog->addTag(b);
        QVERIFY(dialog->local().isEmpty());
    }

    // Selecting one asset after another refills the chips in place: each selection shows its
    // own tags and folders and nothing of the one before, whether the next has more, fewer or
    // none. The grid holds page records (tag names only), so each set of chips comes with the
    // full record read after it.
    void chipsFollowEachSelection()
    {
        const QStringList ids = m_libraries.importPictures({{QStringLiteral("red.png"), picture(QColor("#a02020"), QColor("#202020"))},
                                                            {QStringLiteral("bare.png"), picture(QColor("#206020"), QColor("#202020"))},
                                                            {QStringLiteral("blue.png"), picture(QColor("#2020a0"), QColor("#202020"))}});
        QCOMPARE(ids.size(), 3);
        const QHash<QString, QStringList> tags{{ids[0], {"Cherry", "Rose"}}, {ids[2], {"Navy"}}};
        const QHash<QString, QStringList> folders{{ids[0], {"Reds"}}, {ids[2], {"Blues", "Reds"}}};
        QHash<QString, QString> folderIds;
        for (auto it = tags.begin(); it != tags.end(); ++it)
            for (const QString &name : it.value())
                quonta::waitFor(api::addTagToAssetWithGroup({.assetId = it.key(), .group = QStringLiteral("General"), .tagId = makeTag(name)}));
        for (auto it = folders.begin(); it != folders.end(); ++it)
            for (const QString &name : it.value()) {
                if (!folderIds.contains(name))
                    folderIds.insert(name, makeFolder(name));
                quonta::waitFor(api::addAssetsToFolder({.assetIds = {it.key()}, .folderId = folderIds.value(name)}));
            }
        reloadTags();
        QList<Asset> page;
        for (const QString &id : ids) {
            const Asset full = stored(id);
            page << full.withGroupedTags({}).withFolders({}).withTagNames(tags.value(id));
        }
        GridScope::of(*m_scope).assetGridProvider()->setLoadedAssets(page, page.size());

        // The names on the chips in view, by the prefix of their object names.
        const auto shownNames = [this](const QString &prefix) {
            QStringList names;
            const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
                for (QQuickItem *child : at->childItems()) {
                    if (child->objectName().startsWith(prefix) && child->isVisible())
                        names << child->property("name").toString();
                    walk(child);
                }
            };
            walk(m_panel);
            names.sort();
            return names;
        };
        for (const int at : {0, 1, 2, 0, 2, 1}) {
            const QString id = ids[at];
            selection()->select(id);
            SelectionScope::of(*m_scope).selectedAssetProvider()->selectAsset(page[at]);
            QTRY_COMPARE_WITH_TIMEOUT(shownNames(QStringLiteral("tagChip_")), tags.value(id), 3000);
            QTRY_COMPARE_WITH_TIMEOUT(shownNames(QStringLiteral("folderChip_")), folders.value(id), 3000);
        }
    }
};

QTEST_MAIN(AssignmentTest)
#include "assignment_test.moc"
