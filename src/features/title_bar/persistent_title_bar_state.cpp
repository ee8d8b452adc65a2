/*
 * Gathers what the title bar depends on and publishes a geometry value, a breadcrumb and a detail
 * asset id. The setters and the signals of the scope's providers lead to `rebuild()`, which
 * recomputes all three from the current state and signals only those that differ. `attach()` keeps
 * two groups of connections, one for the scope and one for the open library, so that a library
 * switch replaces just the second. `refresh()` stands apart: it starts the index rebuild, the grid
 * refresh and the missing-file check.
 */
#include "persistent_title_bar_state.h"

#include "api/assets/write.h"
#include "core/assets/assets_scope.h"
#include "core/assets/missing_assets.h"
#include "core/filters/filter_lists_scope.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/smart_folders/smart_folder_state.h"
#include "core/smart_folders/smart_folders_scope.h"
#include "localization/app_localizations.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTitleBar, "quonta.title_bar")

namespace {

QString rightGroupName(TitleBarLayout::RightGroup group)
{
    // Without a default case a compiler that checks enum switches can point out a new group. Until
    // it is handled, such a group would read as `importAndRefresh`.
    switch (group) {
    case TitleBarLayout::RightGroup::newRule:
        return QStringLiteral("newRule");
    case TitleBarLayout::RightGroup::none:
        return QStringLiteral("none");
    case TitleBarLayout::RightGroup::importAndRefresh:
        break;
    }
    return QStringLiteral("importAndRefresh");
}

} // namespace

PersistentTitleBarState::PersistentTitleBarState(QObject *parent) : PersistentTitleBarState(Dependencies{}, parent) {}

PersistentTitleBarState::PersistentTitleBarState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Filled in once here, so `refresh()` has something to call whether or not a function was
    // passed in.
    if (!m_deps.rebuildSearchIndex)
        m_deps.rebuildSearchIndex = [] { return api::rebuildSearchIndex(); };
    // Made from C++ (tests): complete at once.
    if (m_deps.scope) {
        m_complete = true;
        attach();
    }
}

void PersistentTitleBarState::componentComplete()
{
    m_complete = true;
    attach();
}

void PersistentTitleBarState::setScope(AppScope *scope)
{
    if (m_deps.scope == scope)
        return;
    m_deps.scope = scope;
    // Attached before the signal, so in a complete object the geometry and breadcrumb already
    // belong to the new scope when handlers of `scopeChanged` run. A null scope only drops the
    // connections; the last published values stay.
    attach();
    emit scopeChanged();
}

void PersistentTitleBarState::setWindowWidth(double width)
{
    if (m_inputs.windowWidth == width)
        return;
    m_inputs.windowWidth = width;
    // This goes out before `rebuild()`, so a handler that needs the new layout must wait for
    // `geometryChanged`. The setters below keep the same order.
    emit windowWidthChanged();
    rebuild();
}

void PersistentTitleBarState::setToggleActions(int count)
{
    if (m_inputs.toggleActions == count)
        return;
    m_inputs.toggleActions = count;
    emit toggleActionsChanged();
    rebuild();
}

void PersistentTitleBarState::setLibraryMenuWanted(double width)
{
    // `qFuzzyCompare` is relative and does not work against zero, which is this width's value
    // until the picker is made; adding 1 to both sides avoids that. Differences of rounding size
    // cause no rebuild.
    if (qFuzzyCompare(m_inputs.libraryMenuWanted + 1, width + 1))
        return;
    m_inputs.libraryMenuWanted = width;
    emit libraryMenuWantedChanged();
    rebuild();
}

void PersistentTitleBarState::setLibraryPanelVisible(bool visible)
{
    if (m_inputs.libraryPanelVisible == visible)
        return;
    m_inputs.libraryPanelVisible = visible;
    emit libraryPanelVisibleChanged();
    rebuild();
}

void PersistentTitleBarState::setLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    emit languageChanged();
    // The filter label and the fallback name for an asset depend on the language, so the
    // breadcrumb has to be made again.
    rebuild();
}

void PersistentTitleBarState::attach()
{
    // Disconnecting comes before the check, so losing the scope also ends the updates from the old
    // one, and attaching twice never doubles a connection.
    m_connections.disconnectAll();
    m_libraryConnections.disconnectAll();
    if (!m_complete || !m_deps.scope)
        return;
    AppScope &scope = *m_deps.scope;
    NavigationScope &navigation = NavigationScope::of(scope);
    LayoutMetrics *metrics = RuntimeScope::of(scope).layoutMetricsProvider();
    const auto again = [this] { rebuild(); };
    m_connections << connect(navigation.filterHistoryProvider(), &FilterHistory::changed, this, again)
                  << connect(navigation.filterProvider(), &CurrentFilterNotifier::stateChanged, this, again)
                  << connect(metrics, &LayoutMetrics::contentAreaOffsetChanged, this, again)
                  << connect(metrics, &LayoutMetrics::contentAreaWidthChanged, this, again)
                  << connect(metrics, &LayoutMetrics::primarySidebarWidthChanged, this, again)
                  << connect(SelectionScope::of(scope).selectedAssetProvider(), &SelectedAsset::stateChanged, this, again)
                  << connect(SmartFoldersScope::of(scope).activeSmartFolderProvider(), &ActiveSmartFolder::stateChanged, this, again)
                  << connect(&scope, &AppScope::librarySwitched, this, [this] {
                         // Only the library's connections are renewed. Those in `m_connections`,
                         // including the one running this lambda, belong to the scope and must
                         // stay.
                         attachLibrary();
                         rebuild();
                     });
    // The grid provider can be null, in which case the bar works without following the grid.
    if (AssetGridNotifier *grid = GridScope::of(scope).assetGridProvider())
        m_connections << connect(grid, &AssetGridNotifier::stateChanged, this, again);
    attachLibrary();
    // The connections report only later changes, so the present state is taken in once here.
    rebuild();
}

// A folder or tag breadcrumb names it from the library's lists: it follows them as they load and
// as a folder or tag is renamed. They belong to the library, so a switch brings new ones.
void PersistentTitleBarState::attachLibrary()
{
    m_libraryConnections.disconnectAll();
    // With no library open there are no lists to follow; `librarySwitched` leads back here when
    // that changes.
    if (!m_deps.scope || !m_deps.scope->library())
        return;
    const auto again = [this] { rebuild(); };
    m_libraryConnections << connect(FoldersScope::of(*m_deps.scope).foldersWithCountsProvider(), &AsyncProviderBase::stateChanged, this, again)
                         << connect(FilterListsScope::of(*m_deps.scope).tagFiltersProvider(), &AsyncProviderBase::stateChanged, this, again);
}

void PersistentTitleBarState::rebuild()
{
    // The setters call this before the object is complete too. Their values then wait in
    // `m_inputs` until `attach()` makes the first real run, so the order in which QML sets the
    // properties does not matter.
    if (!m_complete || !m_deps.scope)
        return;
    AppScope &scope = *m_deps.scope;
    NavigationScope &navigation = NavigationScope::of(scope);
    LayoutMetrics *metrics = RuntimeScope::of(scope).layoutMetricsProvider();
    const AssetFilter filter = navigation.filterProvider()->state();
    const NavigationState entry = navigation.filterHistoryProvider()->currentState();

    // Working on a copy leaves `m_inputs` holding just what the setters stored, while pane widths
    // and filter flags are read anew on each run.
    TitleBarLayout::Inputs in = m_inputs;
    in.contentAreaOffset = metrics->contentAreaOffset();
    in.contentAreaWidth = metrics->contentAreaWidth();
    in.primarySidebarWidth = metrics->primarySidebarWidth();
    in.automationsFilter = filter.is<AssetFilter_Automations>();
    in.allTagsFilter = filter.is<AssetFilter_AllTags>();
    // Points into the local `entry`, so it must not outlive this call; it is null for any entry
    // other than a detail view.
    const auto *detail = std::get_if<DetailViewState>(&entry);
    in.detailView = detail != nullptr;
    m_layout = TitleBarLayout::compute(in);

    std::optional<Asset> detailAsset;
    if (detail) {
        QList<Asset> loaded;
        // Without a grid, or before its assets are there, the list stays empty and only the
        // selected asset can match.
        if (AssetGridNotifier *grid = GridScope::of(scope).assetGridProvider())
            loaded = grid->state().assets.value_or(QList<Asset>());
        detailAsset = TitleBarLayout::resolveDetailAsset(detail->assetId, loaded,
                                                         SelectionScope::of(scope).selectedAssetProvider()->state());
    }

    TitleBarGeometry geometry;
    geometry.availableWidth = m_layout.availableWidth;
    geometry.leftGroupX = m_layout.leftGroupX;
    geometry.leftInset = m_layout.leftInset;
    geometry.searchX = m_layout.searchX;
    geometry.searchWidth = m_layout.searchWidth;
    geometry.showsSearchField = m_layout.showsSearchField;
    geometry.showsBreadcrumb = m_layout.showsBreadcrumb;
    geometry.dragRegionX = m_layout.dragRegionX;
    geometry.showsDetailGlass = m_layout.showsDetailGlass;
    geometry.contentAreaOffset = in.contentAreaOffset;
    geometry.contentAreaWidth = in.contentAreaWidth;
    geometry.showsLibraryMenu = m_layout.showsLibraryMenu;
    geometry.libraryMenuX = m_layout.libraryMenuX;
    geometry.libraryMenuWidth = m_layout.libraryMenuWidth;
    geometry.rightGroup = rightGroupName(m_layout.rightGroup);
    geometry.detailView = in.detailView;
    // Many of the signals that lead here leave the layout as it was, such as a renamed folder, and
    // the comparison spares QML those updates. The new value is stored before the signal so that
    // handlers read it.
    if (!(geometry == m_geometry)) {
        m_geometry = geometry;
        emit geometryChanged();
    }

    const QLocale locale(m_language);
    const auto texts = lookupAppLocalizations(locale);
    TitleBarLayout::BreadcrumbInputs crumbs{entry, detailAsset, std::nullopt, std::nullopt, texts->titleBarAsset()};
    if (const auto &folder = SmartFoldersScope::of(scope).activeSmartFolderProvider()->state())
        crumbs.smartFolderName = folder->name;
    // Tag group and detail entries need no label, because `breadcrumbText()` answers them before
    // it looks at one.
    if (std::holds_alternative<FilterState>(entry) || std::holds_alternative<PageState>(entry)
        || std::holds_alternative<AssetGraphState>(entry))
        crumbs.filterLabel = navigation.localizedLabel(filter, locale);
    // No breadcrumb and an empty one are the same from here on: both become an empty string.
    const QString text = TitleBarLayout::breadcrumbText(crumbs).value_or(QString());
    if (text != m_breadcrumb) {
        m_breadcrumb = text;
        emit breadcrumbChanged();
    }
    // The old id has to be read before the asset is replaced. The asset is stored on every run but
    // the signal depends on the id alone, so new data for the same asset does not raise it.
    const QString previousId = detailAssetId();
    m_detailAsset = std::move(detailAsset);
    if (detailAssetId() != previousId)
        emit detailAssetIdChanged();
}

void PersistentTitleBarState::refresh()
{
    if (!m_deps.scope)
        return;
    AppScope &scope = *m_deps.scope;
    // In this order, and none waits for the one before.
    [](std::function<QCoro::Task<void>()> rebuild) -> QCoro::Task<void> {
        // The function is the coroutine's own parameter, so its frame keeps it alive while the
        // rebuild runs, even if this object is destroyed meanwhile. Nothing awaits the task, so a
        // failure is logged here and does not hold up the steps below.
        try {
            co_await rebuild();
        } catch (const std::exception &e) {
            qCWarning(lcTitleBar).noquote() << "[TitleBar] Search index rebuild failed:" << e.what();
        }
    }(m_deps.rebuildSearchIndex);
    if (AssetGridNotifier *grid = GridScope::of(scope).assetGridProvider())
        grid->refreshAssets();
    // Passed as a `QPointer` parameter for the same reason; if there is no object, the task ends
    // before the check starts.
    [](QPointer<MissingAssets> missing) -> QCoro::Task<void> {
        if (!missing)
            co_return;
        try {
            co_await missing->verifyReferencedAssets();
        } catch (const std::exception &e) {
            qCWarning(lcTitleBar).noquote() << "[TitleBar] Missing-file check failed:" << e.what();
        }
    }(AssetsScope::of(scope).missingAssetsProvider());
}

QString PersistentTitleBarState::panelToggleTooltip(bool leftSide, bool panelVisible)
{
    return TitleBarLayout::panelToggleTooltip(leftSide, panelVisible);
}
