// The grid view as the window shows it, against the real engine on a temporary library: the
// assets header above the cells, a folder view with its sub-folder section, a one-tag view with
// its header, the rubber band drawn from empty space selecting the cards it crosses (the content
// stays put under the drag), the wheel scrolling, and the 3D gallery flag leaving the flat layout
// while the gallery is not there. Pictures in English and French.
#include "../widgets/offscreen_stage.h"
#include "api/folders.h"
#include "api/tags/write.h"
#include "asset_grid_model.h"
#include "asset_grid_notifier.h"
#include "bridge/wait_for.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/tags/tags_scope.h"
#include "localization/localization.h"
#include "features/icons/icon_resolver.h"
#include "core/utils/qml_facade.h"
#include "support/temporary_libraries.h"

#include <QImage>
#include <QQmlContext>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridLayoutPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridViewPlugin)

namespace {

QQuickItem *named(QQuickItem *root, const char *name)
{
    return root->findChild<QQuickItem *>(QString::fromLatin1(name));
}

} // namespace

class AssetGridViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    OffscreenStage m_stage;
    IconResolver m_icons{nullptr};
    std::unique_ptr<AppScope> m_scope;
    QStringList m_ids;
    QString m_folderId;
    QString m_tagId;
    QQuickItem *m_grid = nullptr;

    void setFilter(const AssetFilter &filter)
    {
        NavigationScope::of(*m_scope).filterProvider()->setFilter(filter);
    }
    int shownCount() const
    {
        const auto *model = m_grid->findChild<AssetGridModel *>();
        return model ? model->count() : -1;
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("View"));
        QList<std::pair<QString, QImage>> pictures;
        const QColor colours[] = {Qt::darkCyan, Qt::darkMagenta, Qt::darkYellow, Qt::darkBlue, Qt::darkRed, Qt::darkGreen};
        for (int i = 0; i < 12; ++i) {
            QImage image(i % 3 ? 320 : 200, i % 2 ? 200 : 280, QImage::Format_RGB32);
            image.fill(colours[i % 6]);
            pictures.append({QStringLiteral("view/p%1.png").arg(i, 2, 10, QLatin1Char('0')), image});
        }
        m_ids = m_libraries.importPictures(pictures);
        QCOMPARE(m_ids.size(), 12);
        const Folder holidays = quonta::waitFor(api::createFolder({.name = QStringLiteral("Holidays"), .parentId = std::nullopt}));
        m_folderId = holidays.id;
        for (const char *child : {"Beach", "Mountains", "City"})
            quonta::waitFor(api::createFolder({.name = QString::fromLatin1(child), .parentId = holidays.id}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = m_ids.mid(0, 5), .folderId = holidays.id}));
        Tag sunset;
        sunset.name = QStringLiteral("Sunset");
        sunset.color = QStringLiteral("#e0457b");
        sunset.isStarred = true;
        m_tagId = quonta::waitFor(api::createTagWithRelationships({.groupIds = {}, .parentIds = {}, .tag = sunset}));
        quonta::waitFor(api::addTagToAssets({.assetIds = m_ids.mid(4, 4), .group = QStringLiteral("default"), .tagId = m_tagId}));

        m_scope = std::make_unique<AppScope>();
        // The library is open, as start-up reports it; the grid asks for nothing before that.
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
        GridScope::of(*m_scope).setAssetGrid(new AssetGridDataNotifier(*m_scope, {}));
        QVERIFY(m_stage.open(QSize(1100, 760)));
        quonta::provideToQml(*qmlEngine(m_stage.stage()), &m_icons);
        m_grid = m_stage.place("import Quonta.AssetGridView\n"
                               "AssetGrid { anchors.fill: parent }");
        QVERIFY(m_grid);
        m_grid->setProperty("scope", QVariant::fromValue(m_scope.get()));
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12, 20000);
    }

    void cleanupTestCase()
    {
        m_stage.clear();
        m_scope.reset();
    }

    void theAssetsHeaderCountsTheResult()
    {
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            QQuickItem *count = named(m_grid, "gridAssetsCount");
            QVERIFY(count && count->isVisible());
            QCOMPARE(count->property("text").toString(),
                     QString::fromLatin1(language) == QLatin1String("en") ? QStringLiteral("Assets (12)") : QStringLiteral("Ressources (12)"));
            m_stage.shoot(QStringLiteral("grid-view-all-") + QString::fromLatin1(language));
        }
        m_stage.ui().localization()->apply(QStringLiteral("en"));
    }

    void aFolderViewShowsItsSubfoldersAboveItsAssets()
    {
        setFilter(AssetFilter::byFolderId(m_folderId));
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 5, 20000);
        QQuickItem *section = named(m_grid, "gridSubfolders");
        QTRY_VERIFY_WITH_TIMEOUT(section->isVisible() && section->height() > 100, 10000);
        QQuickItem *header = named(m_grid, "gridAssetsHeader");
        QVERIFY(header->y() >= section->y() + section->height());
        QVERIFY(!named(m_grid, "gridTagHeader")->isVisible());
        m_stage.shoot(QStringLiteral("grid-view-folder-en"));
    }

    void theRubberBandSelectsFromEmptySpaceWithoutMovingTheContent()
    {
        QQuickItem *flick = named(m_grid, "assetGridFlickable");
        QQuickItem *header = named(m_grid, "gridAssetsHeader");
        auto *selection = GridScope::of(*m_scope).gridSelectionProvider();
        selection->deselectAll();
        // From the empty right half of the assets header down over the first row of cards.
        const QPointF start = header->mapToScene(QPointF(header->width() * 0.55, 6));
        QTest::mousePress(m_stage.window(), Qt::LeftButton, {}, start.toPoint());
        const double contentBefore = flick->property("contentY").toDouble();
        QPointF at = start;
        for (int i = 0; i < 12; ++i) {
            at += QPointF(-18, 22);
            QTest::mouseMove(m_stage.window(), at.toPoint());
        }
        QQuickItem *marquee = named(m_grid, "assetGridMarquee");
        QTRY_VERIFY_WITH_TIMEOUT(marquee->property("active").toBool(), 3000);
        m_stage.shoot(QStringLiteral("grid-view-rubber-band-en"));
        QTRY_VERIFY2_WITH_TIMEOUT(!selection->state().selectedIds().isEmpty(), qPrintable(marquee->property("statusText").toString()), 3000);
        QCOMPARE(flick->property("contentY").toDouble(), contentBefore);
        QTest::mouseRelease(m_stage.window(), Qt::LeftButton, {}, at.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(!marquee->property("active").toBool(), 3000);
        QVERIFY(!selection->state().selectedIds().isEmpty()); // the selection stays
    }

    void aOneTagViewShowsTheTagHeader()
    {
        setFilter(AssetFilter::byTagId(m_tagId));
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 4, 20000);
        QQuickItem *tagHeader = named(m_grid, "gridTagHeader");
        QTRY_VERIFY_WITH_TIMEOUT(tagHeader->isVisible(), 10000);
        QCOMPARE(tagHeader->property("name").toString(), QStringLiteral("Sunset"));
        QCOMPARE(tagHeader->property("assetCount").toInt(), 4);
        QVERIFY(tagHeader->property("isStarred").toBool());
        QVERIFY(!named(m_grid, "gridSubfolders")->isVisible());
        m_stage.shoot(QStringLiteral("grid-view-tag-header-en"));
    }

    void theWheelScrollsAndTheGalleryFlagKeepsTheFlatLayout()
    {
        setFilter(AssetFilter::all());
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12, 20000);
        CenterControl *control = CenterPanelScope::of(*m_scope).centerControlProvider();
        control->setZoomLevel(0.9);
        QQuickItem *flick = named(m_grid, "assetGridFlickable");
        QTRY_VERIFY_WITH_TIMEOUT(flick->property("contentHeight").toDouble() > flick->height() + 200, 10000);
        const QPoint middle(550, 400);
        QWheelEvent wheel(middle, m_stage.window()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_stage.window(), &wheel);
        QTRY_COMPARE_WITH_TIMEOUT(flick->property("contentY").toDouble(), 120.0, 3000);

        control->set3dGalleryEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(control->is3dGalleryEnabled(), 3000);
        QVERIFY(named(m_grid, "assetGridLayout")->isVisible());
        QVERIFY(!named(m_grid, "scatter3DControlsCorner")->isVisible());
        control->set3dGalleryEnabled(false);
        control->setZoomLevel(0.45);
    }
};

QTEST_MAIN(AssetGridViewTest)
#include "asset_grid_view_test.moc"
