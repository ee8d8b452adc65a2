/*
 * Binds a preview to one viewer through a list of connections that is dropped and rebuilt as a
 * whole, whether the viewer is replaced or its scope changes.
 */
#include "viewer_following_state.h"

#include "asset_display_view_state.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"

ViewerFollowingState::~ViewerFollowingState()
{
    unfollow();
}

void ViewerFollowingState::unfollow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

void ViewerFollowingState::setViewer(AssetDisplayViewState *viewer)
{
    if (viewer == m_viewer)
        return;
    m_viewer = viewer;
    // Following comes first, so that `publish` compares the properties as they stand for the new
    // viewer.
    follow();
    publish();
}

void ViewerFollowingState::follow()
{
    unfollow();
    m_scope = m_viewer ? m_viewer->scope() : nullptr;
    m_assetId.clear();
    if (!m_viewer)
        return;
    keep(connect(m_viewer, &AssetDisplayViewState::assetShown, this, [this] { assetShown(); }));
    keep(connect(m_viewer, &AssetDisplayViewState::scopeChanged, this, &ViewerFollowingState::follow));
    if (m_scope)
        keep(connect(RuntimeScope::of(*m_scope).localServerStateProvider(), &LocalServerState::stateChanged, this,
                     [this] { serverStateChanged(); }));
    // The subclass makes its own connections before it is told of the asset already on show.
    followed();
    assetShown();
}
