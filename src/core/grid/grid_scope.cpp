/*
 * Creates the window's selection and image version counters and ties the selection to events that
 * make its ids stale: a library switch and a filter about to be replaced. The constructor asks for
 * the navigation scope, so that part must exist first. The asset grid comes in a second step, and
 * its provider is null until then.
 */
#include "core/grid/grid_scope.h"

#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/grid/media_versions.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/providers/provider.h"
#include "core/providers/scope_part.h"

GridScope &GridScope::of(const AppScope &scope)
{
    return scopePart(scope.domains().grid);
}

GridScope::GridScope(AppScope &scope, Dependencies deps) : QObject(&scope), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("grid"));
    m_selection = new GridSelectionNotifier(this);
    m_selection->setObjectName(QStringLiteral("gridSelectionProvider"));
    // Ids of the previous library must not stay selected: Delete and the menus act on them.
    scope.onLibrarySwitch(this, [this] { m_selection->deselectAll(); });
    // A new filter shows other cards: none of the previous ones stays selected.
    connect(NavigationScope::of(scope).filterProvider(), &CurrentFilterNotifier::filterReplacing, m_selection,
            &GridSelectionNotifier::deselectAll);
    m_thumbnailVersion = new ThumbnailVersion(this);
    m_thumbnailVersion->setObjectName(QStringLiteral("thumbnailVersionProvider"));
    m_colorVersion = new ColorVersion(this);
    m_colorVersion->setObjectName(QStringLiteral("colorVersionProvider"));
}

void GridScope::buildAssetGrid(AppScope &scope)
{
    // A factory from the dependencies wins; otherwise the core's own notifier is made, with this
    // scope as its parent.
    m_assetGrid = m_deps.makeAssetGrid ? m_deps.makeAssetGrid(scope, this) : new AssetGridNotifier(scope, this);
}

void GridScope::clearDecodedImageCache()
{
    // Without a cache hook this does nothing; calling an empty std::function would throw.
    if (m_deps.clearDecodedImages)
        m_deps.clearDecodedImages();
}
