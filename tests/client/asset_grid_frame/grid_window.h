// The grid view in a real offscreen window over the open library of the real engine: a window
// scope told the library is open, whose grid notifier starts once the library's path is known,
// and AssetGrid on the stage.
#pragma once

#include "../widgets/offscreen_stage.h"
#include "support/grid_services.h"
#include "features/asset_grid/asset_grid_frame_state.h"
#include "features/asset_grid/data/asset_grid_notifier.h"
#include "bridge/wait_for.h"
#include "core/grid/grid_scope.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/settings/settings_scope.h"
#include "core/utils/qml_facade.h"
#include "features/icons/icon_resolver.h"
#include "support/window_feed.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include <QQmlContext>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_RoutingPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ShortcutsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridLayoutPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGridViewPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_DragDropPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_AssetGrid3DPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_SettingsPagesPlugin)

class GridWindow {
public:
    // Opens the window at `size` with the grid in it; false when it could not be made. With
    // `images`, pictures decode into that cache and the rendering mode sets its budget, as
    // start-up wires them.
    bool open(QSize size, DecodedImageCache *images = nullptr)
    {
        AssetGridDataNotifier *made = nullptr;
        AppScope::Services services = testsupport::gridServices(made, AssetGridDataNotifier::Dependencies{});
        if (images)
            services.settings.limitImageCache = [images](ThumbnailImageCachePolicy::Limits limits) {
                images->setLimits({limits.bytes, limits.entries});
            };
        scope = std::make_unique<AppScope>(AppScope::Stores{}, std::move(services));
        // The library is open, as start-up reports it; the grid asks for nothing before that.
        RuntimeScope::of(*scope).bridgeInitializationProvider()->markInitialized();
        quonta::waitFor(RuntimeScope::of(*scope).libraryPathProvider()->future());
        // What the engine's writes changed reaches the window as it does in the program.
        feed = std::make_unique<quonta_test::WindowFeed>(*scope);
        if (!stage.open(size))
            return false;
        quonta::provideToQml(*qmlEngine(stage.stage()), &m_icons);
        if (images)
            ThumbnailImageProvider::installInto(*qmlEngine(stage.stage()), *images);
        grid = stage.place("import Quonta.AssetGridView\n"
                           "AssetGrid { anchors.fill: parent }");
        if (!grid)
            return false;
        grid->setProperty("scope", QVariant::fromValue(scope.get()));
        return true;
    }
    void close()
    {
        stage.clear();
        grid = nullptr;
        feed.reset();
        scope.reset();
    }

    QQuickItem *named(const char *name) const { return grid->findChild<QQuickItem *>(QString::fromLatin1(name)); }
    AssetGridFrameState *frame() const { return grid->findChild<AssetGridFrameState *>(); }
    AssetGridModel *model() const { return frame() ? frame()->model() : nullptr; }
    // The number of assets the view shows; -1 before it has a model.
    int shownCount() const { return model() ? model()->count() : -1; }
    void setFilter(const AssetFilter &filter) { NavigationScope::of(*scope).filterProvider()->setFilter(filter); }

    OffscreenStage stage;
    std::unique_ptr<AppScope> scope;
    std::unique_ptr<quonta_test::WindowFeed> feed; // goes before the scope it hears
    QQuickItem *grid = nullptr;

private:
    IconResolver m_icons{nullptr};
};
