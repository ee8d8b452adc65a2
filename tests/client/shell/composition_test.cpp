// The window's composition: the scope it builds reads the stores it was handed and carries the
// features' hooks the process entry used to set one by one.
#include "support/engine_app_data.h"
#include "workspace_bars/memory_store.h"

#include "app/composition/window_composition.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "features/icons/icon_resolver.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/window_ui.h"

#include <QImage>
#include <QTest>

class CompositionTest : public QObject {
    Q_OBJECT
    quonta_test::EngineAppData m_engine;

private slots:
    void initTestCase() { m_engine.start(); }

    void theComposedScopeCarriesTheFeaturesHooks()
    {
        QObject owner;
        auto store = std::make_shared<MemoryStore>();
        store->values = {{QString::fromLatin1(ThumbnailRenderingModeNotifier::kStorageKey), QStringLiteral("performance")}};
        WindowUi ui({});
        IconResolver icons(nullptr);
        DecodedImageCache images({.limits = {300LL * 1024 * 1024, 1000}, .threads = 1});
        AppScope *scope = composition::composeScope({.settings = store, .ui = &ui, .icons = &icons, .images = &images}, &owner);
        QCOMPARE(scope->parent(), &owner);

        // The grid loads from the engine.
        QVERIFY(qobject_cast<AssetGridDataNotifier *>(GridScope::of(*scope).assetGridProvider()));

        // The stored rendering mode, read through the store handed in, sizes the decoded pictures.
        auto *mode = SettingsScope::of(*scope).thumbnailRenderingModeProvider();
        quonta::waitFor(mode->restored());
        QCOMPARE(mode->state(), ThumbnailRenderingMode::performance);
        QCOMPARE(images.limits(), (DecodedImageCache::Limits{64LL * 1024 * 1024, 320}));

        // An edit of an asset empties them.
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        images.insert({.source = QStringLiteral("a"), .versionKey = QStringLiteral("1"), .decodeSize = {4, 4}}, picture);
        QCOMPARE(images.count(), 1);
        GridScope::of(*scope).clearDecodedImageCache();
        QCOMPARE(images.count(), 0);
    }
};

QTEST_MAIN(CompositionTest)
#include "composition_test.moc"
