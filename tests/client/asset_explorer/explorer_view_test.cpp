// The explorer window over the real engine on a temporary library, in an offscreen window:
// opened from its entry button (a press beside it does not close it), the first page of a hub's
// 30 children and Load more, a tile followed and Back, the narrow layout, Escape handing the
// focus back to the button, an asset opened into the media view, and a library switch turning
// the window into its notice. Pictures in English and French with QUONTA_SHOT_DIR.
#include "../asset_grid_frame/grid_window.h"
#include "api/api_server.h"
#include "api/init.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "features/asset_explorer/asset_explorer_state.h"
#include "features/asset_relationships/data/relationship_repository.h"
#include "localization/localization.h"
#include "support/temporary_libraries.h"
#include "widgets/qml_dialog.h"

Q_IMPORT_QML_PLUGIN(Quonta_AssetExplorerPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGraphPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetRelationshipsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ContextMenuPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetDisplayPlugin)

namespace {
constexpr int kWait = 20000;
}

class ExplorerViewTest : public QObject {
    Q_OBJECT
    quonta_test::TemporaryLibraries m_libraries;
    GridWindow m_window;
    QStringList m_ids; // the hub, then its 30 children, then a peer
    std::unique_ptr<DialogHost> m_dialogs;
    QQuickItem *m_button = nullptr;
    DecodedImageCache m_images{{.limits = {300LL * 1024 * 1024, 1000}}};

    QQuickItem *surface() const { return childNamed(m_window.stage.window()->contentItem(), QStringLiteral("assetExplorerSurface")); }
    AssetExplorerState *state() const
    {
        for (AssetExplorerState *s : m_window.stage.window()->findChildren<AssetExplorerState *>())
            return s;
        return nullptr;
    }
    bool loaded() const { return state() && state()->hasAnchor() && !state()->loading(); }
    void openExplorer()
    {
        QMetaObject::invokeMethod(m_button, "run");
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(surface() && surface()->isVisible(), kWait);
    }
    void shoot(const QString &name)
    {
        for (const char *language : {"en", "fr"}) {
            m_window.stage.ui().localization()->apply(QString::fromLatin1(language));
            m_window.stage.shoot(QStringLiteral("explorer-%1-%2").arg(name, QLatin1String(language)));
        }
        m_window.stage.ui().localization()->apply(QStringLiteral("en"));
    }

private slots:
    void initTestCase()
    {
        m_libraries.startEngine();
        m_libraries.openNext(QStringLiteral("Explorer"));
        QList<std::pair<QString, QImage>> pictures;
        for (int i = 0; i < 32; ++i) {
            QImage image(24, 18, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 150, 200));
            pictures.append({QStringLiteral("hub/%1.png").arg(i == 0 ? QStringLiteral("hub") : QStringLiteral("item%1").arg(i, 2, 10, QLatin1Char('0'))), image});
        }
        m_ids = m_libraries.importPictures(pictures);
        QCOMPARE(m_ids.size(), 32);
        QVERIFY(m_window.open(QSize(1300, 900), &m_images));
        const quint16 port = quonta::waitFor(api::startApiServer());
        RuntimeScope::of(*m_window.scope).localServerStateProvider()->setPort(port);
        const QString baseUrl = RuntimeScope::of(*m_window.scope).localServerStateProvider()->baseUrlText();
        CanonicalRelationshipRepository links(baseUrl, api::getCurrentLibraryId());
        for (int i = 1; i <= 30; ++i)
            quonta::waitFor(links.attach(m_ids[0], m_ids[i], QStringLiteral("child"), i % 2 ? QStringLiteral("version") : QStringLiteral("clip")));
        quonta::waitFor(links.attach(m_ids[31], m_ids[0], QStringLiteral("related"), QStringLiteral("reference")));
        m_dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{
            .overlay = [this]() -> QQuickItem * { return m_window.stage.stage(); }, .responder = {}, .preferences = {}});
        m_button = m_window.stage.place("import Quonta.AssetExplorer\nAssetExplorerEntryButton { x: 20; y: 20 }");
        QVERIFY(m_button);
        m_button->setProperty("dialogs", QVariant::fromValue(m_dialogs.get()));
        m_button->setProperty("scope", QVariant::fromValue(m_window.scope.get()));
        m_button->setProperty("assetId", m_ids[0]);
        QTRY_VERIFY_WITH_TIMEOUT(m_button->property("available").toBool(), kWait);
    }

    void cleanupTestCase()
    {
        m_window.stage.clear();
        m_window.close();
    }

    // The hub's first page, the anchor's two connection labels, Load more, a tile followed and
    // Back; a press beside the window leaves it open.
    void pagesFollowsAndGoesBack()
    {
        openExplorer();
        QCOMPARE(surface()->size(), QSizeF(1180, 810));
        QCOMPARE(state()->tiles().size(), 24);
        QVERIFY(state()->hasMore());
        // Incoming first.
        QCOMPARE(state()->connections(), (QStringList{"Reference · Explicit link", "Version · Child", "Clip · Child"}));
        QTest::mouseClick(m_window.stage.window(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(surface() && surface()->isVisible());
        shoot(QStringLiteral("wide"));
        state()->loadMore();
        QTRY_COMPARE_WITH_TIMEOUT(state()->tiles().size(), 30, kWait);
        QVERIFY(!state()->hasMore());
        shoot(QStringLiteral("load-more"));
        state()->follow(m_ids[5]);
        QTRY_VERIFY_WITH_TIMEOUT(loaded() && state()->anchorId() == m_ids[5], kWait);
        QVERIFY(state()->canGoBack());
        state()->changeView(QStringLiteral("family"));
        QTRY_VERIFY_WITH_TIMEOUT(loaded() && state()->view() == QLatin1String("family"), kWait);
        QCOMPARE(state()->tiles().size(), 1);
        QCOMPARE(state()->tiles()[0].relationText, QStringLiteral("Version · Parent"));
        state()->goBack();
        QTRY_VERIFY_WITH_TIMEOUT(loaded() && state()->anchorId() == m_ids[0], kWait);
        QVERIFY(!state()->canGoBack());
    }

    // 800 by 600: the surface is 768 by 540, the anchor still beside the results; narrower, it
    // stands above them. Escape closes the window and the focus is back on the button.
    void narrowThenEscape()
    {
        m_window.stage.window()->resize(800, 600);
        QTRY_COMPARE_WITH_TIMEOUT(surface()->size(), QSizeF(768, 540), kWait);
        m_window.stage.window()->resize(700, 600);
        QTRY_COMPARE_WITH_TIMEOUT(surface()->size(), QSizeF(668, 540), kWait);
        QQuickItem *anchorPane = childNamed(surface(), QStringLiteral("explorerAnchor"));
        QQuickItem *results = childNamed(surface(), QStringLiteral("explorerResults"));
        QTRY_VERIFY_WITH_TIMEOUT(results->y() > anchorPane->y(), kWait);
        shoot(QStringLiteral("narrow"));
        QTest::keyClick(m_window.stage.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!state(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_button->hasActiveFocus(), kWait);
        m_window.stage.window()->resize(1300, 900);
    }

    // A tile's asset opened: the window closes and the media view's selection follows it.
    void opensAnAssetIntoTheMediaView()
    {
        openExplorer();
        state()->open(m_ids[3]);
        QTRY_VERIFY_WITH_TIMEOUT(!state(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(SelectionScope::of(*m_window.scope).selectedAssetProvider()->assetId(), m_ids[3], kWait);
    }

    // The library switched while the window shows: the notice, whose Close answers nothing.
    void aLibrarySwitchShowsTheNotice()
    {
        openExplorer();
        m_libraries.openNext(QStringLiteral("Elsewhere"));
        m_window.scope->resetForLibrarySwitch();
        QTRY_VERIFY_WITH_TIMEOUT(!state()->available(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(childNamed(surface(), QStringLiteral("explorerUnavailable"))->isVisible(), kWait);
        shoot(QStringLiteral("unavailable"));
        QMetaObject::invokeMethod(childNamed(surface(), QStringLiteral("explorerUnavailableClose")), "forceActiveFocus");
        QTest::keyClick(m_window.stage.window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!state(), kWait);
    }
};

QTEST_MAIN(ExplorerViewTest)
#include "explorer_view_test.moc"
