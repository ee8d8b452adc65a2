// The regions tool against the real engine on a temporary library: a rectangle and a polygon
// drawn, named and saved become region assets listed beside their image; a shape edited moves
// the stored selection; a region deleted only after the question's Delete; the plain viewer
// naming the regions under the pointer, and its double click opening the tool on one.
#include "api/assets/read.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "features/semantic_media/spatial/spatial_region_geometry.h"
#include "region_tool_host.h"
#include "region_viewer_hover.h"
#include "support/named_regions.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"

#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

class RegionToolEngineTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    QString m_image;
    const QSizeF m_size{80, 40};

    QStringList listedIds()
    {
        QStringList out;
        for (const Asset &a : quonta::waitFor(api::getAllAssets()))
            out << a.id;
        return out;
    }

    QString saveRegion(const SpatialSelectionGeometry &shape, const QString &title, std::optional<QString> sharing = std::nullopt)
    {
        return quonta_test::saveNamedRegion(m_image, shape, title, sharing);
    }

private slots:
    void initTestCase() { m_libraries.startEngine(); }
    void init()
    {
        m_libraries.openNext(QStringLiteral("regions"));
        QImage picture(80, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        m_image = m_libraries.importPictures({{QStringLiteral("field.png"), picture}}).first();
    }

    void drawNameSaveEditAndDelete()
    {
        AppScope scope;
        QStringList answers; // what the delete question answers, in turn
        DialogHost dialogs({.responder = [&](const QString &type, const QVariantMap &) -> std::optional<QVariant> {
            if (type != QLatin1String("GlassConfirmationDialog") || answers.isEmpty())
                return std::nullopt;
            return QVariant(answers.takeFirst() == QLatin1String("delete"));
        }});
        MediaToolSessionController::of(scope).activate(m_image, *MediaToolCatalog::byId(QLatin1String(MediaToolIds::regions)));
        RegionToolHost host;
        host.setScope(&scope);
        host.setDialogs(&dialogs);
        host.setAssetId(m_image);
        host.setSourceWidth(80);
        host.setSourceHeight(40);
        QVERIFY(host.active());
        RegionEditorController *editor = host.controller();
        QVERIFY(editor);
        QCOMPARE(editor, RegionEditors::of(scope).regionEditorProvider(m_image));

        // A rectangle.
        editor->chooseMode(RegionEditorMode::Rectangle);
        editor->beginRectangle({0.1, 0.1}, QStringLiteral("Region 1"));
        editor->setGeometry(SpatialSelectionGeometry::rectangle(0.1, 0.1, 0.5, 0.5));
        editor->finishRectangle();
        QVERIFY(quonta::waitFor(editor->save(m_size)));
        const Asset box = *editor->state().region;
        QCOMPARE(box.title, QStringLiteral("Region 1"));
        QCOMPARE(box.mimeType, QStringLiteral("image/png"));
        QCOMPARE(box.width, 40);
        QCOMPARE(box.height, 20);
        QVERIFY(listedIds().contains(box.id));
        QVERIFY(listedIds().contains(m_image));

        // A polygon, named.
        editor->clearSelection();
        editor->chooseMode(RegionEditorMode::Polygon);
        for (const QPointF p : {QPointF(0.6, 0.1), QPointF(0.9, 0.1), QPointF(0.75, 0.9)})
            editor->addVertex(p, QStringLiteral("Region 2"));
        QVERIFY(editor->closePolygon(m_size));
        editor->setName(QStringLiteral(" Sail "));
        QVERIFY(quonta::waitFor(editor->save(m_size)));
        QCOMPARE(editor->state().region->title, QStringLiteral("Sail"));
        const auto regions = quonta::waitFor(SemanticMediaRepository().regionAssetsBySelection(m_image));
        QCOMPARE(regions.size(), std::size_t(2));

        // The rectangle edited: its stored selection moves, its revision rises.
        const SpatialSelection before = quonta::waitFor(SemanticMediaRepository().selectionForRegion(box.id));
        editor->clearSelection();
        editor->select(before, box);
        editor->edit();
        editor->checkpoint();
        editor->setGeometry(moveRegionGeometry(before.geometry, {0.2, 0.2}));
        QVERIFY(quonta::waitFor(editor->save(m_size)));
        const SpatialSelection after = quonta::waitFor(SemanticMediaRepository().selectionForRegion(box.id));
        QCOMPARE(after.id, before.id);
        QCOMPARE(after.revision, before.revision + 1);
        QCOMPARE(after.geometry, moveRegionGeometry(before.geometry, {0.2, 0.2}));

        // Delete asks first: Cancel keeps the region, Delete takes it for good.
        QSignalSpy failed(&host, &RegionToolHost::deleteFailed);
        answers << QStringLiteral("cancel");
        host.deleteSelected();
        QTRY_VERIFY(answers.isEmpty());
        QVERIFY(!editor->saving());
        QVERIFY(listedIds().contains(box.id));
        answers << QStringLiteral("delete");
        host.deleteSelected();
        QTRY_VERIFY(!listedIds().contains(box.id));
        QTRY_VERIFY(!editor->saving());
        QVERIFY(!editor->state().selection);
        QVERIFY(listedIds().contains(m_image));
        QCOMPARE(failed.count(), 0);
    }

    void theViewerNamesRegionsAndOpensOneOnADoubleClick()
    {
        // "Hat" at the top left; "Sail" and "Mast" share one selection at the right.
        saveRegion(SpatialSelectionGeometry::rectangle(0.05, 0.1, 0.3, 0.5), QStringLiteral("Hat"));
        const QString sail = saveRegion(SpatialSelectionGeometry::rectangle(0.6, 0.1, 0.3, 0.8), QStringLiteral("Sail"));
        const SpatialSelection shared = quonta::waitFor(SemanticMediaRepository().selectionForRegion(sail));
        saveRegion(shared.geometry, QStringLiteral("Mast"), shared.id);

        AppScope scope;
        auto &session = MediaToolSessionController::of(scope);
        // The viewer's layout box, 800 × 600 at 1×: the 80 × 40 picture fills its width from y = 100 to 500.
        QQuickItem view, box(&view);
        view.setSize({800, 600});
        box.setSize({800, 600});
        RegionViewerHoverState hover;
        hover.setScope(&scope);
        hover.setAssetId(m_image);
        hover.setSourceWidth(80);
        hover.setSourceHeight(40);
        hover.setLayoutBox(&box);
        hover.setView(&view);
        const auto at = [](QPointF normalized) { return QPointF(normalized.x() * 800, 100 + normalized.y() * 400); };

        // Before the regions are read a double click is the viewer's own.
        QVERIFY(!hover.beginEditAt(at({0.2, 0.3})));
        hover.hoverAt(at({0.2, 0.3}));
        QTRY_COMPARE(hover.label(), QStringLiteral("Hat"));
        QCOMPARE(hover.labelPosition(), at({0.2, 0.3}) + QPointF(16, 20));
        hover.hoverAt(at({0.7, 0.5}));
        QCOMPARE(hover.label(), QStringLiteral("Sail · Mast"));
        hover.hoverAt({400, 50}); // the letterbox
        QCOMPARE(hover.label(), QString());
        // Zoomed 2× about the view's centre, the same view point lies elsewhere on the picture.
        box.setScale(2);
        hover.hoverAt({400 + 2 * (at({0.2, 0.3}).x() - 400), 300 + 2 * (at({0.2, 0.3}).y() - 300)});
        QCOMPARE(hover.label(), QStringLiteral("Hat"));
        box.setScale(1);
        hover.relayout();
        QCOMPARE(hover.label(), QString());
        hover.leave();

        // A double click beside the regions is the viewer's; on "Hat" it opens the tool on it, edited,
        // its name field asked to take the keys.
        QVERIFY(!hover.beginEditAt(at({0.45, 0.5})));
        QVERIFY(!hover.beginEditAt({400, 50}));
        QVERIFY(!session.active());
        RegionEditorController *editor = RegionEditors::of(scope).regionEditorProvider(m_image);
        const int focusBefore = editor->nameFocusRequest();
        QVERIFY(hover.beginEditAt(at({0.2, 0.3})));
        QCOMPARE(session.assetId(), m_image);
        QCOMPARE(session.toolId(), QLatin1String(MediaToolIds::regions));
        QVERIFY(editor->editing());
        QCOMPARE(editor->state().region->title, QStringLiteral("Hat"));
        QCOMPARE(editor->nameFocusRequest(), focusBefore + 1);
        // While the draft is open a double click on a region is swallowed and changes nothing;
        // the label is gone with the draft's start.
        hover.hoverAt(at({0.2, 0.3}));
        QCOMPARE(hover.label(), QString());
        const RegionEditorState during = editor->state();
        QVERIFY(hover.beginEditAt(at({0.7, 0.5})));
        QCOMPARE(editor->state(), during);

        // A region shared by two region assets is only selected.
        editor->cancel();
        session.close();
        QCOMPARE(hover.label(), QStringLiteral("Hat"));
        QVERIFY(hover.beginEditAt(at({0.7, 0.5})));
        QVERIFY(session.active());
        QVERIFY(!editor->editing());
        QCOMPARE(editor->state().selection->id, shared.id);
        QVERIFY(!editor->state().region);
    }
};

QTEST_MAIN(RegionToolEngineTest)
#include "region_tool_engine_test.moc"
