// The grid view as the window shows it, against the real engine on a temporary library: the
// assets header above the cells, a folder view with its sub-folder section, a one-tag view with
// its header, the rubber band drawn from empty space selecting the cards it crosses (the content
// stays put under the drag), the wheel scrolling, and the 3D gallery flag leaving the flat layout
// while the gallery is not there. Pictures in English and French.
#include "api/folders.h"
#include "api/settings.h"
#include "api/tags/write.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_selection.h"
#include "grid_window.h"
#include "localization/localization.h"
#include "support/temporary_libraries.h"

#include <QImage>

class AssetGridViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    OffscreenStage &m_stage = m_window.stage;
    QStringList m_ids;
    QString m_folderId;
    QString m_tagId;
    QQuickItem *m_grid = nullptr;

    void setFilter(const AssetFilter &filter) { m_window.setFilter(filter); }
    int shownCount() const { return m_window.shownCount(); }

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

        QVERIFY(m_window.open(QSize(1100, 760)));
        m_grid = m_window.grid;
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12, 20000);
    }

    void cleanupTestCase()
    {
        m_window.close();
    }

    void theAssetsHeaderCountsTheResult()
    {
        for (const char *language : {"en", "fr"}) {
            m_stage.ui().localization()->apply(QString::fromLatin1(language));
            QQuickItem *count = m_window.named("gridAssetsCount");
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
        QQuickItem *section = m_window.named("gridSubfolders");
        QTRY_VERIFY_WITH_TIMEOUT(section->isVisible() && section->height() > 100, 10000);
        QQuickItem *header = m_window.named("gridAssetsHeader");
        QVERIFY(header->y() >= section->y() + section->height());
        QVERIFY(!m_window.named("gridTagHeader")->isVisible());
        m_stage.shoot(QStringLiteral("grid-view-folder-en"));
    }

    void theRubberBandSelectsFromEmptySpaceWithoutMovingTheContent()
    {
        QQuickItem *flick = m_window.named("assetGridFlickable");
        QQuickItem *header = m_window.named("gridAssetsHeader");
        auto *selection = GridScope::of(*m_window.scope).gridSelectionProvider();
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
        QQuickItem *marquee = m_window.named("assetGridMarquee");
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
        QQuickItem *tagHeader = m_window.named("gridTagHeader");
        QTRY_VERIFY_WITH_TIMEOUT(tagHeader->isVisible(), 10000);
        QCOMPARE(tagHeader->property("name").toString(), QStringLiteral("Sunset"));
        QCOMPARE(tagHeader->property("assetCount").toInt(), 4);
        QVERIFY(tagHeader->property("isStarred").toBool());
        QVERIFY(!m_window.named("gridSubfolders")->isVisible());
        m_stage.shoot(QStringLiteral("grid-view-tag-header-en"));
    }

    // A locked folder shows its locked state, and a view without assets (an empty folder, no
    // favourites) its empty state, over the whole view and without the assets' content.
    void theLockedAndEmptyStatesFillTheView()
    {
        const Folder vault = quonta::waitFor(api::createFolder({.name = QStringLiteral("Vault"), .parentId = std::nullopt}));
        quonta::waitFor(api::setMasterPassword(QStringLiteral("correct horse")));
        quonta::waitFor(api::setFolderPassword({.folderId = vault.id, .securityLevel = QStringLiteral("ui_only")}));
        quonta::waitFor(api::lockFolderSession(vault.id));
        const Folder empty = quonta::waitFor(api::createFolder({.name = QStringLiteral("Empty"), .parentId = std::nullopt}));
        // The window's folder tree is told by the engine's events; this harness reads it again.
        FoldersScope::of(*m_window.scope).foldersWithCountsProvider()->invalidate();
        struct Row {
            const char *name;
            AssetFilter filter;
            const char *state; // the body made and shown
        };
        const Row rows[] = {
            {"locked", AssetFilter::byFolderId(vault.id), "gridLockedState"},
            {"empty-folder", AssetFilter::byFolderId(empty.id), "gridEmptyState"},
            {"empty-favourites", AssetFilter(AssetFilter_Favorites{}), "gridEmptyState"},
        };
        for (const Row &row : rows) {
            setFilter(row.filter);
            QQuickItem *state = m_window.named(row.state); // the body's loader
            QTRY_VERIFY2_WITH_TIMEOUT(state->property("item").value<QObject *>() != nullptr, row.name, 20000);
            QCOMPARE(state->height(), m_grid->height());
            QVERIFY2(!m_window.named("assetGridFlickable")->isVisible(), row.name);
            for (const char *language : {"en", "fr"}) {
                m_stage.ui().localization()->apply(QString::fromLatin1(language));
                m_stage.shoot(QStringLiteral("grid-view-%1-%2").arg(QString::fromLatin1(row.name), QString::fromLatin1(language)));
            }
            m_stage.ui().localization()->apply(QStringLiteral("en"));
        }
    }

    void theWheelScrollsAndTheGalleryFlagKeepsTheFlatLayout()
    {
        setFilter(AssetFilter::all());
        QTRY_VERIFY_WITH_TIMEOUT(shownCount() == 12, 20000);
        CenterControl *control = CenterPanelScope::of(*m_window.scope).centerControlProvider();
        control->setZoomLevel(0.9);
        QQuickItem *flick = m_window.named("assetGridFlickable");
        QTRY_VERIFY_WITH_TIMEOUT(flick->property("contentHeight").toDouble() > flick->height() + 200, 10000);
        const QPoint middle(550, 400);
        QWheelEvent wheel(middle, m_stage.window()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_stage.window(), &wheel);
        QTRY_COMPARE_WITH_TIMEOUT(flick->property("contentY").toDouble(), 120.0, 3000);

        control->set3dGalleryEnabled(true);
        QTRY_VERIFY_WITH_TIMEOUT(control->is3dGalleryEnabled(), 3000);
        QVERIFY(m_window.named("assetGridLayout")->isVisible());
        QVERIFY(!m_window.named("scatter3DControlsCorner")->isVisible());
        control->set3dGalleryEnabled(false);
        control->setZoomLevel(0.45);
    }
};

QTEST_MAIN(AssetGridViewTest)
#include "asset_grid_view_test.moc"
