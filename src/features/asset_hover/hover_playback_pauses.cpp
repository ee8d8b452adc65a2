/*
 * Connects the drag state and the grid zoom of one window scope to a single shared handler. The
 * scope is also the context of both connections, so they end with it and need no undoing by hand.
 */
#include "hover_playback_pauses.h"

#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/providers/app_scope.h"
#include "features/asset_grid/cards/asset_hover_provider.h"
#include "features/drag_drop/drag_state.h"
#include "features/playback/hover_player_service.h"
#include "features/playback/playback_scope.h"

#include <QPointer>

namespace hover_playback {

void installPauses(AppScope &scope)
{
    QPointer<AppScope> guard(&scope);
    auto giveWay = [guard] {
        if (!guard)
            return;
        AssetHoverScope::of(*guard).assetHoverProvider()->clear();
        PlaybackScope::of(*guard).hoverPlayerServiceProvider()->pauseForDrag();
    };
    QObject::connect(&DragState::of(scope), &DragState::starting, &scope, giveWay);
    GridZoomInteraction *zoom = CenterPanelScope::of(scope).gridZoomInteractionProvider();
    QObject::connect(zoom, &GridZoomInteraction::stateChanged, &scope, [zoom = QPointer<GridZoomInteraction>(zoom), giveWay] {
        // A change that leaves the zoom without a state is ignored; each change while one is set
        // runs the handler again.
        if (zoom && zoom->state())
            giveWay();
    });
}

} // namespace hover_playback
