// The media context rail over a real engine and its loopback API, in an offscreen window: the
// Related and Linked tabs of an open asset, a tile opening its asset, the grid flag and
// unlinking through the engine; and, over canned replies, the tab the rail starts on and falls
// back to, and a refused change. Screens are photographed under QUONTA_SHOT_DIR.
#include "../widgets/offscreen_stage.h"
#include "context_rail/media_context_rail.h"
#include "support/loopback_stub.h"
#include "support/temporary_libraries.h"
#include "support/window_feed.h"

#include "api/api_server.h"
#include "api/assets/grid_page.h"
#include "api/folders.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/view_settings.h"
#include "core/utils/preferences_store.h"
#include "features/asset_details/relationship_summary.h"
#include "features/asset_display/asset_display_scope.h"
#include "features/asset_relationships/relationship_picker_state.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "api/assets/read.h"
#include "media_tools_rail.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <sqlite3.h>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextRailPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_MediaToolsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SemanticMediaPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetExplorerPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGraphPlugin)

using quonta_test::Scripted;
using quonta_test::StubServer;
using quonta_test::TemporaryLibraries;

namespace {

QImage picture(QColor a, QColor b, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, (x / 40 + y / 40) % 2 ? a : b);
    return image;
}

QStringList tileIds(const QList<ContextRailItem> &tiles)
{
    QStringList ids;
    for (const ContextRailItem &t : tiles)
        ids << t.assetId;
    return ids;
}

QStringList sectionTitles(const QList<ContextRailSection> &sections)
{
    QStringList titles;
    for (const ContextRailSection &s : sections)
        titles << (s.titleMessage.isEmpty() ? QStringLiteral("preset:") + s.preset : s.titleMessage);
    return titles;
}

// A link of the canned replies: `id` from `source` to `target` with `role`.
QByteArray linkEntry(const QString &id, const QString &source, const QString &target, const QString &role)
{
    return QStringLiteral(R"({"relationship": {"id": "%1", "source_asset_id": "%2", "target_asset_id": "%3",
                              "relationship_type": "child", "role": "%4", "show_target_in_grid": true},
                              "asset": {"id": "%3", "filename": "%3.png", "mime_type": "image/png"}})")
        .arg(id, source, target, role)
        .toUtf8();
}

// How many items called `name` below `root` are visible.
int visibleNamed(const QQuickItem *root, const QString &name)
{
    int n = 0;
    for (QQuickItem *child : root->childItems())
        n += (child->objectName() == name && child->isVisible() ? 1 : 0) + visibleNamed(child, name);
    return n;
}

// A port nothing listens on.
quint16 deadPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

Q_DECLARE_METATYPE(quonta_test::Scripted)

class MediaContextRailTest : public QObject {
    Q_OBJECT
    TemporaryLibraries m_libraries;
    OffscreenStage m_stage;
    std::unique_ptr<DecodedImageCache> m_images;
    QTemporaryDir m_home;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<quonta_test::WindowFeed> m_feed;
    std::unique_ptr<DialogHost> m_dialogs;
    QString m_libraryPath;
    // open, twin (same folder and look), parent, clip, stranger
    QStringList m_ids;
    QString m_clipLink;
    QQuickItem *m_rail = nullptr;
    // The rows of each menu shown, and what the next menus answer.
    QList<QVariantList> m_menus;
    QStringList m_picks;
    // The kind of each link picker shown, and whether the next ones confirm.
    QStringList m_pickers;
    bool m_pickerConfirms = false;
    // Menus show for a picture instead of being answered.
    bool m_showMenus = false;
    // Every dialog asked for, by its QML type.
    QStringList m_asked;
    // A window scope of its own whose loopback API is the stub.
    StubServer m_stub;
    std::unique_ptr<AppScope> m_canned;

    // A rail of the canned scope on `assetId`, owned by the caller.
    std::unique_ptr<MediaContextRailState> cannedRail(const QString &assetId)
    {
        auto rail = std::make_unique<MediaContextRailState>();
        rail->setToasts(m_stage.ui().snackBar());
        rail->setDialogs(m_dialogs.get());
        rail->setScope(m_canned.get());
        rail->setAssetId(assetId);
        return rail;
    }
    void answer(const QString &assetId, const QByteArray &incoming, const QByteArray &outgoing, const QByteArray &related)
    {
        const QByteArray prefix = "GET /api/assets/" + assetId.toUtf8();
        m_stub.answers[prefix + "/relationships/incoming"] = {200, incoming};
        m_stub.answers[prefix + "/relationships/outgoing"] = {200, outgoing};
        m_stub.answers[prefix + "/related"] = {200, related};
    }

    MediaContextRailState *state() const { return m_rail->property("state").value<MediaContextRailState *>(); }
    void french(bool on) { m_stage.ui().localization()->apply(on ? QStringLiteral("fr") : QStringLiteral("en")); }

    QString seed(const char *sql, const QStringList &values)
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open((m_libraryPath + QStringLiteral("/quonta_library.db")).toUtf8().constData(), &db) != SQLITE_OK)
            return QStringLiteral("cannot open");
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *stmt = nullptr;
        QString error;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            for (int i = 0; i < values.size(); ++i)
                sqlite3_bind_text(stmt, i + 1, values[i].toUtf8().constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                error = QString::fromUtf8(sqlite3_errmsg(db));
        } else {
            error = QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return error;
    }
    // A stored link, as the relationship subsystem writes it (nothing in the engine's call
    // surface makes one yet).
    QString addLink(const QString &id, const QString &source, const QString &target, const QString &role)
    {
        return seed("INSERT INTO asset_relationships (id, source_seq, target_seq, relationship_type, role, sort_order, created_at) "
                    "VALUES (?1, (SELECT seq FROM assets WHERE id = ?2), (SELECT seq FROM assets WHERE id = ?3), 'child', "
                    "nullif(?4, ''), 0, '2026-01-01T00:00:00.000Z')",
                    {id, source, target, role});
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Rail"));
        m_ids = m_libraries.importPictures({{QStringLiteral("harbour.png"), picture(QColor("#1d5c8a"), QColor("#e0a040"), 640, 400)},
                                            {QStringLiteral("harbour at dusk.png"), picture(QColor("#1d5c8a"), QColor("#e0a040"), 400, 600)},
                                            {QStringLiteral("sketch.png"), picture(QColor("#3a7a3a"), QColor("#d0d0a0"), 300, 300)},
                                            {QStringLiteral("clip.png"), picture(QColor("#803060"), QColor("#202020"), 500, 280)},
                                            {QStringLiteral("stranger.png"), picture(QColor("#f0f0f0"), QColor("#101010"), 300, 300)}});
        QCOMPARE(m_ids.size(), 5);
        const Folder trip = quonta::waitFor(api::createFolder({.name = QStringLiteral("Trip"), .parentId = std::nullopt}));
        quonta::waitFor(api::addAssetsToFolder({.assetIds = {m_ids[0], m_ids[1]}, .folderId = trip.id}));
        m_preferences = std::make_shared<PreferencesStore>(m_home.filePath(QStringLiteral("preferences.json")));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences});
        RuntimeScope::of(*m_scope).bridgeInitializationProvider()->markInitialized();
        m_feed = std::make_unique<quonta_test::WindowFeed>(*m_scope);
        m_libraryPath = quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
        m_clipLink = QStringLiteral("link-clip");
        QCOMPARE(addLink(QStringLiteral("link-parent"), m_ids[2], m_ids[0], QString()), QString());
        QCOMPARE(addLink(m_clipLink, m_ids[0], m_ids[3], QStringLiteral("clip")), QString());
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));

        QVERIFY(m_stage.open(QSize(340, 760)));
        // The rows' pictures, as the window's own provider decodes them.
        m_images = std::make_unique<DecodedImageCache>(DecodedImageCache::Dependencies{.limits = {64LL * 1024 * 1024, 200}});
        ThumbnailImageProvider::installInto(*qmlEngine(m_stage.stage()), *m_images);
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = [this] { return m_stage.stage(); },
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                m_asked << type;
                if (type == QLatin1String("RelationshipPicker")) {
                    auto *picker = properties.value(QStringLiteral("state")).value<RelationshipPickerState *>();
                    m_pickers << (picker ? picker->kind() : QString());
                    return QVariant(m_pickerConfirms);
                }
                if (type != QLatin1String("QuontaContextMenu"))
                    return QVariant();
                m_menus << properties.value(QStringLiteral("items")).toList();
                if (m_showMenus)
                    return std::nullopt;
                return m_picks.isEmpty() ? QVariant() : QVariant(m_picks.takeFirst());
            },
            .preferences = m_preferences});
        m_rail = m_stage.place("import Quonta.ContextRail\nMediaContextRail { width: 340; height: 760 }");
        QVERIFY(m_rail);
        m_rail->setProperty("scope", QVariant::fromValue(m_scope.get()));
        m_rail->setProperty("dialogs", QVariant::fromValue(m_dialogs.get()));

        m_canned = std::make_unique<AppScope>(AppScope::Stores{.preferences = m_preferences});
        RuntimeScope::of(*m_canned).bridgeInitializationProvider()->markInitialized();
    }
    void cleanupTestCase()
    {
        m_stage.clear();
        m_rail = nullptr;
        m_canned.reset();
        m_feed.reset();
        m_scope.reset();
    }

    // The first asset of the process opens on Related, with the engine's suggestions and their
    // reasons; Linked lists the parent under Source and the clip under Clips; a tap opens the
    // tile's asset; the picked tab is remembered.
    void showsTheOpenAssetsLinksAndSuggestions()
    {
        QCOMPARE(MediaContextRailState::rememberedTab(), QStringLiteral("related"));
        m_rail->setProperty("assetId", m_ids[0]);
        MediaContextRailState *rail = state();
        QTRY_VERIFY_WITH_TIMEOUT(!rail->linkedLoading() && !rail->relatedLoading(), 5000);
        QCOMPARE(rail->tab(), QStringLiteral("related"));
        QCOMPARE(rail->linkedCount(), 2);
        const QList<ContextRailItem> related = rail->relatedTiles();
        QVERIFY2(!related.isEmpty(), "no suggestion passed the default minimum match");
        const ContextRailItem twin = related.first();
        QCOMPARE(twin.assetId, m_ids[1]);
        QVERIFY(twin.matchChip.endsWith('%'));
        QVERIFY(twin.reasons.size() >= 2);
        QVERIFY(!tileIds(related).contains(m_ids[0]));
        QVERIFY(rail->relatedFilters().size() >= 2);
        m_stage.shoot(QStringLiteral("context-rail-related-en"));
        french(true);
        m_stage.shoot(QStringLiteral("context-rail-related-fr"));
        french(false);

        // One chip narrows the tiles to its category and back.
        rail->selectCategory(QStringLiteral("related"), QStringLiteral("sharedFolders"));
        QCOMPARE(tileIds(rail->relatedTiles()), QStringList({m_ids[1]}));
        QVERIFY(!rail->relatedAllSelected());
        rail->selectCategory(QStringLiteral("related"), QString());
        QVERIFY(rail->relatedAllSelected());

        // The graph and explorer buttons stand beside the tabs only while Linked shows.
        QVERIFY(!childNamed(m_rail, QLatin1String("assetGraphEntryButton"))->isVisible());
        QVERIFY(!childNamed(m_rail, QLatin1String("assetExplorerEntryButton"))->isVisible());
        rail->selectTab(QStringLiteral("linked"));
        QVERIFY(childNamed(m_rail, QLatin1String("assetGraphEntryButton"))->isVisible());
        QVERIFY(childNamed(m_rail, QLatin1String("assetExplorerEntryButton"))->isVisible());
        QCOMPARE(MediaContextRailState::rememberedTab(), QStringLiteral("linked"));
        const QList<ContextRailSection> sections = rail->linkedSections();
        QCOMPARE(sectionTitles(sections), QStringList({"contextRailSectionSource", "preset:clip"}));
        QCOMPARE(tileIds(sections[0].tiles), QStringList({m_ids[2]}));
        const ContextRailItem clip = sections[1].tiles.first();
        QCOMPARE(clip.labelText, QStringLiteral("Clip"));
        QVERIFY(clip.hasMenu);
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(m_rail, QLatin1String("contextRailSectionTitle")), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(childNamed(m_rail, QLatin1String("contextRailSectionTitle"))->property("text").toString(), QStringLiteral("Source"), 3000);
        m_stage.shoot(QStringLiteral("context-rail-linked-en"));
        french(true);
        QTRY_COMPARE_WITH_TIMEOUT(childNamed(m_rail, QLatin1String("contextRailTab_related"))->findChild<QQuickItem *>()->property("text").toString(),
                                  QStringLiteral("Associés"), 2000);
        m_stage.shoot(QStringLiteral("context-rail-linked-fr"));
        french(false);

        // The list layout: rows of 112 with the link's label and type (once the settings are read).
        quonta::waitFor(SettingsScope::of(*m_scope).previewSettingsProvider()->future());
        quonta::waitFor(SettingsScope::of(*m_scope).previewSettingsProvider()->setMediaContextRailDisplayMode(MediaContextRailDisplayMode::list));
        QTRY_COMPARE_WITH_TIMEOUT(rail->displayMode(), QStringLiteral("list"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(childNamed(m_rail, QLatin1String("contextRailTile"))->height(), 112.0, 2000);
        m_stage.shoot(QStringLiteral("context-rail-list-en"));
        quonta::waitFor(SettingsScope::of(*m_scope).previewSettingsProvider()->setMediaContextRailDisplayMode(MediaContextRailDisplayMode::masonry));
        // The Related tab follows its two limits as they are set.
        PreviewSettings *preview = SettingsScope::of(*m_scope).previewSettingsProvider();
        const qsizetype shown = rail->relatedTiles().size();
        quonta::waitFor(preview->setMediaContextRailMaxRelatedAssets(1));
        QTRY_COMPARE_WITH_TIMEOUT(rail->relatedTiles().size(), qsizetype(1), 3000);
        quonta::waitFor(preview->setMediaContextRailMaxRelatedAssets(10));
        quonta::waitFor(preview->setMediaContextRailMinMatchPercent(100));
        const auto onlyFullMatches = [rail] {
            const QList<ContextRailItem> tiles = rail->relatedTiles();
            return std::all_of(tiles.cbegin(), tiles.cend(), [](const ContextRailItem &t) { return t.matchChip == QStringLiteral("100%"); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(onlyFullMatches(), 3000);
        quonta::waitFor(preview->setMediaContextRailMinMatchPercent(50));
        QTRY_COMPARE_WITH_TIMEOUT(rail->relatedTiles().size(), shown, 3000);

        rail->openAsset(m_ids[3]);
        FilterHistory *history = NavigationScope::of(*m_scope).filterHistoryProvider();
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<DetailViewState>(history->currentState()), 3000);
        QCOMPARE(std::get<DetailViewState>(history->currentState()).assetId, m_ids[3]);
    }

    // Suggestions of every shape, as a masonry lays them out in a rail: no two tiles overlap, and
    // a tile's reason chips stay above its title (a wide, short tile shows fewer, whole rows).
    void relatedTilesLieApartWithTheirTitlesClear()
    {
        QList<ContextRailItem> tiles;
        const double aspects[] = {3.4, 0.66, 1.78, 1.0, 2.5, 1.5};
        for (int i = 0; i < 6; ++i) {
            ContextRailItem tile;
            for (const char *label : {"contextRailCategoryFolders", "contextRailCategoryColors", "contextRailCategoryType"})
                tile.reasons << ContextRailReason{.labelMessage = QString::fromLatin1(label), .color = QStringLiteral("#F4D03F")};
            tile.assetId = QStringLiteral("a%1").arg(i);
            tile.title = QStringLiteral("suggestion %1.png").arg(i);
            tile.suggestion = true;
            tile.matchChip = QStringLiteral("87%");
            tile.moreReasons = 2;
            tile.aspect = aspects[i];
            tiles << tile;
        }
        QQuickItem *backing = m_stage.place("import Quonta.ContextRail\nRectangle { width: 340; height: 760; color: Theme.colorScheme.surface\n"
                                            "ContextTileLayout { objectName: 'tiles'; x: 20; y: 20; width: 300 } }");
        QVERIFY(backing);
        QQuickItem *layout = childNamed(backing, QStringLiteral("tiles"));
        QVERIFY(layout);
        layout->setProperty("tiles", QVariant::fromValue(tiles));
        // A Repeater's tiles are the layout's child items, not its child objects.
        const auto tilesOf = [layout] {
            QList<QQuickItem *> found;
            for (QQuickItem *child : layout->childItems())
                if (child->objectName() == QLatin1String("contextRailTile"))
                    found << child;
            return found;
        };
        QList<QQuickItem *> shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = tilesOf()).size() == 6, 3000);
        for (int i = 0; i < shown.size(); ++i) {
            const QRectF a(shown[i]->position(), shown[i]->size());
            for (int j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!a.intersects(QRectF(shown[j]->position(), shown[j]->size())), qPrintable(QStringLiteral("tiles %1 and %2").arg(i).arg(j)));
            QQuickItem *chips = childNamed(shown[i], QStringLiteral("contextRailReasonChips"));
            QQuickItem *plate = childNamed(shown[i], QStringLiteral("contextRailTitlePlate"));
            QVERIFY(chips && plate);
            const double drawn = chips->clip() ? std::min(chips->height(), chips->childrenRect().height()) : chips->childrenRect().height();
            QVERIFY2(chips->y() + drawn <= plate->y(), qPrintable(QStringLiteral("tile %1 (%2 high): chips to %3, title from %4")
                                                                   .arg(i).arg(shown[i]->height()).arg(chips->y() + drawn).arg(plate->y())));
        }
        // A tall tile still shows every reason.
        QQuickItem *tall = shown[1];
        QQuickItem *chips = childNamed(tall, QStringLiteral("contextRailReasonChips"));
        QCOMPARE(std::min(chips->height(), chips->childrenRect().height()), chips->childrenRect().height());
        m_stage.shoot(QStringLiteral("context-rail-tiles-en"));
        french(true);
        m_stage.shoot(QStringLiteral("context-rail-tiles-fr"));
        french(false);
        delete backing;
    }

    // The grid flag and unlinking go through the engine; what shows either end reads again,
    // and the main grid follows the flag through the write's change set.
    void changesLinksThroughTheEngine()
    {
        m_rail->setProperty("assetId", m_ids[0]);
        MediaContextRailState *rail = state();
        QTRY_VERIFY_WITH_TIMEOUT(!rail->linkedLoading() && rail->linkedCount() == 2, 5000);
        QSignalSpy toasted(m_stage.ui().snackBar(), &QuontaSnackBar::shown);
        const quint64 before = RelationshipRefresh::of(*m_scope).globalCounter();
        AssetGridNotifier *grid = GridScope::of(*m_scope).assetGridProvider();
        const auto gridTotal = [] {
            return quonta::waitFor(api::getAssetGridPage({.filter = AssetFilter::all(), .limit = 50, .offset = 0})).totalCount;
        };
        // Both seeded child links keep their targets (the open asset, the clip) out of the grid.
        const qint64 hidden = qint64(m_ids.size() - 2);
        QCOMPARE(gridTotal(), hidden);
        QVERIFY(m_feed->settle());
        const int pageRequests = grid->pageRequestCount();
        // An incoming link offers unlinking only; dismissed, nothing happens.
        rail->showItemMenu(QStringLiteral("link-parent"), QPointF(20, 200));
        QTRY_COMPARE_WITH_TIMEOUT(m_menus.size(), 1, 2000);
        QCOMPARE(m_menus.last().size(), 1);
        QCOMPARE(m_menus.last().first().toMap().value("id").toString(), QStringLiteral("relationship_unlink"));
        QCOMPARE(m_menus.last().first().toMap().value("sectionTitle").toString(), QStringLiteral("Relationship"));
        // The outgoing child link's menu: its grid flag, then Unlink.
        m_picks << QStringLiteral("relationship_toggle_grid_visibility");
        rail->showItemMenu(m_clipLink, QPointF(20, 400));
        QTRY_COMPARE_WITH_TIMEOUT(toasted.size(), 1, 3000);
        const QVariantList rows = m_menus.last();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toMap().value("label").toString(), QStringLiteral("Show in main grid"));
        QCOMPARE(rows[1].toMap().value("id").toString(), QStringLiteral("relationship_unlink"));
        QVERIFY(rows[1].toMap().value("isDestructive").toBool());
        QCOMPARE(toasted.first().first().toString(), QStringLiteral("Asset shown in main grid"));
        QCOMPARE(RelationshipRefresh::of(*m_scope).globalCounter(), before + 1);
        QCOMPARE(RelationshipRefresh::of(*m_scope).assetCounter(m_ids[3]), 1u);
        QCOMPARE(gridTotal(), hidden + 1);
        // The write's change set asks the grid for its page again (the engine's own background
        // writes, previews and colours, may ask too).
        QVERIFY(m_feed->settle());
        QVERIFY(grid->pageRequestCount() > pageRequests);
        // The reread list says the target shows now: the next toggle hides it.
        auto clipInGrid = [&] {
            const QList<ContextRailSection> sections = rail->linkedSections();
            return !sections.isEmpty() && sections.last().tiles.first().inGrid;
        };
        QTRY_VERIFY_WITH_TIMEOUT(clipInGrid(), 3000);
        quonta::waitFor(rail->toggleGridVisibility(m_clipLink));
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Asset hidden from main grid"));
        QTRY_VERIFY_WITH_TIMEOUT(!clipInGrid(), 3000);
        QCOMPARE(gridTotal(), hidden);

        quonta::waitFor(rail->unlink(m_clipLink));
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Assets unlinked"));
        QCOMPARE(gridTotal(), hidden + 1); // the hiding link went with it
        QTRY_COMPARE_WITH_TIMEOUT(rail->linkedCount(), 1, 3000);
        QCOMPARE(sectionTitles(rail->linkedSections()), QStringList({"contextRailSectionSource"}));
    }

    // Rails that go with their view (the detail view closes, or steps on) while their requests
    // to the engine are still being opened: nothing of a gone rail is read when the answers come,
    // and the rail that stays loads as before.
    void goesWhileItsRequestsAreOpened()
    {
        for (int i = 0; i < 8; ++i) {
            auto *gone = new MediaContextRailState;
            gone->setScope(m_scope.get());
            gone->setAssetId(m_ids[i % m_ids.size()]);
            delete gone;
        }
        QTest::qWait(500);
        m_rail->setProperty("assetId", m_ids[2]);
        MediaContextRailState *rail = state();
        QTRY_VERIFY_WITH_TIMEOUT(!rail->linkedLoading() && !rail->relatedLoading(), 5000);
        QCOMPARE(rail->linkedCount(), 1);
    }

    // Over the stub, before anything else asks it: nothing is sent until the engine reports its
    // API's address (the tabs show loading meanwhile), then one load. A rail with no suggestions
    // but links moves to Linked; one with no links moves to Related for that asset only.
    void waitsForTheAddressThenFallsBack()
    {
        answer(QStringLiteral("a"), "[]", "[" + linkEntry("r1", "a", "x", "clip") + "]", "[]");
        answer(QStringLiteral("b"), "[]", "[]", R"([{"asset": {"id": "y"}, "match_percent": 90}])");
        MediaContextRailState::setRememberedTab(QStringLiteral("related"));
        auto rail = cannedRail(QStringLiteral("a"));
        QCoreApplication::processEvents();
        QVERIFY(rail->linkedLoading() && rail->relatedLoading());
        QVERIFY(m_stub.heads.isEmpty());
        RuntimeScope::of(*m_canned).localServerStateProvider()->setPort(m_stub.serverPort());
        QTRY_COMPARE_WITH_TIMEOUT(rail->tab(), QStringLiteral("linked"), 5000);
        QStringList asked = m_stub.asked();
        asked.sort();
        QCOMPARE(asked, QStringList({"GET /api/assets/a/related?limit=50", "GET /api/assets/a/relationships/incoming",
                                     "GET /api/assets/a/relationships/outgoing"}));
        QCOMPARE(rail->linkedCount(), 1);
        QCOMPARE(MediaContextRailState::rememberedTab(), QStringLiteral("related"));

        rail->selectTab(QStringLiteral("linked"));
        rail->setAssetId(QStringLiteral("b"));
        QTRY_COMPARE_WITH_TIMEOUT(rail->tab(), QStringLiteral("related"), 3000);
        QCOMPARE(MediaContextRailState::rememberedTab(), QStringLiteral("linked"));
        QCOMPARE(rail->linkedCount(), 0);
        MediaContextRailState::setRememberedTab(QStringLiteral("related"));
    }

    // A read that fails shows its failure, not an empty tab; a direction that was read keeps its
    // entries; Retry reads again. A refused change says so and reads nothing again.
    void failedLoadsSayWhatFailed_data()
    {
        QTest::addColumn<QString>("assetId");
        QTest::addColumn<Scripted>("incoming");
        QTest::addColumn<Scripted>("outgoing");
        QTest::addColumn<Scripted>("related");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("linkedKept");
        QTest::addColumn<bool>("linkedFails");
        QTest::addColumn<bool>("relatedFails");
        const Scripted none{200, "[]"};
        const Scripted parent{200, "[" + linkEntry("p1", "parent", "f3", "") + "]"};
        QTest::newRow("refused") << "f1" << none << none << none << true << 0 << true << true;
        QTest::newRow("500") << "f2" << Scripted{500, "{}"} << Scripted{500, "boom"} << Scripted{500, "{}"} << false << 0 << true << true;
        QTest::newRow("bad UTF-8 outgoing") << "f3" << parent << Scripted{200, "[\"\xff\"]"} << none << false << 1 << true << false;
        QTest::newRow("silence") << "f4" << none << none << Scripted{200, {}, {}, true} << false << 0 << false << true;
    }
    void failedLoadsSayWhatFailed()
    {
        QFETCH(QString, assetId);
        QFETCH(Scripted, incoming);
        QFETCH(Scripted, outgoing);
        QFETCH(Scripted, related);
        QFETCH(bool, refused);
        QFETCH(int, linkedKept);
        QFETCH(bool, linkedFails);
        QFETCH(bool, relatedFails);
        const QByteArray prefix = "GET /api/assets/" + assetId.toUtf8();
        m_stub.answers[prefix + "/relationships/incoming"] = incoming;
        m_stub.answers[prefix + "/relationships/outgoing"] = outgoing;
        m_stub.answers[prefix + "/related"] = related;
        LocalServerState *server = RuntimeScope::of(*m_canned).localServerStateProvider();
        server->setPort(refused ? deadPort() : m_stub.serverPort());
        auto rail = cannedRail(assetId);
        // The silent reply ends at the transfer's own time-out.
        QTRY_VERIFY_WITH_TIMEOUT(!rail->linkedLoading() && !rail->relatedLoading(), 30000);
        QCOMPARE(!rail->linkedError().isEmpty(), linkedFails);
        QCOMPARE(!rail->relatedError().isEmpty(), relatedFails);
        QCOMPARE(rail->linkedCount(), linkedKept);
        QVERIFY(!rail->linkedEmpty() || !linkedFails);
        QVERIFY(!rail->relatedEmpty() || !relatedFails);
        if (linkedFails)
            QCOMPARE(rail->linkedError(), Localization::textsFor(nullptr).select(QStringLiteral("userError"), QStringLiteral("other")));

        // The engine answers again: Retry reads both tabs.
        answer(assetId, "[]", "[" + linkEntry("k1", assetId, "kept", "version") + "]", "[]");
        server->setPort(m_stub.serverPort());
        rail->retry();
        QTRY_VERIFY_WITH_TIMEOUT(!rail->linkedLoading() && !rail->relatedLoading(), 5000);
        QVERIFY(rail->linkedError().isEmpty() && rail->relatedError().isEmpty());
        QCOMPARE(rail->linkedCount(), 1);
        MediaContextRailState::setRememberedTab(QStringLiteral("related"));
    }

    // The capture the web-link viewer shows is marked among the tiles; unlinking it returns the
    // viewer to the live page, unlinking another capture leaves the choice alone; a refused
    // unlink says so and changes nothing.
    void followsTheSelectedCapture_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("unlinked");
        QTest::addColumn<QString>("chosenAfter");
        QTest::newRow("chosen, unlink it") << "c1" << "l1" << "";
        QTest::newRow("chosen, unlink another") << "c1" << "l2" << "c1";
        QTest::newRow("another chosen") << "c2" << "l1" << "c2";
        QTest::newRow("none") << "" << "l2" << "";
    }
    void followsTheSelectedCapture()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, unlinked);
        QFETCH(QString, chosenAfter);
        answer(QStringLiteral("w"), "[]", "[" + linkEntry("l1", "w", "c1", "url_area_capture") + "," + linkEntry("l2", "w", "c2", "url_pdf_archive") + "]",
               "[]");
        m_stub.answers["DELETE /api/assets/w/relationships/l1"] = {200, R"({"success": true})"};
        m_stub.answers["DELETE /api/assets/w/relationships/l2"] = {200, R"({"success": true})"};
        RuntimeScope::of(*m_canned).localServerStateProvider()->setPort(m_stub.serverPort());
        UrlArchiveSelection *captures = AssetDisplayScope::of(*m_canned).urlArchiveSelectionProvider();
        captures->choose(QStringLiteral("w"), chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
        const qsizetype readsBefore = m_stub.asked().filter(QStringLiteral("GET /api/assets/w/relationships/outgoing")).size();
        auto rail = cannedRail(QStringLiteral("w"));
        QTRY_COMPARE_WITH_TIMEOUT(rail->linkedCount(), 2, 5000);
        QCOMPARE(rail->selectedCaptureId(), chosen);
        QStringList selected;
        for (const ContextRailSection &section : rail->linkedSections())
            for (const ContextRailItem &tile : section.tiles)
                if (tile.selected)
                    selected << tile.assetId;
        QCOMPARE(selected, chosen.isEmpty() ? QStringList() : QStringList{chosen});

        QSignalSpy toasted(m_stage.ui().snackBar(), &QuontaSnackBar::shown);
        quonta::waitFor(rail->unlink(unlinked));
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Assets unlinked"));
        QCOMPARE(captures->chosen(QStringLiteral("w")).value_or(QString()), chosenAfter);

        // Refused (no confirmation): the message, the choice kept, nothing read again.
        const auto reads = [this] { return m_stub.asked().filter(QStringLiteral("GET /api/assets/w/relationships/outgoing")).size(); };
        QTRY_COMPARE_WITH_TIMEOUT(reads(), readsBefore + 2, 3000); // the first load, and the one after the unlink
        captures->choose(QStringLiteral("w"), QStringLiteral("c1"));
        m_stub.answers["DELETE /api/assets/w/relationships/l1"] = {200, "{}"};
        quonta::waitFor(rail->unlink(QStringLiteral("l1")));
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Could not unlink this asset."));
        QCOMPARE(captures->chosen(QStringLiteral("w")), std::optional<QString>(QStringLiteral("c1")));
        QCOMPARE(m_stub.asked().last(), QStringLiteral("DELETE /api/assets/w/relationships/l1"));
        QCOMPARE(reads(), readsBefore + 2);
        captures->choose(QStringLiteral("w"), std::nullopt);
    }

    // The link menu offers the ways of linking the open asset's kind; a row, and each section's
    // add button, opens the link picker of its preset; a confirmed picker reads the tab again; an
    // asset that cannot be read says so.
    void linkEntriesOpenThePickerOfTheirKind_data()
    {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QString>("kindRow");
        QTest::addColumn<QString>("kindLabel");
        QTest::addColumn<bool>("offersCrops");
        QTest::newRow("web link") << "text/html" << "link_add_archive" << "Add saved copies…" << false;
        QTest::newRow("picture") << "image/png" << "link_add_region" << "Link existing crops…" << true;
    }
    void linkEntriesOpenThePickerOfTheirKind()
    {
        QFETCH(QString, mimeType);
        QFETCH(QString, kindRow);
        QFETCH(QString, kindLabel);
        QFETCH(bool, offersCrops);
        answer(QStringLiteral("anchor"), "[]", "[]", "[]");
        RuntimeScope::of(*m_canned).localServerStateProvider()->setPort(m_stub.serverPort());
        Asset anchor;
        anchor.id = QStringLiteral("anchor");
        anchor.filename = QStringLiteral("anchor");
        anchor.mimeType = mimeType;
        SelectionScope::of(*m_canned).selectedAssetProvider()->selectAsset(anchor);
        auto rail = cannedRail(QStringLiteral("anchor"));
        QTRY_VERIFY_WITH_TIMEOUT(!rail->linkedLoading(), 3000);
        m_menus.clear();
        m_pickers.clear();
        m_picks.clear();
        m_pickerConfirms = false;
        QVERIFY(!quonta::waitFor(rail->linkFromMenu(QPointF(10, 60))));
        QCOMPARE(m_menus.size(), 1);
        QStringList ids;
        QHash<QString, QString> labels;
        for (const QVariant &row : m_menus.first()) {
            ids << row.toMap().value("id").toString();
            labels.insert(ids.last(), row.toMap().value("label").toString());
        }
        QVERIFY2(ids.contains(kindRow), qPrintable(ids.join(',')));
        QCOMPARE(labels.value(kindRow), kindLabel);
        QCOMPARE(labels.value(QStringLiteral("link_add_reference")), QStringLiteral("Add references…"));
        QCOMPARE(ids.contains(QStringLiteral("link_add_region")), offersCrops);
        QVERIFY(ids.contains(QStringLiteral("link_add_reference")));
        QVERIFY(m_pickers.isEmpty());

        // A row picked: its picker; confirmed, the counters move and the tab reads again.
        m_picks << QStringLiteral("link_add_version");
        m_pickerConfirms = true;
        const quint64 before = RelationshipRefresh::of(*m_canned).globalCounter();
        const qsizetype asked = m_stub.heads.size();
        QVERIFY(quonta::waitFor(rail->linkFromMenu(QPointF(10, 60))));
        QCOMPARE(m_pickers, QStringList({"version"}));
        QVERIFY(RelationshipRefresh::of(*m_canned).globalCounter() > before);
        QVERIFY(RelationshipRefresh::of(*m_canned).assetCounter(QStringLiteral("anchor")) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_stub.heads.size() >= asked + 3 && !rail->linkedLoading(), 3000);

        // The sections' add buttons.
        m_pickerConfirms = false;
        for (const QString preset : {QStringLiteral("clip"), QStringLiteral("reference"), QStringLiteral("archive")})
            QVERIFY(!quonta::waitFor(rail->openLinkPicker(*RelationshipLinkIntent::fromAction(QStringLiteral("link_add_") + preset))));
        QCOMPARE(m_pickers, QStringList({"version", "clip", "reference", "archive"}));

        // An open asset the engine does not know and that is not selected: the message.
        QSignalSpy toasted(m_stage.ui().snackBar(), &QuontaSnackBar::shown);
        SelectionScope::of(*m_canned).selectedAssetProvider()->reset();
        rail->setAssetId(QStringLiteral("ghost"));
        QVERIFY(!quonta::waitFor(rail->openLinkPicker(*RelationshipLinkIntent::fromAction(QStringLiteral("link_add_clip")))));
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Could not open link dialog for this asset."));
        QCOMPARE(m_pickers.size(), 4);
    }

    // The rail as a person sees it: a tab whose read failed, with Retry; the chosen capture
    // marked; the link button and its menu; in English and French.
    void picturesOfFailuresCapturesAndTheLinkMenu()
    {
        answer(QStringLiteral("pf"), "[]", "[]", "[]");
        m_stub.answers["GET /api/assets/pf/relationships/incoming"] = {500, "{}"};
        m_stub.answers["GET /api/assets/pf/relationships/outgoing"] = {500, "{}"};
        m_stub.answers["GET /api/assets/pf/related"] = {500, "{}"};
        RuntimeScope::of(*m_canned).localServerStateProvider()->setPort(m_stub.serverPort());
        MediaContextRailState::setRememberedTab(QStringLiteral("linked"));
        m_rail->setProperty("scope", QVariant::fromValue(m_canned.get()));
        m_rail->setProperty("assetId", QStringLiteral("pf"));
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(m_rail, QStringLiteral("contextRailFailed"))->isVisible(), 5000);
        QVERIFY(childNamed(m_rail, QStringLiteral("contextRailRetry"))->isVisible());
        m_stage.shoot(QStringLiteral("context-rail-failed-en"));
        french(true);
        m_stage.shoot(QStringLiteral("context-rail-failed-fr"));
        french(false);

        answer(QStringLiteral("w2"), "[]", "[" + linkEntry("m1", "w2", m_ids[1], "url_area_capture") + "," + linkEntry("m2", "w2", m_ids[2], "url_pdf_archive") + "]",
               "[]");
        AssetDisplayScope::of(*m_canned).urlArchiveSelectionProvider()->choose(QStringLiteral("w2"), m_ids[1]);
        m_rail->setProperty("assetId", QStringLiteral("w2"));
        QTRY_COMPARE_WITH_TIMEOUT(visibleNamed(m_rail, QStringLiteral("contextRailSelectedBadge")), 1, 5000);
        QQuickItem *linkButton = childNamed(m_rail, QStringLiteral("contextRailLinkButton"));
        QVERIFY(linkButton && linkButton->isVisible());
        m_stage.shoot(QStringLiteral("context-rail-selected-capture-en"));
        french(true);
        m_stage.shoot(QStringLiteral("context-rail-selected-capture-fr"));
        french(false);

        // The link button, and a secondary click on the header, below the last section and on an
        // empty Linked tab each open the link menu.
        Asset anchor;
        anchor.id = QStringLiteral("w2");
        anchor.filename = QStringLiteral("page.html");
        anchor.mimeType = QStringLiteral("text/html");
        SelectionScope::of(*m_canned).selectedAssetProvider()->selectAsset(anchor);
        m_menus.clear();
        m_showMenus = true;
        const qsizetype layers = m_stage.stage()->childItems().size();
        for (const bool inFrench : {false, true}) {
            french(inFrench);
            QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, centreOf(linkButton));
            QTRY_VERIFY_WITH_TIMEOUT(m_stage.stage()->childItems().size() > layers, 3000);
            QTRY_VERIFY_WITH_TIMEOUT(m_stage.stage()->childItems().last()->isVisible(), 3000);
            m_stage.shoot(inFrench ? QStringLiteral("context-rail-link-menu-fr") : QStringLiteral("context-rail-link-menu-en"));
            // A click beside the menu closes it and reaches nothing below.
            QTest::mouseClick(m_stage.window(), Qt::LeftButton, {}, QPoint(m_stage.window()->width() - 6, m_stage.window()->height() - 6));
            QTRY_COMPARE_WITH_TIMEOUT(m_stage.stage()->childItems().size(), layers, 3000);
        }
        french(false);
        QCOMPARE(m_menus.size(), 2);
        m_showMenus = false;
        for (const char *place : {"contextRailHeader", "contextRailBelowSections"}) {
            const qsizetype before = m_menus.size();
            QQuickItem *item = childNamed(m_rail, QString::fromLatin1(place));
            QVERIFY2(item && item->isVisible(), place);
            const QPoint at = item->mapToScene(QPointF(item->width() - 4, item->height() - 4)).toPoint();
            QTest::mouseClick(m_stage.window(), Qt::RightButton, {}, at);
            QTRY_VERIFY2_WITH_TIMEOUT(m_menus.size() == before + 1, place, 3000);
        }
        answer(QStringLiteral("w3"), "[]", "[]", R"([{"asset": {"id": "y"}, "match_percent": 90}])");
        anchor.id = QStringLiteral("w3");
        SelectionScope::of(*m_canned).selectedAssetProvider()->selectAsset(anchor);
        m_rail->setProperty("assetId", QStringLiteral("w3"));
        QTRY_VERIFY_WITH_TIMEOUT(!state()->linkedLoading() && !state()->relatedLoading(), 3000);
        state()->selectTab(QStringLiteral("linked"));
        QQuickItem *empty = childNamed(m_rail, QStringLiteral("contextRailEmpty"));
        QTRY_VERIFY_WITH_TIMEOUT(empty->isVisible(), 3000);
        const qsizetype before = m_menus.size();
        QTest::mouseClick(m_stage.window(), Qt::RightButton, {}, centreOf(empty));
        QTRY_COMPARE_WITH_TIMEOUT(m_menus.size(), before + 1, 3000);

        SelectionScope::of(*m_canned).selectedAssetProvider()->reset();
        AssetDisplayScope::of(*m_canned).urlArchiveSelectionProvider()->choose(QStringLiteral("w2"), std::nullopt);
        MediaContextRailState::setRememberedTab(QStringLiteral("related"));
        m_rail->setProperty("scope", QVariant::fromValue(m_scope.get()));
    }

    // A tab the user picks while the rail still reads stays picked when the reads come back,
    // even with nothing to show on it: the rail moves away from an empty tab only on its own.
    void aTabPickedWhileTheRailReadsStaysPicked()
    {
        MediaContextRailState *rail = state();
        rail->selectTab(QStringLiteral("related"));
        m_rail->setProperty("assetId", m_ids[4]);
        rail->retry();
        QVERIFY(rail->linkedLoading());
        rail->selectTab(QStringLiteral("linked"));
        QTRY_VERIFY_WITH_TIMEOUT(!rail->linkedLoading() && !rail->relatedLoading(), 5000);
        QCOMPARE(rail->linkedCount(), 0);
        QCOMPARE(rail->tab(), QStringLiteral("linked"));
        rail->selectTab(QStringLiteral("related"));
    }

    // Tools shows the picture's tools in place of the tabs (none of a category it has no tool
    // of); a card starts its tool, and the regions tool's rail takes the pane. With an unsaved
    // region, Context asks about it first and, dismissed, changes nothing; without one it ends
    // the tool.
    void theToolsModeAndADraft()
    {
        m_rail->setProperty("assetId", m_ids[0]);
        SelectionScope::of(*m_scope).selectedAssetProvider()->selectAsset(quonta::waitFor(api::getAssetById(m_ids[0])).value());
        auto *tools = childNamed(m_rail, QStringLiteral("mediaToolsRail"))->property("railState").value<MediaToolsRailState *>();
        QVERIFY(tools);
        tools->chooseMode(0, 1);
        QTRY_COMPARE(state()->railMode(), 1);
        QVERIFY(!childNamed(m_rail, QStringLiteral("contextRailTabs"))->isVisible());
        QTRY_VERIFY(tools->cards()->indexOf(QStringLiteral("core.regions")) >= 0);
        tools->selectCategory(int(MediaToolCategory::analyze));
        QCOMPARE(tools->cards()->count(), 0);
        QCOMPARE(tools->emptyText(), QStringLiteral("No image tools in this category yet."));
        tools->selectCategory(-1);
        m_stage.shoot(QStringLiteral("media-rail-tools-en"));

        tools->start(QStringLiteral("core.regions"));
        auto &session = MediaToolSessionController::of(*m_scope);
        QCOMPARE(session.assetId(), m_ids[0]);
        QVERIFY(tools->working());
        QCOMPARE(tools->toolTitle(), QStringLiteral("Regions"));
        QCOMPARE(tools->selectedSectionId(), tools->sectionIds().value(0));
        // The regions tool's own rail takes the pane while it runs.
        QTRY_VERIFY(childNamed(m_rail, QStringLiteral("regionNavigationRail"))->isVisible());
        QVERIFY(!childNamed(m_rail, QStringLiteral("mediaToolsRail"))->isVisible());
        auto *regions = childNamed(m_rail, QStringLiteral("regionNavigationRail"))->property("railState").value<QObject *>();
        QTRY_COMPARE(regions->property("status").toInt(), 2); // read: no region yet
        QVERIFY(regions->property("empty").toBool());
        m_stage.shoot(QStringLiteral("media-rail-regions-en"));

        // A saved region's row shows it cut from the picture.
        RegionEditorController *editor = RegionEditors::of(*m_scope).regionEditorProvider(m_ids[0]);
        const Asset picture = quonta::waitFor(api::getAssetById(m_ids[0])).value();
        editor->chooseMode(RegionEditorMode::Rectangle);
        editor->beginRectangle({0.2, 0.2}, QStringLiteral("Region 1"));
        editor->setGeometry(SpatialSelectionGeometry::rectangle(0.2, 0.2, 0.5, 0.5));
        editor->finishRectangle();
        editor->setName(QStringLiteral("Sail"));
        QVERIFY(quonta::waitFor(editor->save(QSizeF(picture.width.value_or(0), picture.height.value_or(0)))));
        QTRY_COMPARE(regions->property("empty").toBool(), false);
        QTRY_VERIFY(childNamed(m_rail, QStringLiteral("regionRailThumbnail")) != nullptr
                    && childNamed(m_rail, QStringLiteral("regionRailThumbnail"))->isVisible());
        QQuickItem *thumbnail = childNamed(m_rail, QStringLiteral("regionRailThumbnail"));
        const auto drawn = [thumbnail] {
            for (QQuickItem *item : thumbnail->findChildren<QQuickItem *>())
                if (item->inherits("QQuickImage") && item->property("status").toInt() == 1)
                    return true;
            return false;
        };
        QTRY_VERIFY(drawn());
        m_stage.shoot(QStringLiteral("media-rail-region-row-en"));
        editor->clearSelection();

        editor->chooseMode(RegionEditorMode::Rectangle);
        editor->beginRectangle({0.1, 0.1}, QStringLiteral("Region 1"));
        editor->setGeometry(SpatialSelectionGeometry::rectangle(0.1, 0.1, 0.3, 0.3));
        editor->finishRectangle();
        QVERIFY(editor->hasDraft());
        m_asked.clear();
        tools->chooseMode(1, 0);
        QTRY_VERIFY(m_asked.contains(QStringLiteral("UnsavedRegionDialog")));
        QCOMPARE(state()->railMode(), 1);
        QCOMPARE(session.assetId(), m_ids[0]);
        editor->cancel();
        editor->clearSelection();
        tools->chooseMode(1, 0);
        QTRY_COMPARE(state()->railMode(), 0);
        QVERIFY(!session.active());
        QVERIFY(childNamed(m_rail, QStringLiteral("contextRailTabs"))->isVisible());
    }
};

QTEST_MAIN(MediaContextRailTest)
#include "media_context_rail_test.moc"
