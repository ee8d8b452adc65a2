// The two hosts of the workbench over one window's layout: where it docks, how high it is in
// the room each host has, and the body made only where it fits.
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/release_feature_visibility.h"
#include "core/settings/settings_scope.h"
#include "core/utils/preferences_store.h"
#include "features/media_workbench/logic/media_workbench_controller.h"
#include "features/media_workbench/ui/media_workbench_view_state.h"
#include "workspace_bars/memory_store.h"

#include "bridge/wait_for.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Mode = MediaWorkbenchVerticalMode;

// Runs two view states on one AppScope, so that both follow the same layout, selection and beta
// setting, and checks which of them docks and how high it is. init() builds a new scope,
// preferences file and pair of views for each test and each data row, with a selected video as the
// starting point. Changes go through the scope's controller or one of the views, and the tests
// read the outcome back from both. The last test follows a resize into the preferences file.
Asset assetOf(const QString &id, const QString &mimeType)
{
    Asset asset;
    asset.id = id;
    asset.filename = id;
    asset.mimeType = mimeType;
    return asset;
}

} // namespace

class MediaWorkbenchHostsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The views are given a raw pointer to this scope; declared after it, they are destroyed
    // before it.
    std::unique_ptr<AppScope> m_scope;
    std::unique_ptr<MediaWorkbenchViewState> m_media;
    std::unique_ptr<MediaWorkbenchViewState> m_full;

    DesktopReleaseFeatureVisibilityNotifier *visibility() const
    {
        return SettingsScope::of(*m_scope).desktopReleaseFeatureVisibilityProvider();
    }
    MediaWorkbenchController &controller() const { return MediaWorkbenchController::of(*m_scope); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        auto prefs = std::make_shared<PreferencesStore>(m_dir->filePath("prefs.json"));
        m_scope = std::make_unique<AppScope>(AppScope::Stores{.preferences = prefs, .settings = std::make_shared<MemoryStore>()});
        // Waits for the beta setting to be on before the views exist; whereItDocks() shows that
        // with it off neither host docks.
        quonta::waitFor(visibility()->setBetaFeaturesEnabled(true));
        m_media = std::make_unique<MediaWorkbenchViewState>();
        m_media->setScope(m_scope.get());
        m_media->setAssetId("clip");
        m_media->setMimeType("video/mp4");
        m_full = std::make_unique<MediaWorkbenchViewState>();
        m_full->setHost(MediaWorkbenchViewState::Host::FullWidth);
        m_full->setScope(m_scope.get());
        // No MIME type is set on this view: it docks for the asset selected below, which has the
        // same id.
        m_full->setAssetId("clip");
        SelectionScope::of(*m_scope).selectedAssetProvider()->selectAsset(assetOf("clip", "video/mp4"));
    }
    void cleanup()
    {
        // The views go first because they were given m_scope.get(). The folder stays until the
        // next init() replaces it, so it is still there while the scope closes.
        m_media.reset();
        m_full.reset();
        m_scope.reset();
    }

    void heightsInTheRoomOfEachHost_data()
    {
        QTest::addColumn<double>("room");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("body");
        // 680 of 1000 and 180 of 300 are different shares, 68% and 60%, so maximized is not one
        // fixed fraction of the room.
        QTest::newRow("1000, maximized") << 1000.0 << int(Mode::maximized) << 680.0 << true;
        QTest::newRow("300, maximized") << 300.0 << int(Mode::maximized) << 180.0 << true;
        // Only the collapsed height of 40 is left here, so the body is not made although the mode
        // is maximized.
        QTest::newRow("100, maximized") << 100.0 << int(Mode::maximized) << 40.0 << false;
        QTest::newRow("1000, expanded") << 1000.0 << int(Mode::expanded) << 280.0 << true;
        QTest::newRow("1000, compact") << 1000.0 << int(Mode::compact) << 156.0 << true;
        QTest::newRow("1000, collapsed") << 1000.0 << int(Mode::collapsed) << 40.0 << false;
        QTest::newRow("100, collapsed") << 100.0 << int(Mode::collapsed) << 40.0 << false;
    }
    void heightsInTheRoomOfEachHost()
    {
        QFETCH(double, room);
        QFETCH(int, mode);
        QFETCH(double, height);
        QFETCH(bool, body);
        controller().setVerticalMode(Mode(mode));
        // The first pass has the media host docked, the second the full-width one, and the same
        // row must hold for both. The toggle that ends the first pass sets up the second.
        for (int fullWidth = 0; fullWidth < 2; ++fullWidth) {
            auto *docked = fullWidth ? m_full.get() : m_media.get();
            auto *other = fullWidth ? m_media.get() : m_full.get();
            docked->setAvailableHeight(room);
            other->setAvailableHeight(room);
            QVERIFY(docked->docked());
            QCOMPARE(docked->height(), height);
            QCOMPARE(docked->bodyShown(), body);
            QVERIFY(!other->docked());
            QCOMPARE(other->height(), 0.0);
            QCOMPARE(other->bodyShown(), false);
            docked->toggleHorizontalExtent(); // moves to the other host
            QTRY_COMPARE(m_full->docked(), !fullWidth);
        }
    }

    void whereItDocks()
    {
        m_media->setAvailableHeight(800);
        m_full->setAvailableHeight(800);
        QVERIFY(m_media->docked());
        // availableWorkbenchPanels() offers three panels for a video; the view lists only the
        // timeline.
        QCOMPARE(m_media->panels().size(), 1);
        QCOMPARE(m_media->panels().first().labelKey, QStringLiteral("timeline"));
        QVERIFY(m_media->panels().first().active);

        // An image offers no panel with a body yet: nothing docks for it.
        m_media->setMimeType("image/png");
        QVERIFY(!m_media->docked());
        QCOMPARE(m_media->height(), 0.0);
        m_media->setMimeType("video/mp4");

        // Across the window only for the selected asset.
        m_media->toggleHorizontalExtent();
        QVERIFY(m_full->docked());
        QVERIFY(m_full->fullWidth());
        SelectionScope::of(*m_scope).selectedAssetProvider()->selectAsset(assetOf("other", "video/mp4"));
        QVERIFY(!m_full->docked());
        // The layout still says full width, so the media host does not take the panel over while
        // another asset is selected.
        QVERIFY(!m_media->docked());
        SelectionScope::of(*m_scope).selectedAssetProvider()->selectAsset(assetOf("clip", "video/mp4"));
        QVERIFY(m_full->docked());

        // Beta features off: no space in either host.
        quonta::waitFor(visibility()->setBetaFeaturesEnabled(false));
        QVERIFY(!m_full->docked() && !m_media->docked());
        QCOMPARE(m_full->height() + m_media->height(), 0.0);
    }

    // A fresh layout is collapsed at 40. One step of 24 gives 64, below the timeline's floor of
    // 148, so the panel opens at 148; the next step gives 172. The last check opens a new
    // PreferencesStore at each try, so it sees the file and not the running store's memory.
    void theHandleSteps()
    {
        m_media->setAvailableHeight(500);
        QVERIFY(m_media->collapsed());
        m_media->resizeBy(MediaWorkbenchViewState::kResizeStep); // from collapsed: raised to the floor
        QCOMPARE(m_media->height(), 148.0);
        QVERIFY(!m_media->collapsed());
        m_media->resizeBy(MediaWorkbenchViewState::kResizeStep);
        QCOMPARE(m_media->height(), 172.0);
        // 172 - 240 is below zero, so the panel's floor of 148 holds.
        m_media->resizeBy(-10 * MediaWorkbenchViewState::kResizeStep);
        QCOMPARE(m_media->height(), 148.0);
        // The layout was written for the next window.
        QTRY_COMPARE(decodeMediaWorkbenchLayout(PreferencesStore(m_dir->filePath("prefs.json"))
                                                    .getString(QString::fromLatin1(MediaWorkbenchPreferences::kKey)))
                         .panelPreferences.value("timeline").height,
                     148.0);
    }
};

QTEST_MAIN(MediaWorkbenchHostsTest)
#include "media_workbench_hosts_test.moc"
