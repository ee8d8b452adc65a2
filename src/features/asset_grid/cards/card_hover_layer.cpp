/*
 * Holds what the card and its hover layer tell each other, and announces each change. Every setter
 * returns early on an equal value and otherwise stores before it emits, so a handler reads the new
 * value and a binding that writes the same value back ends there.
 */
#include "card_hover_layer.h"

#include "core/providers/app_scope.h"
#include "grid_cell_actions.h"

// Scope, actions and backdrop sit in QPointers: once such an object is destroyed these getters
// return null, without a change signal.
AppScope *CardHoverLayer::scope() const { return m_scope; }
GridCellActions *CardHoverLayer::actions() const { return m_actions; }

void CardHoverLayer::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

void CardHoverLayer::setAsset(const CardAsset &asset)
{
    if (asset == m_asset)
        return;
    m_asset = asset;
    emit assetChanged();
}

void CardHoverLayer::setActions(GridCellActions *actions)
{
    if (actions == m_actions)
        return;
    m_actions = actions;
    emit actionsChanged();
}

void CardHoverLayer::setButtonWidth(double width)
{
    if (width == m_buttonWidth)
        return;
    m_buttonWidth = width;
    emit buttonWidthChanged();
}

void CardHoverLayer::setSuppressHoverPlayback(bool value)
{
    if (value == m_suppressHoverPlayback)
        return;
    m_suppressHoverPlayback = value;
    emit suppressHoverPlaybackChanged();
}

void CardHoverLayer::setBackdrop(QQuickItem *item)
{
    if (item == m_backdrop)
        return;
    m_backdrop = item;
    emit backdropChanged();
}

void CardHoverLayer::setAnyOverlayShowing(bool value)
{
    if (value == m_anyOverlayShowing)
        return;
    m_anyOverlayShowing = value;
    emit anyOverlayShowingChanged();
}
