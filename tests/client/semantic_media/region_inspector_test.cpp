// The details panel's region inspector and the tags of a region over a real engine and a
// temporary library, in an offscreen window: what it shows of a saved region outside the tool
// and of the tool's selection, a rename that starts a draft, Edit shape, Source, delete after
// the question, and tags assigned to the region instead of the image. Photographed under
// QUONTA_SHOT_DIR in English and French.
#include "../asset_details/details_panel_fixture.h"
#include "api/tags/write.h"
#include "core/selection/selection_scope.h"
#include "core/tags/tags_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/media_tools/model/media_tool_catalog.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "region_navigation_rail.h"
#include "scoped_tags_section.h"
#include "spatial_selection_inspector.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/thumbnails/region_thumbnail_layout.h"

#include <QUuid>
#include <QtQml/qqmlextensionplugin.h>

// Runs its checks against one panel, opened once over one imported picture. A typical check draws
// and saves a region through the image's editor, makes it the contextual selection, then reads the
// inspector's state object and named QML items, and the library where a write matters. Editor,
// tool session, selection and tags hang on the shared m_scope, so effects that arrive later are
// awaited with QTRY. init() resets answers, language, tool and selection, while saved regions stay
// in the library for later checks. The inspector's facts and the rail's rows are also checked as
// plain functions over hand-made values.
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
Q_IMPORT_QML_PLUGIN(Quonta_TagHoverPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CenterControlPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)

namespace {

// Stores a tag without groups or parents under a fresh UUID and blocks until the engine has
// answered. The result serves the callers as the tag's id.
QString makeTag(const QString &name, bool starred = false)
{
    Tag t;
    t.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    t.name = name;
    t.isStarred = starred;
    t.createdAt = QStringLiteral("2026-05-01T10:00:00.000");
    return quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = t}));
}

// Keeps the order of the chips, so a comparison with a list checks both which tags are there and
// how they are sorted.
QStringList chipNames(const ScopedTagsSectionState &section)
{
    QStringList out;
    for (const ScopedTagChip &c : section.chips()->items())
        out << c.name;
    return out;
}

// Goes from a region asset back to the spatial selection it belongs to, blocking until it is read.
// saveRegion() hands out the asset, while the contextual selection and the editor's select() take
// the selection.
SpatialSelection selectionOf(const Asset &region)
{
    return quonta::waitFor(SemanticMediaRepository().selectionForRegion(region.id));
}

} // namespace

// The slots share one library, one panel and one image. m_image is empty until initTestCase() has
// imported the picture, and the editor is looked up by it.
class RegionInspectorTest : public DetailsPanelFixture {
    Q_OBJECT
    QString m_image;
    // The pixel size of the imported picture, and it must stay equal to it: shapes are kept as
    // fractions of the image, and the editor gets this size when it closes a polygon or saves.
    const QSizeF m_size{400, 200};
    QStringList m_asked; // the dialogs asked for, by type

    RegionEditorController *editor() { return RegionEditors::of(*m_scope).regionEditorProvider(m_image); }
    // Reads the state object from the QML item at the moment of the call. It can be asked while
    // the inspector is hidden, which is how the checks wait for shown() to turn false.
    SpatialSelectionInspectorState *inspector() const
    {
        return item("spatialSelectionInspector")->property("inspector").value<SpatialSelectionInspectorState *>();
    }
    QString text(const char *name) const { return item(name)->property("text").toString(); }
    // Climbs from the item through its parents and gives up at the first invisible one. For a null
    // item the loop does not run and the answer is false, so !shown() holds for a null item as
    // well as for a hidden one.
    static bool shown(QQuickItem *item)
    {
        for (QQuickItem *i = item; i; i = i->parentItem())
            if (!i->isVisible())
                return false;
        return item != nullptr;
    }

    // A region drawn, named and saved through the image's editor.
    Asset saveRegion(const SpatialSelectionGeometry &shape, const QString &name)
    {
        RegionEditorController *e = editor();
        // Lets go of whatever an earlier check left selected, so that the shape becomes a new
        // region and not a change to that one.
        e->clearSelection();
        if (const auto *polygon = shape.as<SpatialSelectionGeometry_Polygon>()) {
            e->chooseMode(RegionEditorMode::Polygon);
            for (const SpatialPoint &p : polygon->points)
                e->addVertex({p.x, p.y}, name);
            // The QVERIFY macros leave the function with a bare return, which does not compile in
            // one that returns an Asset. qFatal ends the run instead, here and after the save.
            if (!e->closePolygon(m_size))
                qFatal("The polygon did not close");
        } else {
            e->chooseMode(RegionEditorMode::Rectangle);
            // The start point is a placeholder: it opens the draft, setGeometry() then puts the
            // exact shape in its place, and finishRectangle() ends the drawing. No mouse drag has
            // to be imitated, so the fractions stay as given.
            e->beginRectangle({0, 0}, name);
            e->setGeometry(shape);
            e->finishRectangle();
        }
        e->setName(name);
        if (!quonta::waitFor(e->save(m_size)))
            qFatal("The region was not saved");
        // Copied before clearSelection(), which takes the region out of the editor's state. The
        // dereference relies on the save above having succeeded.
        const Asset saved = *e->state().region;
        e->clearSelection();
        return saved;
    }
    // Selects the region the way it is done outside the tool: through the contextual selection,
    // without touching the editor.
    void inspect(const Asset &region)
    {
        SelectionScope::of(*m_scope).contextualSelectionProvider()->select(SpatialSelectionContextualSelection{selectionOf(region)});
    }

private slots:
    // The order matters: the engine runs before a library opens, the library is open before the
    // picture is imported, and m_image is set before the panel and its editor are used.
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("RegionInspector"));
        // A checkerboard of 25 pixel cells, 16 across and 8 down. Pixel (0, 0) gives 0 + 0, even,
        // so orange; (25, 0) gives 1 + 0, odd, so blue; (25, 25) gives 2, orange again.
        QImage harbour(400, 200, QImage::Format_RGB32);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                harbour.setPixelColor(x, y, (x / 25 + y / 25) % 2 ? QColor("#1d5c8a") : QColor("#e0a040"));
        m_ids = m_libraries.importPictures({{QStringLiteral("harbour.png"), harbour}});
        m_image = m_ids.first();
        QVERIFY(openPanel(QSize(380, 900), "AssetDetailsPanel { width: 360; height: 880 }",
                          [this](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
                              // Stands in for the dialogs: each request is noted by type and
                              // answered at once from m_answers. A type without a prepared answer
                              // gets an invalid QVariant, so no check waits for a person.
                              m_asked << type;
                              return m_answers.contains(type) ? std::optional<QVariant>(m_answers.value(type))
                                                              : std::optional<QVariant>(QVariant());
                          }));
    }
    // Qt Test calls this before every test function and every data row. m_asked is not emptied
    // here, so a check that reads it clears it first.
    void init()
    {
        m_answers.clear();
        french(false);
        MediaToolSessionController::of(*m_scope).close();
        SelectionScope::of(*m_scope).contextualSelectionProvider()->select(AssetContextualSelection{});
    }
    // The stage goes first and m_scope last, since the editor, the tool session and the selection
    // are all looked up through the scope. The panel pointer is dropped as soon as the stage is
    // cleared.
    void cleanupTestCase()
    {
        m_stage.clear();
        m_panel = nullptr;
        m_feed.reset();
        m_scope.reset();
    }

    // The facts the inspector shows, over the editor's state and what the library holds.
    void factsOfTheRegion_data()
    {
        QTest::addColumn<int>("regionAssets");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("shownName");
        // One column for two facts: the name field and the Edit shape button are expected to be
        // enabled together.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("deletable");
        // The default name is the prefix plus the number after the existing selections: with
        // selectionCount at 3 it becomes "Region 4".
        QTest::newRow("no region asset: the default name") << 0 << false << true << "Region 4" << true << true;
        QTest::newRow("one region asset: its title") << 1 << false << true << "Sail 0" << true << true;
        QTest::newRow("shared, none chosen: nothing to act on") << 2 << false << true << "Region 4" << false << false;
        // The chosen asset is the second one, at(1), hence "Sail 1". A row with chosen set
        // therefore needs at least two region assets.
        QTest::newRow("shared, one chosen") << 2 << true << true << "Sail 1" << true << true;
        QTest::newRow("not read yet") << 1 << false << false << "Region 4" << false << false;
    }
    // Fills the inputs by hand and calls factsOf() directly, so neither the panel nor the library
    // has a part in the result.
    void factsOfTheRegion()
    {
        QFETCH(int, regionAssets);
        QFETCH(bool, chosen);
        QFETCH(bool, loaded);
        SpatialSelection selection;
        selection.id = QStringLiteral("s1");
        selection.geometry = SpatialSelectionGeometry::rectangle(0.1, 0.1, 0.25, 0.5);
        QList<Asset> assets;
        for (int i = 0; i < regionAssets; ++i) {
            Asset a;
            a.id = QStringLiteral("r%1").arg(i);
            a.title = QStringLiteral("Sail %1").arg(i);
            assets << a;
        }
        regioninspector::Inputs in;
        in.selection = selection;
        in.selectionCount = 3;
        in.defaultPrefix = QStringLiteral("Region ");
        // Not read yet and read but empty are different states. Without this assignment the map
        // stays unset and nothing may be acted on; with regionAssets at 0 the map holds an empty
        // list for s1, and the region can be renamed and deleted.
        if (loaded)
            in.regionAssets = RegionAssetsBySelection{{selection.id, assets}};
        if (chosen) {
            in.editor.selection = selection;
            in.editor.geometry = selection.geometry;
            in.editor.region = assets.at(1);
        }
        const auto facts = regioninspector::factsOf(in, nullptr);
        QTEST(facts.shownName, "shownName");
        QTEST(facts.nameEnabled, "enabled");
        QTEST(facts.beginEditEnabled, "enabled");
        QTEST(facts.deleteEnabled, "deletable");
        QCOMPARE(facts.shared, regionAssets > 1);
        // No row carries a changed name or shape, so there is nothing to save in any of them.
        QVERIFY(!facts.canSave);
        // Fractions times the image size, rounded to whole pixels: 0.25 × 2000 = 500, and 0.5 ×
        // 301 = 150.5, which becomes 151. The odd height is there to pin the rounding.
        QCOMPARE(regioninspector::rectanglePixels(SpatialSelectionGeometry::rectangle(0, 0, 0.25, 0.5), QSizeF(2000, 301)), QSize(500, 151));
    }

    // A saved region outside the tool: its name, source, shape and preview; a rename starts a
    // draft whose footer saves it; Cancel leaves the name as stored.
    void showsASavedRegionAndRenamesIt()
    {
        const Asset sail = saveRegion(SpatialSelectionGeometry::rectangle(0.25, 0.1, 0.25, 0.5), QStringLiteral("Sail"));
        inspect(sail);
        QTRY_VERIFY(inspector()->shown());
        QVERIFY(!inspector()->editorMode());
        QVERIFY(shown(item("spatialSelectionInspector")));
        QVERIFY(!shown(item("detailsEmptyState")));
        QTRY_COMPARE(text("regionInspectorTitle"), QStringLiteral("Sail"));
        QCOMPARE(item("regionInspectorName")->property("text").toString(), QStringLiteral("Sail"));
        // 0.25 of the 400 pixel width and 0.5 of the 200 pixel height both make 100.
        QTRY_COMPARE(text("regionInspectorShape"), QStringLiteral("Rectangle · 100 × 100 px"));
        QTRY_COMPARE(text("regionInspectorSource"), QStringLiteral("harbour.png"));
        QTRY_COMPARE(inspector()->preview(), SpatialSelectionInspectorState::Preview::Ready);
        QCOMPARE(text("regionInspectorHint"), QStringLiteral("Double-click a region to edit its shape and name."));
        QVERIFY(shown(item("regionInspectorBeginEdit")));
        QCOMPARE(item("regionInspectorBeginEdit")->property("label").toString(), QStringLiteral("Edit shape"));
        QVERIFY(!shown(item("regionInspectorFooter")));
        m_stage.shoot(QStringLiteral("region-inspector-en"));
        french(true);
        QTRY_COMPARE(text("regionInspectorHint"), QStringLiteral("Double-cliquez sur une région pour modifier sa forme et son nom."));
        m_stage.shoot(QStringLiteral("region-inspector-fr"));
        french(false);

        // Typing starts an edit of the region: the footer offers Save changes.
        inspector()->editName(QStringLiteral("Mainsail"));
        // Checked without waiting: the draft exists as soon as editName() returns. The footer
        // follows in QML and is awaited.
        QVERIFY(inspector()->hasDraft());
        QTRY_VERIFY(shown(item("regionInspectorFooter")));
        QCOMPARE(item("regionInspectorSave")->property("label").toString(), QStringLiteral("Save changes"));
        QCOMPARE(text("regionInspectorStatus"), QStringLiteral("Edit shape"));
        QVERIFY(inspector()->canSave());
        // Cancel: the stored name again.
        inspector()->cancel();
        QVERIFY(!inspector()->hasDraft());
        QTRY_COMPARE(item("regionInspectorName")->property("text").toString(), QStringLiteral("Sail"));
        // Enter in the field saves the new name.
        inspector()->editName(QStringLiteral("Mainsail"));
        // The argument tells whether Ctrl was held: false for plain Enter, true for the Ctrl+Enter
        // tried on the blank name.
        inspector()->submitName(false);
        // Both conditions are awaited together, so the title is read from the library only after
        // the write has ended and the draft is gone.
        QTRY_VERIFY(!inspector()->hasDraft() && !inspector()->saving());
        QTRY_COMPARE(stored(sail.id).title, QStringLiteral("Mainsail"));
        QTRY_COMPARE(text("regionInspectorTitle"), QStringLiteral("Mainsail"));
    }

    // A polygon reads its points; a blank name cannot be saved and Ctrl+Enter saves nothing.
    void polygonSummaryAndABlankName()
    {
        const Asset kite = saveRegion(SpatialSelectionGeometry::polygon({{0.6, 0.1}, {0.9, 0.1}, {0.95, 0.5}, {0.75, 0.9}, {0.6, 0.5}}),
                                      QStringLiteral("Kite"));
        inspect(kite);
        QTRY_COMPARE(text("regionInspectorShape"), QStringLiteral("Polygon · 5 points"));
        french(true);
        QTRY_COMPARE(text("regionInspectorShape"), QStringLiteral("Polygone · 5 points"));
        french(false);
        inspector()->editName(QStringLiteral("  "));
        QVERIFY(inspector()->hasDraft());
        // Two spaces count as a blank name. The draft exists all the same, so the footer appears
        // and Cancel can bring the stored name back.
        QVERIFY(!inspector()->canSave());
        inspector()->submitName(true);
        // Read straight after the submit, with no waiting, to show that no save was started.
        QVERIFY(!inspector()->saving());
        QTRY_VERIFY(shown(item("regionInspectorFooter")));
        m_stage.shoot(QStringLiteral("region-inspector-draft-en"));
        inspector()->cancel();
        QCOMPARE(stored(kite.id).title, QStringLiteral("Kite"));
    }

    // Edit shape opens the tool on the image with the region drafted; in the tool, the
    // editor's selection without a chosen region asset shows the compact inspector.
    void editShapeOpensTheTool()
    {
        const Asset flag = saveRegion(SpatialSelectionGeometry::rectangle(0.05, 0.6, 0.2, 0.3), QStringLiteral("Flag"));
        inspect(flag);
        // beginEditEnabled() has to be awaited too: the button stays off until the region assets
        // have been read, as the "not read yet" row of the facts shows.
        QTRY_VERIFY(inspector()->shown() && inspector()->beginEditEnabled());
        inspector()->beginEdit();
        auto &session = MediaToolSessionController::of(*m_scope);
        QCOMPARE(session.assetId(), m_image);
        QCOMPARE(session.toolId(), QLatin1String(MediaToolIds::regions));
        QVERIFY(editor()->editing());
        QCOMPARE(editor()->state().region->id, flag.id);
        // A region asset chosen: the panel is that asset's under the region header, whose
        // Source waits while the shape is edited.
        QTRY_VERIFY(!inspector()->shown());
        QTRY_COMPARE(state()->assetId(), flag.id);
        QVERIFY(shown(item("regionDetailsHeader")));
        QVERIFY(!inspector()->headerSourceEnabled());
        QVERIFY(!shown(item("regionHeaderEdit")));
        // Ends the shape edit but keeps the region chosen: the header stays, its Source works
        // again and Edit shape returns, which the next steps use.
        editor()->cancel();
        QVERIFY(inspector()->headerSourceEnabled());
        QTRY_VERIFY(shown(item("regionHeaderEdit")));
        m_stage.shoot(QStringLiteral("region-header-en"));
        // A running count of requests to focus the name field. Comparing with the value before the
        // click shows that Edit shape asks exactly once, whatever was asked earlier.
        const int focusRequests = editor()->nameFocusRequest();
        inspector()->headerEditShape();
        QVERIFY(editor()->editing());
        QCOMPARE(editor()->nameFocusRequest(), focusRequests + 1);
        editor()->cancel();
        // A rename in the panel reaches the editor's name.
        state()->commitText(QStringLiteral("title"), flag.id, QStringLiteral("Pennant"), QStringLiteral("Flag"));
        QTRY_COMPARE(editor()->name(), QStringLiteral("Pennant"));
        QCOMPARE(editor()->state().region->title, QStringLiteral("Pennant"));
        // Source: back to the image's own details.
        inspector()->headerSource();
        QVERIFY(!editor()->hasSelection());
        QTRY_VERIFY(inspector()->regionBodyId().isEmpty());
        QTRY_VERIFY(state()->assetId() != flag.id);
        QVERIFY(!shown(item("regionDetailsHeader")));
        editor()->clearSelection();
        // Passing nullopt selects the region without choosing a region asset. That is what brings
        // up the compact inspector, where a chosen asset would turn the panel into that asset's
        // details.
        editor()->select(selectionOf(flag), std::nullopt);
        QTRY_VERIFY(inspector()->shown());
        QVERIFY(inspector()->editorMode());
        // Its one region asset, once the region assets read again after the rename.
        QTRY_COMPARE(inspector()->regionId(), flag.id);
        QTRY_VERIFY(shown(item("regionToolTags")));
        QVERIFY(!shown(item("regionInspectorBeginEdit")));
        QVERIFY(!shown(item("regionInspectorHint")));
        m_stage.shoot(QStringLiteral("region-inspector-tool-en"));
        french(true);
        m_stage.shoot(QStringLiteral("region-inspector-tool-fr"));
        french(false);
        session.close();
        QTRY_VERIFY(!inspector()->shown());
    }

    // Source returns to the image's own details; Delete asks first: Cancel keeps the region.
    void sourceAndDeleteAfterTheQuestion()
    {
        const Asset mast = saveRegion(SpatialSelectionGeometry::rectangle(0.45, 0.05, 0.05, 0.9), QStringLiteral("Mast"));
        inspect(mast);
        // Source can be followed once the source image is known, so that is awaited along with the
        // inspector itself.
        QTRY_VERIFY(inspector()->shown() && inspector()->sourceKnown());
        inspector()->openSource();
        QVERIFY(SelectionScope::of(*m_scope).contextualSelectionProvider()->isAsset());
        QTRY_VERIFY(!inspector()->shown());

        inspect(mast);
        QTRY_VERIFY(inspector()->shown() && inspector()->deleteEnabled());
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), false);
        inspector()->deleteRegion();
        // Lets the declined deletion finish before the library is asked, so the region found there
        // has outlived the question.
        QTRY_VERIFY(!inspector()->deleting());
        QVERIFY(quonta::waitFor(api::getAssetById(mast.id)).has_value());
        // After a refusal the region is also still the one inspected, so the second attempt needs
        // no new selection.
        QVERIFY(inspector()->shown());
        m_answers.insert(QStringLiteral("GlassConfirmationDialog"), true);
        inspector()->deleteRegion();
        // The read gives an empty optional once the region asset is gone. The image is read the
        // same way at the end, to show that deleting a region leaves its source in place.
        QTRY_VERIFY(!quonta::waitFor(api::getAssetById(mast.id)).has_value());
        QTRY_VERIFY(!inspector()->shown());
        QVERIFY(quonta::waitFor(api::getAssetById(m_image)).has_value());
    }

    // Tags on a region: a choice in the picker assigns to the region, the same choice again
    // takes it back (also just after it was made), a chip's close removes its assignment, and
    // the image's own tags stay untouched.
    void scopedTagsOfARegion()
    {
        const Asset buoy = saveRegion(SpatialSelectionGeometry::rectangle(0.8, 0.7, 0.1, 0.2), QStringLiteral("Buoy"));
        const SpatialSelection selection = selectionOf(buoy);
        // The star is given to makeTag() but left out of this local copy, so the starred chip
        // checked further down reflects the stored tag and not the object passed to choose().
        const Tag red{.id = makeTag(QStringLiteral("Red"), true), .name = QStringLiteral("Red")};
        const Tag round{.id = makeTag(QStringLiteral("Round")), .name = QStringLiteral("Round")};
        // The tags were written through the API directly, so the provider's list is made to read
        // again before the section uses it.
        TagsScope::of(*m_scope).allTagsProvider()->invalidate();

        inspect(buoy);
        QTRY_VERIFY(inspector()->shown());
        auto *section = item("regionTags")->property("sectionState").value<ScopedTagsSectionState *>();
        QVERIFY(section);
        // The scope is the spatial selection's id, not the region asset's. The assignments are
        // read back from the library under the same id.
        QCOMPARE(section->scopeId(), selection.id);
        QTRY_COMPARE(section->status(), ScopedTagsSectionState::Status::Ready);
        QVERIFY(section->chips()->items().isEmpty());

        section->choose(red);
        QVERIFY(section->pickedInPicker(red.id)); // drawn selected while the write runs
        section->choose(red);                     // ignored while it runs
        // Had the second choice counted, it would have taken Red back and left no chip. One chip
        // shows that it was dropped while the first write ran.
        QTRY_COMPARE(chipNames(*section), QStringList{QStringLiteral("Red")});
        section->choose(round);
        QTRY_COMPARE(chipNames(*section), (QStringList{QStringLiteral("Red"), QStringLiteral("Round")}));
        QVERIFY(section->chips()->items().first().starred);
        // The chips could be ahead of the library, so the two assignments are counted in the
        // repository as well.
        QTRY_COMPARE(quonta::waitFor(SemanticMediaRepository().scopedTagAssignmentsForScope(SemanticScopeRef::spatialSelection(selection.id))).size(), 2);
        m_stage.shoot(QStringLiteral("region-scoped-tags-en"));

        // Chosen again: its assignment goes.
        section->choose(round);
        QTRY_COMPARE(chipNames(*section), QStringList{QStringLiteral("Red")});
        QVERIFY(!section->pickedInPicker(round.id));
        section->removeTag(red.id);
        QTRY_VERIFY(chipNames(*section).isEmpty());
        QTRY_VERIFY(quonta::waitFor(SemanticMediaRepository().scopedTagAssignmentsForScope(SemanticScopeRef::spatialSelection(selection.id))).isEmpty());
        QVERIFY(stored(m_image).groupedTags.isEmpty());
    }

    // The rail's rows: regions without a region asset first, numbered by their place, once the
    // region assets are read; then a row per region asset, the editor's chosen one marked.
    void regionRailRows()
    {
        const auto selection = [](const char *id) {
            SpatialSelection s;
            s.id = QString::fromLatin1(id);
            return s;
        };
        const auto asset = [](const char *id, const char *title) {
            Asset a;
            a.id = QString::fromLatin1(id);
            a.title = QString::fromLatin1(title);
            return a;
        };
        const QList<SpatialSelection> selections{selection("s1"), selection("s2"), selection("s3")};
        // s3 is left out of the map, so it has no region asset. It stands third among the
        // selections, which makes it "Region 3" even though its row comes first.
        const RegionAssetsBySelection map{{QStringLiteral("s1"), {asset("a", "Sail")}},
                                          {QStringLiteral("s2"), {asset("b", "Jib"), asset("c", "Genoa")}}};
        QStringList titles;
        // The asterisk marks the chosen row, so one list comparison covers order, titles and
        // selection. s2 has two region assets and gives two rows, and the chosen id c marks Genoa
        // alone.
        for (const RegionRailRow &r : regionrail::rowsFor(selections, map, QStringLiteral("c"), QStringLiteral("Region ")))
            titles << r.title + (r.selected ? QStringLiteral("*") : QString());
        QCOMPARE(titles, (QStringList{QStringLiteral("Region 3"), QStringLiteral("Sail"), QStringLiteral("Jib"), QStringLiteral("Genoa*")}));
        // Not read yet: no numbered rows, no asset rows.
        QVERIFY(regionrail::rowsFor(selections, std::nullopt, QString(), QStringLiteral("Region ")).isEmpty());
    }

    // In the tool, a row picks its region for the editor; the new-region button asks about a
    // draft first: Keep editing changes nothing, Discard starts a rectangle.
    void regionRailPicksAfterTheQuestion()
    {
        saveRegion(SpatialSelectionGeometry::rectangle(0.3, 0.3, 0.2, 0.2), QStringLiteral("Hull"));
        // The rail's state object is used without its QML, so the scope, the dialogs and the asset
        // id that a view would bind are set by hand.
        RegionNavigationRailState rail;
        rail.setScope(m_scope.get());
        rail.setDialogs(m_dialogs.get());
        rail.setAssetId(m_image);
        QVERIFY(!rail.running());
        MediaToolSessionController::of(*m_scope).activate(m_image, *MediaToolCatalog::byId(QLatin1String(MediaToolIds::regions)));
        QVERIFY(rail.running());
        QTRY_VERIFY(rail.status() == RegionNavigationRailState::Status::Ready && !rail.mapLoading());
        // Found by title and not by position, since regions saved by earlier checks may still be
        // in the library and have rows of their own.
        const auto hull = std::find_if(rail.rows()->items().cbegin(), rail.rows()->items().cend(),
                                       [](const RegionRailRow &r) { return r.title == QLatin1String("Hull"); });
        QVERIFY(hull != rail.rows()->items().cend());
        // Copied because the rows change when the editor's selection does; an iterator into the
        // list should not outlive the pick below.
        const RegionRailRow row = *hull;
        // Its thumbnail cuts the region out of the source's picture once the source is read.
        QTRY_VERIFY(rail.sourceKnown());
        RegionThumbnailGeometry *thumbnail = rail.thumbnailGeometry(row.selectionId);
        QVERIFY(thumbnail);
        thumbnail->setAvailable({36, 40});
        QVERIFY(thumbnail->shown());
        // The region is 0.2 × 400 = 80 by 0.2 × 200 = 40 pixels. Fitted into 36 × 40 the width
        // decides: 36 / 80 = 0.45, so the height is 18. Centred, it leaves (40 − 18) / 2 = 11
        // above.
        QCOMPARE(thumbnail->region(), QRectF(0, 11, 36, 18)); // 80 × 40 source pixels
        rail.pick(row.key);
        QTRY_VERIFY(editor()->hasRegion() && editor()->state().region->id == row.regionId);
        // The row is looked up again by its key, as its place and its selected mark belong to the
        // current list.
        QTRY_VERIFY(rail.rows()->items().at(rail.rows()->indexOf(row.key)).selected);

        // The picked region is released first, so the rectangle drawn here is an unsaved draft of
        // a new region, which is what the question is about.
        editor()->clearSelection();
        editor()->chooseMode(RegionEditorMode::Rectangle);
        editor()->beginRectangle({0.1, 0.1}, QStringLiteral("Region 9"));
        editor()->setGeometry(SpatialSelectionGeometry::rectangle(0.1, 0.1, 0.2, 0.2));
        editor()->finishRectangle();
        QTRY_VERIFY(rail.hasDraft());
        m_answers.insert(QStringLiteral("UnsavedRegionDialog"), QStringLiteral("keep"));
        const int mode = editor()->mode();
        // Emptied so that the dialog awaited below is the one that newRegion() opens.
        m_asked.clear();
        rail.newRegion();
        QTRY_VERIFY(m_asked.contains(QStringLiteral("UnsavedRegionDialog")));
        QVERIFY(editor()->hasDraft());
        QCOMPARE(editor()->mode(), mode);
        // Replaces the earlier answer under the same type; the second request then drops the draft
        // and goes on to the rectangle mode.
        m_answers.insert(QStringLiteral("UnsavedRegionDialog"), QStringLiteral("discard"));
        rail.newRegion();
        QTRY_COMPARE(editor()->mode(), int(RegionEditorMode::Rectangle));
        QVERIFY(!editor()->hasDraft());
        editor()->chooseMode(RegionEditorMode::Select);
        MediaToolSessionController::of(*m_scope).close();
        QVERIFY(!rail.running());
    }
};

// Supplies main(): it creates the application object and runs the private slots in the order they
// are declared. The moc file is included because the class with Q_OBJECT is defined in this source
// and not in a header.
QTEST_MAIN(RegionInspectorTest)
#include "region_inspector_test.moc"
