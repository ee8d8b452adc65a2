// The media context rail over a real engine and its loopback API, in an offscreen window: the
// Related and Linked tabs of an open asset, a tile opening its asset, the grid flag and
// unlinking through the engine; and, over canned replies, the tab the rail starts on and falls
// back to, and a refused change. Screens are photographed under QUONTA_SHOT_DIR.
#include "../widgets/offscreen_stage.h"
#include "context_rail/media_context_rail.h"
#include "support/temporary_libraries.h"

#include "api/api_server.h"
#include "api/folders.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/settings/settings_scope.h"
#include "core/settings/view_settings.h"
#include "core/utils/preferences_store.h"
#include "features/asset_details/relationship_summary.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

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
Q_IMPORT_QML_PLUGIN(Quonta_AssetExplorerPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGraphPlugin)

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

QStringList tileIds(const QVariantList &tiles)
{
    QStringList ids;
    for (const QVariant &t : tiles)
        ids << t.toMap().value(QStringLiteral("assetId")).toString();
    return ids;
}

QStringList sectionTitles(const QVariantList &sections)
{
    QStringList titles;
    for (const QVariant &s : sections) {
        const QVariantMap m = s.toMap();
        titles << (m.value(QStringLiteral("titleMessage")).toString().isEmpty() ? QStringLiteral("preset:") + m.value(QStringLiteral("preset")).toString()
                                                                                  : m.value(QStringLiteral("titleMessage")).toString());
    }
    return titles;
}

// Canned replies by path; a path not listed answers 404.
MediaContextRailState::Fetch canned(QHash<QString, MediaContextRailState::Reply> *replies, QStringList *asked)
{
    return [replies, asked](QByteArray method, QUrl url, QByteArray) -> QCoro::Task<MediaContextRailState::Reply> {
        *asked << QString::fromLatin1(method) + QLatin1Char(' ') + url.path();
        co_return replies->value(url.path(), MediaContextRailState::Reply{404, {}});
    };
}

} // namespace

class MediaContextRailTest : public QObject {
    Q_OBJECT
    TemporaryLibraries m_libraries;
    OffscreenStage m_stage;
    QTemporaryDir m_home;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<DialogHost> m_dialogs;
    QString m_libraryPath;
    // open, twin (same folder and look), parent, clip, stranger
    QStringList m_ids;
    QString m_clipLink;
    QQuickItem *m_rail = nullptr;
    // The rows of each menu shown, and what the next menus answer.
    QList<QVariantList> m_menus;
    QStringList m_picks;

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
        m_libraryPath = quonta::waitFor(RuntimeScope::of(*m_scope).libraryPathProvider()->future());
        m_clipLink = QStringLiteral("link-clip");
        QCOMPARE(addLink(QStringLiteral("link-parent"), m_ids[2], m_ids[0], QString()), QString());
        QCOMPARE(addLink(m_clipLink, m_ids[0], m_ids[3], QStringLiteral("clip")), QString());
        RuntimeScope::of(*m_scope).localServerStateProvider()->setPort(quonta::waitFor(api::startApiServer()));

        QVERIFY(m_stage.open(QSize(340, 760)));
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = [this] { return m_stage.stage(); },
            .responder = [this](const QString &type, const QVariantMap &properties) -> std::optional<QVariant> {
                if (type != QLatin1String("QuontaContextMenu"))
                    return QVariant();
                m_menus << properties.value(QStringLiteral("items")).toList();
                return m_picks.isEmpty() ? QVariant() : QVariant(m_picks.takeFirst());
            },
            .preferences = m_preferences});
        m_rail = m_stage.place("import Quonta.ContextRail\nMediaContextRail { width: 340; height: 760 }");
        QVERIFY(m_rail);
        m_rail->setProperty("scope", QVariant::fromValue(m_scope.get()));
        m_rail->setProperty("dialogs", QVariant::fromValue(m_dialogs.get()));
    }
    void cleanupTestCase()
    {
        m_stage.clear();
        m_rail = nullptr;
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
        const QVariantList related = rail->relatedTiles();
        QVERIFY2(!related.isEmpty(), "no suggestion passed the default minimum match");
        const QVariantMap twin = related.first().toMap();
        QCOMPARE(twin.value("assetId").toString(), m_ids[1]);
        QVERIFY(twin.value("matchChip").toString().endsWith('%'));
        QVERIFY(twin.value("reasons").toList().size() >= 2);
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
        const QVariantList sections = rail->linkedSections();
        QCOMPARE(sectionTitles(sections), QStringList({"contextRailSectionSource", "preset:clip"}));
        QCOMPARE(tileIds(sections[0].toMap().value("tiles").toList()), QStringList({m_ids[2]}));
        const QVariantMap clip = sections[1].toMap().value("tiles").toList().first().toMap();
        QCOMPARE(clip.value("labelText").toString(), QStringLiteral("Clip"));
        QVERIFY(clip.value("hasMenu").toBool());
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

        rail->openAsset(m_ids[3]);
        FilterHistory *history = NavigationScope::of(*m_scope).filterHistoryProvider();
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<DetailViewState>(history->currentState()), 3000);
        QCOMPARE(std::get<DetailViewState>(history->currentState()).assetId, m_ids[3]);
    }

    // Suggestions of every shape, as a masonry lays them out in a rail: no two tiles overlap, and
    // a tile's reason chips stay above its title (a wide, short tile shows fewer, whole rows).
    void relatedTilesLieApartWithTheirTitlesClear()
    {
        QVariantList tiles;
        const double aspects[] = {3.4, 0.66, 1.78, 1.0, 2.5, 1.5};
        for (int i = 0; i < 6; ++i) {
            QVariantList reasons;
            for (const char *label : {"contextRailCategoryFolders", "contextRailCategoryColors", "contextRailCategoryType"})
                reasons << QVariantMap{{QStringLiteral("labelMessage"), QString::fromLatin1(label)}, {QStringLiteral("color"), QStringLiteral("#F4D03F")}};
            tiles << QVariantMap{{QStringLiteral("assetId"), QStringLiteral("a%1").arg(i)},
                                 {QStringLiteral("title"), QStringLiteral("suggestion %1.png").arg(i)},
                                 {QStringLiteral("suggestion"), true},
                                 {QStringLiteral("matchChip"), QStringLiteral("87%")},
                                 {QStringLiteral("reasons"), reasons},
                                 {QStringLiteral("moreReasons"), 2},
                                 {QStringLiteral("aspect"), aspects[i]}};
        }
        QQuickItem *backing = m_stage.place("import Quonta.ContextRail\nRectangle { width: 340; height: 760; color: Theme.colorScheme.surface\n"
                                            "ContextTileLayout { objectName: 'tiles'; x: 20; y: 20; width: 300 } }");
        QVERIFY(backing);
        QQuickItem *layout = childNamed(backing, QStringLiteral("tiles"));
        QVERIFY(layout);
        layout->setProperty("tiles", tiles);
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

    // The grid flag and unlinking go through the engine; what shows either end reads again.
    void changesLinksThroughTheEngine()
    {
        m_rail->setProperty("assetId", m_ids[0]);
        MediaContextRailState *rail = state();
        QTRY_VERIFY_WITH_TIMEOUT(!rail->linkedLoading() && rail->linkedCount() == 2, 5000);
        QSignalSpy toasted(m_stage.ui().snackBar(), &QuontaSnackBar::shown);
        const quint64 before = RelationshipRefresh::of(*m_scope).globalCounter();
        const int gridReloads = GridScope::of(*m_scope).assetGridProvider()->reloadCount();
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
        QCOMPARE(GridScope::of(*m_scope).assetGridProvider()->reloadCount(), gridReloads + 1);
        // The reread list says the target shows now: the next toggle hides it.
        auto clipInGrid = [&] {
            const QVariantList sections = rail->linkedSections();
            return !sections.isEmpty() && sections.last().toMap().value("tiles").toList().first().toMap().value("inGrid").toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(clipInGrid(), 3000);
        quonta::waitFor(rail->toggleGridVisibility(m_clipLink));
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Asset hidden from main grid"));
        QTRY_VERIFY_WITH_TIMEOUT(!clipInGrid(), 3000);

        quonta::waitFor(rail->unlink(m_clipLink));
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Assets unlinked"));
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

    // Over canned replies: a rail with no suggestions but links moves to Linked; one with no
    // links moves to Related for that asset only; a refused change says so.
    void fallsBackToATabWithContent()
    {
        QHash<QString, MediaContextRailState::Reply> replies;
        QStringList asked;
        const QByteArray oneChild = R"([{"relationship": {"id": "r1", "source_asset_id": "a", "target_asset_id": "x"},
                                          "asset": {"id": "x", "filename": "x.png"}}])";
        replies.insert(QStringLiteral("/api/assets/a/relationships/outgoing"), {200, oneChild});
        replies.insert(QStringLiteral("/api/assets/a/related"), {200, "[]"});
        replies.insert(QStringLiteral("/api/assets/b/related"), {200, R"([{"asset": {"id": "y"}, "match_percent": 90}])"});
        MediaContextRailState::setRememberedTab(QStringLiteral("related"));
        MediaContextRailState rail;
        QSignalSpy toasted(m_stage.ui().snackBar(), &QuontaSnackBar::shown);
        rail.setToasts(m_stage.ui().snackBar());
        rail.setFetch(canned(&replies, &asked));
        rail.setScope(m_scope.get());
        rail.setAssetId(QStringLiteral("a"));
        QTRY_COMPARE_WITH_TIMEOUT(rail.tab(), QStringLiteral("linked"), 3000);
        QCOMPARE(rail.linkedCount(), 1);
        QCOMPARE(MediaContextRailState::rememberedTab(), QStringLiteral("related"));
        QVERIFY(asked.contains(QStringLiteral("GET /api/assets/a/relationships/incoming")));

        // The engine refuses the change: the message, nothing reread.
        replies.insert(QStringLiteral("/api/assets/a/relationships/r1"), {500, {}});
        const qsizetype before = asked.size();
        quonta::waitFor(rail.unlink(QStringLiteral("r1")));
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Could not unlink this asset."));
        QVERIFY(asked.contains(QStringLiteral("DELETE /api/assets/a/relationships/r1")));
        QCOMPARE(asked.size(), before + 1); // the refused request only, nothing read again
        quonta::waitFor(rail.toggleGridVisibility(QStringLiteral("r1")));
        QCOMPARE(toasted.last().first().toString(), QStringLiteral("Could not update relationship visibility."));

        rail.selectTab(QStringLiteral("linked"));
        rail.setAssetId(QStringLiteral("b"));
        QTRY_COMPARE_WITH_TIMEOUT(rail.tab(), QStringLiteral("related"), 3000);
        QCOMPARE(MediaContextRailState::rememberedTab(), QStringLiteral("linked"));
        QCOMPARE(rail.linkedCount(), 0);
    }
};

QTEST_MAIN(MediaContextRailTest)
#include "media_context_rail_test.moc"
