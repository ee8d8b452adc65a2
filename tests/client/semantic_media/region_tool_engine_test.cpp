// The regions tool against the real engine on a temporary library: a rectangle and a polygon
// drawn, named and saved become region assets listed beside their image; a shape edited moves
// the stored selection; a region deleted only after the question's Delete.
#include "api/assets/read.h"
#include "bridge/wait_for.h"
#include "core/providers/app_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "features/semantic_media/spatial/spatial_region_geometry.h"
#include "region_tool_host.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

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
};

QTEST_MAIN(RegionToolEngineTest)
#include "region_tool_engine_test.moc"
