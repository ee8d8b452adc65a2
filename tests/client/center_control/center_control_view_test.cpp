// The control bar and a tag group's page in a real offscreen window, over a temporary library
// with two pictures, a group with a cover and a schema, a group without a cover and a group that
// wants a picture of every tag: what the bar counts, what its buttons change, what the sort
// popup offers, the header's heights and the tags as rows and as cover cards, pictured in
// English and French under QUONTA_SHOT_DIR.
#include "offscreen_stage.h"

#include "api/init.h"
#include "api/tags/write.h"
#include "api/import.h"
#include "api/api_server.h"
#include "bridge/engine_lib.h"
#include "bridge/wait_for.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "features/icons/icon_resolver.h"
#include "localization/localization.h"
#include "support/temporary_libraries.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include <QFile>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked in as static plugins. Each has to be imported here, or an import such
// as Quonta.CenterControl in the QML passed to place() would not resolve.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterControlPlugin)

namespace {

// Draws a 900 by 600 checkerboard in the colour and a lighter shade of it, saves it and imports
// it. An import that yields nothing gives an empty id, because value(0) falls back to a default
// asset; initTestCase checks for that.
QString importPicture(const QString &path, QColor colour)
{
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(colour);
    // Cells are 60 px. Odd rows start 60 px further right: at y = 60 the first lighter cell is at
    // x = 60, at y = 120 again at 0. The last cell ends at x = 899 or 839, so no pixel falls
    // outside the image.
    for (int y = 0; y < 600; y += 60)
        for (int x = (y / 60 % 2) * 60; x < 900; x += 120)
            for (int dy = 0; dy < 60; ++dy)
                for (int dx = 0; dx < 60; ++dx)
                    image.setPixelColor(x + dx, y + dy, colour.lighter(130));
    image.save(path);
    return quonta::waitFor(api::importAssets({path})).value(0).id;
}

// Creates a tag in a single group with no parents and waits for its id. A colour of nullopt leaves
// the tag without one.
QString newTag(const QString &name, const QString &groupId, std::optional<QString> colour)
{
    Tag tag;
    tag.name = name;
    tag.color = std::move(colour);
    return quonta::waitFor(api::createTagWithRelationships({.groupIds = {groupId}, .parentIds = {}, .tag = tag}));
}

} // namespace

// All tests share one library, one scope and one window, set up once in initTestCase. Each test
// places its own QML, finds parts by object name, sends real mouse events and then waits for the
// state or the items to follow. What a test changes beyond the things cleanup resets, it has to
// put back itself.
class CenterControlViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    // Before the window: its image thread may still ask the cache while the engine goes.
    std::unique_ptr<DecodedImageCache> m_cache;
    OffscreenStage m_stage;
    std::unique_ptr<AppScope> m_scope;
    IconResolver m_icons{nullptr};
    // Ids made in initTestCase. The cover group has a cover, an icon and a schema; the plain one
    // has none of these and no tags; the card group wants a picture for each tag.
    QString m_coverGroup, m_plainGroup, m_cardGroup;
    QString m_sunset, m_forest;
    // The Landscapes tag, the only one in the cover group that has an asset.
    QString m_tagWithAssets;

    // Creates the item in the window with the two imports put in front. The result can be null, so
    // callers verify it before use.
    QQuickItem *place(const QByteArray &qml)
    {
        QQuickItem *item = m_stage.place("import Quonta.Core\nimport Quonta.CenterControl\n" + qml);
        // The scope is set only after the item exists, so bindings run once without it. A Column
        // used as root has to declare its own scope property and pass it on to its children.
        if (item)
            item->setProperty("scope", QVariant::fromValue(m_scope.get()));
        return item;
    }

    QQuickItem *child(QQuickItem *root, const char *name) const { return childNamed(root, QLatin1String(name)); }

    // Sends a real mouse event to the window at the item's centre, so an item covered by another
    // or placed outside the window would not get the click.
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(m_stage.window(), button, {}, centreOf(item));
    }

    // The state loads asynchronously. Waiting for its future here keeps a test from reading or
    // changing values before the library's stored ones have arrived.
    CenterControl *control() const
    {
        CenterControl *c = m_scope->centerControl();
        quonta::waitFor(c->future());
        return c;
    }

    // Changes the language of the running window; labels already on screen are expected to follow
    // without being placed again.
    void setLanguage(const char *name) { m_stage.ui().localization()->apply(QString::fromLatin1(name)); }

private slots:
    // Builds the whole library before the scope exists, so the providers find the finished groups,
    // tags and assets when they first load. The engine and an open library have to come before any
    // import or tag call.
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Center"));
        // Kept until the scope exists, which is told the port further down.
        const quint16 port = quonta::waitFor(api::startApiServer());
        m_sunset = importPicture(m_libraries.filePath(QStringLiteral("sunset.png")), QColor(0xe7, 0x6f, 0x51));
        m_forest = importPicture(m_libraries.filePath(QStringLiteral("forest.png")), QColor(0x2a, 0x9d, 0x8f));
        QVERIFY(!m_sunset.isEmpty() && !m_forest.isEmpty());

        m_coverGroup = quonta::waitFor(api::createTagGroup({.color = QStringLiteral("#E9C46A"), .coverAssetId = m_sunset,
                                                            .name = QStringLiteral("Projects")})).id;
        // The schema and the icon are added in a second call, after the group exists. The schema's
        // single field is what the sort popup test looks for.
        quonta::waitFor(api::updateTagGroup({.customFieldsSchema = QStringLiteral(R"([{"id":"budget","name":"Budget","type":"number"}])"),
                                             .groupId = m_coverGroup, .icon = QStringLiteral("material:folder_special")}));
        m_tagWithAssets = newTag(QStringLiteral("Landscapes"), m_coverGroup, QStringLiteral("#2A9D8F"));
        // No colour and no asset, as a contrast to Landscapes in the same group.
        newTag(QStringLiteral("Portraits"), m_coverGroup, std::nullopt);
        // This one link is why the Landscapes row later shows a count of 1.
        quonta::waitFor(api::addTagToAssets({.assetIds = {m_forest}, .group = m_coverGroup, .tagId = m_tagWithAssets}));

        // No cover gives the 80 px header, no icon the label outline, and no tags the empty
        // message.
        m_plainGroup = quonta::waitFor(api::createTagGroup({.color = std::nullopt, .coverAssetId = std::nullopt,
                                                            .name = QStringLiteral("Empty shelf")})).id;

        m_cardGroup = quonta::waitFor(api::createTagGroup({.color = QStringLiteral("@theme:primary"), .coverAssetId = std::nullopt,
                                                           .name = QStringLiteral("Moodboard")})).id;
        // This flag makes the tag list show cover cards instead of rows.
        quonta::waitFor(api::updateTagGroup({.groupId = m_cardGroup, .mandatoryImage = true}));
        const QString warm = newTag(QStringLiteral("Warm"), m_cardGroup, QStringLiteral("#E76F51"));
        quonta::waitFor(api::addTagToAssets({.assetIds = {m_sunset}, .group = m_cardGroup, .tagId = warm}));
        // Has a colour but no asset, so its card shows the placeholder.
        newTag(QStringLiteral("Cold"), m_cardGroup, QStringLiteral("#264653"));
        // A tag whose only asset has no picture to show.
        const QString notesFile = m_libraries.filePath(QStringLiteral("notes.txt"));
        {
            // The file lives in its own block so that it is closed, and its text written out,
            // before the import reads it.
            QFile notes(notesFile);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("plain words, no picture\n");
        }
        const QString notesAsset = quonta::waitFor(api::importAssets({notesFile})).value(0).id;
        QVERIFY(!notesAsset.isEmpty());
        const QString notes = newTag(QStringLiteral("Notes"), m_cardGroup, QStringLiteral("#E9C46A"));
        quonta::waitFor(api::addTagToAssets({.assetIds = {notesAsset}, .group = m_cardGroup, .tagId = notes}));
        // A theme reference is not a colour of the tag's own, so this card is the case for the
        // neutral placeholder.
        newTag(QStringLiteral("Unsorted"), m_cardGroup, QStringLiteral("@theme:primary"));

        m_scope = std::make_unique<AppScope>();
        // The test started the engine and the server itself, so it reports both to the scope by
        // hand.
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(port);
        // Waits until the scope knows the path of the open library, so that no test begins with
        // providers that still see none.
        QTRY_VERIFY(!RuntimeScope::of(*m_scope).libraryPathSyncProvider()->state().value_or(QString()).isEmpty());

        QVERIFY(m_stage.open(QSize(900, 560)));
        m_cache = std::make_unique<DecodedImageCache>(DecodedImageCache::Dependencies{});
        // The image provider and the icon resolver go into the window's QML engine before any item
        // is placed, because the items ask for both as soon as they load.
        ThumbnailImageProvider::installInto(*qmlEngine(m_stage.stage()), *m_cache);
        quonta::provideToQml(*qmlEngine(m_stage.stage()), &m_icons);
    }

    // Runs after each test and each data row, also after a failure. The items go first, so they do
    // not react to the resets that follow. Layout, zoom and sort field are not reset here; the
    // tests that change them take care of that.
    void cleanup()
    {
        m_stage.clear();
        setLanguage("en");
        NavigationScope::of(*m_scope).filterProvider()->showAll();
        GridScope::of(*m_scope).gridSelectionProvider()->deselectAll();
    }

    // The placed items hold a plain pointer to the scope, so they have to be gone before it is
    // destroyed.
    void cleanupTestCase()
    {
        m_stage.clear();
        m_scope.reset();
    }

    // The count follows the grid and its selection in the window's language.
    void barCountsTheGridOrItsSelection()
    {
        QQuickItem *bar = place("CenterControlBar { width: 900 }");
        QVERIFY(bar);
        QQuickItem *label = child(bar, "centerControlCountLabel");
        // Nothing has been loaded into the grid yet, so both the count and the size start at zero.
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("0 items (0 B)"));
        setLanguage("fr");
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("0 éléments (0 B)"));
        setLanguage("en");

        Asset one, two;
        one.id = QStringLiteral("x1");
        one.fileSize = 500;
        two.id = QStringLiteral("x2");
        two.fileSize = 1036;
        // These assets exist only in the grid's state, not in the library. 500 + 1036 = 1536
        // bytes, which is 1.5 KB at 1024 bytes to the KB.
        GridScope::of(*m_scope).assetGridProvider()->setLoadedAssets({one, two}, 2);
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("2 items (1.5 KB)"));
        // With a selection the text changes from items to selected, and the size covers x1 alone.
        GridScope::of(*m_scope).gridSelectionProvider()->selectMultiple(QStringList{QStringLiteral("x1")});
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("1 selected (500.0 B)"));
        m_stage.shoot(QStringLiteral("center-control-bar-en"));
        // cleanup clears the selection but not the loaded assets, so the grid is emptied here.
        GridScope::of(*m_scope).assetGridProvider()->setLoadedAssets({}, 0);
    }

    // A wide bar keeps the label at the left edge and the controls at the right one; a narrow
    // one scrolls sideways instead of squeezing them.
    void narrowBarScrolls()
    {
        QQuickItem *bar = place("CenterControlBar { width: 900; height: 36 }");
        QVERIFY(bar);
        QQuickItem *label = child(bar, "centerControlCountLabel");
        QQuickItem *toggle = child(bar, "gallery3dToggle");
        QQuickItem *settings = child(bar, "gridSettingsButton");
        // The text gets its width only once the label is filled, and the positions below depend on
        // that.
        QTRY_VERIFY(label->width() > 0);
        QCOMPARE(label->mapToItem(bar, QPointF(0, 0)).x(), 16.0);
        // The grid settings button comes last, 10 px after the gallery's toggle.
        QCOMPARE(settings->mapToItem(bar, QPointF(settings->width(), 0)).x(), 900.0 - 16);
        // The toggle's right edge plus the 10 px gap has to meet the left edge of the settings
        // button.
        QCOMPARE(toggle->mapToItem(bar, QPointF(toggle->width() + 10, 0)).x(), settings->mapToItem(bar, QPointF(0, 0)).x());
        QQuickItem *scroller = child(bar, "centerControlScroller");
        QVERIFY(scroller);
        // At 900 px everything fits, so the scroller must not take drags.
        QVERIFY(!scroller->property("interactive").toBool());
        bar->setWidth(420);
        QTRY_VERIFY(scroller->property("interactive").toBool());
        // The content keeps the bar's full implicit width at 420 px: the controls run out of view
        // instead of shrinking.
        QCOMPARE(scroller->property("contentWidth").toReal(), bar->implicitWidth());
        // Even then the toggle starts at least 16 px after the label's end, so the two never
        // overlap.
        QVERIFY(toggle->mapToItem(label, QPointF(0, 0)).x() >= label->width() + 16);
    }

    // Layout buttons, the 3D toggle that makes List inert, and a stored graph layout that
    // highlights none.
    void layoutButtonsAndTheGallery()
    {
        // The state is shared with the other tests, so the starting point is set explicitly.
        CenterControl *state = control();
        state->setLayoutMode(LayoutMode::masonry);
        state->set3dGalleryEnabled(false);
        QQuickItem *bar = place("CenterControlBar { width: 900 }");
        QVERIFY(bar);
        // Looks the button up and reads its property anew at each call, so it can be used inside
        // the waiting macros.
        auto highlighted = [&](const char *name) { return child(bar, name)->property("highlighted").toBool(); };
        QTRY_VERIFY(highlighted("layoutMasonry"));

        click(child(bar, "layoutGrid"));
        QTRY_COMPARE(state->layoutMode(), LayoutMode::grid);
        QVERIFY(highlighted("layoutGrid") && !highlighted("layoutMasonry"));

        click(child(bar, "gallery3dToggle"));
        QTRY_VERIFY(state->is3dGalleryEnabled());
        QVERIFY(highlighted("gallery3dToggle"));
        QVERIFY(highlighted("layoutGrid")); // the layout stays highlighted under the gallery
        QVERIFY(!child(bar, "layoutList")->property("enabledState").toBool());
        click(child(bar, "layoutList"));
        // A click that must do nothing gives no signal to wait for. The short wait lets the event
        // be handled before the layout is compared.
        QTest::qWait(50);
        QCOMPARE(state->layoutMode(), LayoutMode::grid);
        m_stage.shoot(QStringLiteral("center-control-bar-gallery"));

        click(child(bar, "gallery3dToggle"));
        QTRY_VERIFY(!state->is3dGalleryEnabled());
        // Once the gallery is off, the same click on List takes effect again.
        click(child(bar, "layoutList"));
        QTRY_COMPARE(state->layoutMode(), LayoutMode::list);
        // The bar has no button for the graph layout, so it can only be set through the state, and
        // then none of the four may stay highlighted.
        state->setLayoutMode(LayoutMode::graph);
        for (const char *name : {"layoutMasonry", "layoutGrid", "layoutJustified", "layoutList"})
            QVERIFY2(!highlighted(name), name);
        // Leaves the layout as it was at the start of the test.
        state->setLayoutMode(LayoutMode::masonry);
    }

    // The zoom buttons step through the center control state.
    void zoomButtonsStepTheState()
    {
        CenterControl *state = control();
        // The same step as in the rules test, 0.43 to 0.5, but through the button and the shared
        // state.
        state->setZoomLevel(0.43);
        QQuickItem *bar = place("CenterControlBar { width: 900 }");
        QVERIFY(bar);
        click(child(bar, "zoomInButton"));
        QTRY_COMPARE(state->zoomLevel(), 0.5);
        // Lets the interaction opened by the click close again before the zoom is set from
        // outside.
        QTRY_VERIFY_WITH_TIMEOUT(!m_scope->gridZoomInteraction()->state(), 2000);
        state->setZoomLevel(1.0);
        // 1.0 is the upper end: zooming in is off while zooming out stays possible.
        QTRY_VERIFY(!child(bar, "zoomInButton")->property("enabledState").toBool());
        QVERIFY(child(bar, "zoomOutButton")->property("enabledState").toBool());
        // Moves the shared zoom away from the upper end for the tests that follow.
        state->setZoomLevel(0.45);
    }

    // Under the trash the popup offers Date Deleted; choosing Name closes it and sorts by name.
    void sortPopupInTheTrash_data()
    {
        // The labels are part of the lookup too: each option's object name ends in its translated
        // text, so a missing translation shows up as an option that cannot be found.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("name");
        QTest::newRow("en") << "en" << "Date Deleted" << "Name";
        QTest::newRow("fr") << "fr" << "Date de suppression" << "Nom";
    }
    void sortPopupInTheTrash()
    {
        QFETCH(QString, language);
        QFETCH(QString, deleted);
        QFETCH(QString, name);
        setLanguage(language.toLatin1().constData());
        NavigationScope::of(*m_scope).filterProvider()->showTrash();
        CenterControl *state = control();
        // Entering the trash changes the sort field by itself. This holds for the second language
        // as well, although the first run ended with sorting by name.
        QTRY_VERIFY(state->sortField().standardField() == StandardSortField::dateDeleted);
        QQuickItem *bar = place("CenterControlBar { width: 900 }");
        QVERIFY(bar);
        QTRY_COMPARE(child(bar, "sortFieldLabel")->property("text").toString(), deleted);
        click(child(bar, "sortButton"));
        // The popup is a QObject, not an item in the bar, so it is found with findChild. Its rows
        // appear in the window's own item tree, which is why they are searched from the content
        // item.
        QObject *popup = bar->findChild<QObject *>(QStringLiteral("sortPopup"));
        QTRY_VERIFY(popup->property("opened").toBool());
        QQuickItem *overlay = m_stage.window()->contentItem();
        QTRY_VERIFY(childNamed(overlay, QStringLiteral("sortOption_") + deleted));
        // The field in use is marked when the popup opens.
        QVERIFY(childNamed(overlay, QStringLiteral("sortOption_") + deleted)->property("selected").toBool());
        m_stage.shoot(QStringLiteral("center-sort-popup-trash-") + language);
        click(childNamed(overlay, QStringLiteral("sortOption_") + name));
        QTRY_VERIFY(!popup->property("visible").toBool());
        QVERIFY(state->sortField().standardField() == StandardSortField::name);
        // Choosing Name sets the direction as well as the field.
        QVERIFY(state->sortAscending());
    }

    // On a tag group's page the popup lists the group's custom properties.
    void sortPopupOnATagGroupPage()
    {
        NavigationScope::of(*m_scope).filterProvider()->showTagGroup(m_coverGroup, QStringLiteral("Projects"));
        // Custom fields are offered only once the groups have loaded, so the test waits for them
        // before opening the popup.
        quonta::waitFor(TagsScope::of(*m_scope).tagGroupProvider()->future());
        QQuickItem *bar = place("CenterControlBar { width: 900 }");
        QVERIFY(bar);
        click(child(bar, "sortButton"));
        QQuickItem *overlay = m_stage.window()->contentItem();
        QTRY_VERIFY(childNamed(overlay, QStringLiteral("sortOption_Budget")));
        QVERIFY(childNamed(overlay, QStringLiteral("sortPopupCustomHeader"))->isVisible());
        // The deletion date belongs to the trash and must not appear on a group's page.
        QVERIFY(!childNamed(overlay, QStringLiteral("sortOption_Date Deleted")));
        m_stage.shoot(QStringLiteral("center-sort-popup-custom"));
        click(childNamed(overlay, QStringLiteral("sortOption_Budget")));
        QTRY_VERIFY(control()->sortField().isCustom());
        // The sort field keeps the id from the schema, "budget", while the popup shows the name,
        // "Budget".
        QCOMPARE(control()->sortField().customId(), QStringLiteral("budget"));
        // The sort field is shared and cleanup leaves it alone, so a standard field is put back.
        control()->setStandardSortField(StandardSortField::dateAdded);
    }

    // The header is 180 px over a cover and 80 px without one; its toggle switches the page.
    void headerHeightsAndToggle_data()
    {
        // Stands for the group, whose id is known only at run time, and also ends the name of the
        // screenshot.
        QTest::addColumn<QString>("which");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("name");
        QTest::newRow("cover") << "cover" << 180.0 << "Projects";
        QTest::newRow("plain") << "plain" << 80.0 << "Empty shelf";
    }
    void headerHeightsAndToggle()
    {
        QFETCH(QString, which);
        QFETCH(double, height);
        QFETCH(QString, name);
        const QString id = which == QLatin1String("cover") ? m_coverGroup : m_plainGroup;
        // The alias lets one groupId set on the page reach the header, and the list takes it from
        // there. Both get the scope through the Column.
        QQuickItem *page = place("Column { width: 900; property AppScope scope\n"
                                 "  property alias groupId: header.groupId\n"
                                 "  SuperTagGroupHeader { id: header; width: 900; scope: parent.scope }\n"
                                 "  SuperTagGroupTagsList { width: 900; height: 360; scope: parent.scope; groupId: header.groupId } }");
        QVERIFY(page);
        page->setProperty("groupId", id);
        // The second child is the list; this confirms that the id has reached it through the
        // alias.
        QCOMPARE(page->childItems().value(1)->property("tagGroupId").toString(), id);
        QQuickItem *header = page->childItems().value(0);
        QTRY_COMPARE(header->height(), height);
        QTRY_COMPARE(child(header, "tagGroupName")->property("text").toString(), name);
        // A group without an icon (or with one nobody knows) shows the label outline.
        QCOMPARE(child(header, "tagGroupIcon")->isVisible(), which == QLatin1String("cover"));
        // The cover has to be read and decoded first, hence the long limit. The plain group has no
        // tags, so its page shows the empty message instead.
        if (which == QLatin1String("cover"))
            QTRY_VERIFY_WITH_TIMEOUT(child(header, "tagGroupCover")->isVisible(), 20000);
        else
            QTRY_VERIFY(child(page, "tagsEmpty")->isVisible());
        QTRY_VERIFY(!child(page, "tagsLoading")->isVisible());
        m_stage.shoot(QStringLiteral("tag-group-page-") + which);

        // An edit of the group reloads the groups: the header shows the new name and keeps its
        // height meanwhile.
        QSignalSpy resized(header, &QQuickItem::heightChanged);
        // Only the name is set in this edit.
        TagGroupEdit rename;
        rename.name = name + QStringLiteral(" 2");
        QVERIFY(quonta::waitFor(TagsScope::of(*m_scope).tagGroupProvider()->updateGroup(id, rename)));
        QTRY_COMPARE(child(header, "tagGroupName")->property("text").toString(), name + QStringLiteral(" 2"));
        // Passing through the loading state would show here: the plain header would go from 80 to
        // 180 px and back, two changes instead of none.
        QCOMPARE(resized.size(), 0);
        // The library is shared, so the group gets its old name back.
        rename.name = name;
        QVERIFY(quonta::waitFor(TagsScope::of(*m_scope).tagGroupProvider()->updateGroup(id, rename)));

        CenterControl *state = control();
        // Switches to the assets and back, so the shared state ends on the tags again.
        click(child(header, "tagGroupAssetsMode"));
        QTRY_VERIFY(state->isTagGroupAssetView());
        click(child(header, "tagGroupTagsMode"));
        QTRY_VERIFY(!state->isTagGroupAssetView());
    }

    // Rows: a click marks a tag, a secondary click asks for its menu, a double click shows its
    // assets.
    void tagRows()
    {
        NavigationScope::of(*m_scope).filterProvider()->showTagGroup(m_coverGroup, QStringLiteral("Projects"));
        QQuickItem *list = place("SuperTagGroupTagsList { width: 600; height: 300 }");
        QVERIFY(list);
        // The id is set after placing, so the list starts without a group and has to load its rows
        // when the id arrives.
        list->setProperty("groupId", m_coverGroup);
        QTRY_VERIFY(child(list, "tagRow_Landscapes"));
        QQuickItem *row = child(list, "tagRow_Landscapes");
        QVERIFY(child(list, "tagRows")->isVisible());
        QCOMPARE(child(row, "tagRowCount")->property("text").toString(), QStringLiteral("1"));
        click(row);
        QTRY_VERIFY(row->property("selected").toBool());
        m_stage.shoot(QStringLiteral("tag-group-rows"));
        // A secondary click asks the host for the tag's menu where the pointer is.
        QSignalSpy menu(list, SIGNAL(tagMenuRequested(QString,QPointF)));
        click(row, Qt::RightButton);
        QTRY_COMPARE(menu.size(), 1);
        // The signal carries the tag's id and a position in window coordinates, rounded to whole
        // pixels to match the point that was clicked.
        QCOMPARE(menu.first().at(0).toString(), m_tagWithAssets);
        QCOMPARE(menu.first().at(1).toPointF().toPoint(), centreOf(row));
        QTest::mouseDClick(m_stage.window(), Qt::LeftButton, {}, centreOf(row));
        QTRY_VERIFY(NavigationScope::of(*m_scope).filterProvider()->state().is<AssetFilter_ByTagId>());
        // The filter must point at this very tag, not just be of the right kind. cleanup brings
        // the filter back to all assets.
        QCOMPARE(NavigationScope::of(*m_scope).filterProvider()->state().as<AssetFilter_ByTagId>()->tagId, m_tagWithAssets);
    }

    // A group that wants a picture of every tag shows cover cards: the tag's asset, or the
    // placeholder in the tag's colour (neutral for a theme reference) for a tag without an asset
    // or whose asset has no picture.
    void tagCards_data()
    {
        // The two count texts differ in more than the number: zero has its own wording and one
        // takes the singular.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("none");
        QTest::addColumn<QString>("one");
        QTest::newRow("en") << "en" << "no assets" << "1 asset";
        QTest::newRow("fr") << "fr" << "aucune ressource" << "1 ressource";
    }
    void tagCards()
    {
        QFETCH(QString, language);
        QFETCH(QString, none);
        QFETCH(QString, one);
        setLanguage(language.toLatin1().constData());
        // The page is 560 px wide to match the three-column row of the rules test.
        QQuickItem *page = place("Column { width: 560; property AppScope scope\n"
                                 "  property alias groupId: header.groupId\n"
                                 "  SuperTagGroupHeader { id: header; width: 560; scope: parent.scope }\n"
                                 "  SuperTagGroupTagsList { width: 560; height: 420; scope: parent.scope; groupId: header.groupId } }");
        QVERIFY(page);
        page->setProperty("groupId", m_cardGroup);
        QTRY_VERIFY(child(page, "tagCard_Warm"));
        QVERIFY(child(page, "tagCards")->isVisible());
        QQuickItem *warm = child(page, "tagCard_Warm");
        // 560 less 32 for the sides and 32 for two gaps leaves 496, about 165.3 px a card.
        QCOMPARE(warm->width(), (560.0 - 32 - 32) / 3);
        QCOMPARE(child(warm, "tagCardCount")->property("text").toString(), one);
        QCOMPARE(child(child(page, "tagCard_Cold"), "tagCardCount")->property("text").toString(), none);
        // The thumbnail is made and decoded in the background, so the status is given up to 10
        // seconds to become a picture.
        QTRY_VERIFY_WITH_TIMEOUT(child(warm, "tagCardCover")->property("status").toInt() == 1, 10000); // a picture
        QQuickItem *cold = child(page, "tagCard_Cold");
        QTRY_COMPARE(child(cold, "tagCardCover")->property("status").toInt(), 2); // the placeholder
        // An asset without any picture: the tag's placeholder, not the file kind's tile.
        QTRY_COMPARE_WITH_TIMEOUT(child(child(page, "tagCard_Notes"), "tagCardCover")->property("status").toInt(), 2, 10000);
        QQuickItem *unsorted = child(page, "tagCard_Unsorted");
        // The status only says that a placeholder is shown. Whether its colour is neutral is left
        // to the screenshot.
        QTRY_COMPARE(child(unsorted, "tagCardCover")->property("status").toInt(), 2);
        click(warm);
        QTRY_VERIFY(warm->property("selected").toBool());
        m_stage.shoot(QStringLiteral("tag-group-cards-") + language);
    }

    // Another library: the page follows its groups (this one is not there), and the bar its
    // controls. Runs last: the library it leaves is not opened again.
    void aLibrarySwitchFollowsTheNewLibrary()
    {
        // Set to something other than masonry, so that the masonry seen after the switch can only
        // come from the other library.
        control()->setLayoutMode(LayoutMode::grid);
        QQuickItem *page = place("Column { width: 900; property AppScope scope\n"
                                 "  property alias groupId: header.groupId\n"
                                 "  CenterControlBar { width: 900; scope: parent.scope }\n"
                                 "  SuperTagGroupHeader { id: header; width: 900; scope: parent.scope }\n"
                                 "  SuperTagGroupTagsList { width: 900; height: 300; scope: parent.scope; groupId: header.groupId } }");
        QVERIFY(page);
        page->setProperty("groupId", m_coverGroup);
        // The bar is the first child on this page, so the header is the second.
        QQuickItem *header = page->childItems().value(1);
        // The page has to show the first library completely before the switch. Otherwise the
        // checks below could pass on a page that had not loaded anything yet.
        QTRY_COMPARE(header->height(), 180.0);
        QTRY_VERIFY(child(page, "tagRow_Landscapes"));
        QTRY_VERIFY(child(page, "layoutGrid")->property("highlighted").toBool());

        // The other library is opened first and the scope reset after it, so the providers load
        // again from the new one.
        m_libraries.openNext(QStringLiteral("Other"));
        m_scope->resetForLibrarySwitch();
        QTRY_COMPARE(header->height(), 0.0); // the group does not exist there
        QTRY_VERIFY(!child(page, "tagRows")->isVisible());
        // The layout belongs to the library: the new one shows masonry, not the grid chosen in the
        // old one.
        QTRY_VERIFY(child(page, "layoutMasonry")->property("highlighted").toBool());
    }
};

// Qt Test runs the slots in the order they are declared, so the library switch has to stay the
// last one.
QTEST_MAIN(CenterControlViewTest)
#include "center_control_view_test.moc"
