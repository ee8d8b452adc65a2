/*
 * Decides when a card is hovered, lifted and showing its hover layer. Pointer calls go through
 * onHoverChanged(), which claims the window's hovered asset and shows the layer at once or after a
 * delay. The shared hover state links the cards: a claim by one makes the previous one give way in
 * onHoveredAssetChanged(). An open overlay or reaction picker of the card's own holds the hover
 * after the pointer has left, and zooms, drags and a new asset id end it through giveWay().
 */
#include "hoverable_card_state.h"

#include "asset_hover_provider.h"
#include "core/center_panel/center_control.h"
#include "core/center_panel/center_panel_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"

#include <cmath>

HoverableCardState::HoverableCardState(QObject *parent)
    : QObject(parent)
{
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, [this] {
        // A single-shot timer is already inactive when it fires, so debutPending has just turned
        // false. Hover and overlays are checked again because either may have changed during the
        // delay.
        emit debutPendingChanged();
        if (m_hovered && !otherOverlayOpen())
            setShowOverlay(true);
    });
}

HoverableCardState::~HoverableCardState()
{
    // Disconnected first, so the release below cannot call back into a card that is being
    // destroyed.
    m_connections.disconnectAll();
    // A card that goes while hovered (a new layout parks or drops cells) leaves no claim behind:
    // the asset's next card would show its hover buttons without the pointer on it.
    if (m_hovered)
        releaseHoveredAsset();
}

void HoverableCardState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    follow();
    emit scopeChanged();
}

void HoverableCardState::setAssetId(const QString &assetId)
{
    if (assetId == m_assetId)
        return;
    // A pooled cell takes another asset while it may sit under the pointer: the old asset's
    // hover ends now, not when the pointer next leaves, and the new one starts if the pointer
    // is still there.
    const bool pointerWasInside = m_pointerInside;
    // Both flags are copied before giveWay() clears them. The release must also come before
    // m_assetId changes, since it names the asset to release by that id.
    const bool wasHovered = m_hovered;
    if (m_hovered || m_showOverlay || m_pointerInside)
        giveWay();
    if (wasHovered)
        releaseHoveredAsset();
    m_assetId = assetId;
    emit assetIdChanged();
    // Going through pointerEntered() applies the zoom and overlay checks to the new asset as well.
    if (pointerWasInside && !m_assetId.isEmpty())
        pointerEntered();
}

void HoverableCardState::releaseHoveredAsset()
{
    if (m_scope)
        AssetHoverScope::of(*m_scope).assetHoverProvider()->release(m_assetId);
}

// Leaves the window's hovered asset alone: a caller that held the claim releases it itself.
// m_pointerOver stays too, so the end of a zoom can still find the pointer.
void HoverableCardState::giveWay()
{
    stopDebut();
    emit hideOverlaysRequested();
    setRaised(false);
    clearFlags();
}

void HoverableCardState::follow()
{
    m_connections.disconnectAll();
    if (!m_scope)
        return;
    auto &hover = AssetHoverScope::of(*m_scope);
    m_connections << connect(hover.assetHoverProvider(), &AssetIdState::assetIdChanged, this, &HoverableCardState::onHoveredAssetChanged);
    m_connections << connect(hover.activeReactionPickerAssetIdProvider(), &AssetIdState::assetIdChanged, this, &HoverableCardState::onPickerChanged);
    GridZoomInteraction *zoom = CenterPanelScope::of(*m_scope).gridZoomInteractionProvider();
    auto readZoom = [this, zoom = QPointer<GridZoomInteraction>(zoom)] {
        const bool now = zoom && zoom->state();
        if (now == m_zooming)
            return;
        // Stored before the calls below, because pointerEntered() returns early while m_zooming is
        // true.
        m_zooming = now;
        emit zoomingChanged();
        if (now)
            clearForZoom();
        else if (m_pointerOver)
            pointerEntered();
    };
    m_connections << connect(zoom, &GridZoomInteraction::stateChanged, this, readZoom);
    // Connecting does not report the present state, so a card created during a zoom reads it here.
    readZoom();
}

bool HoverableCardState::otherOverlayOpen() const
{
    if (!m_scope)
        return false;
    const QString open = AssetHoverScope::of(*m_scope).activeHoverOverlayAssetIdProvider()->assetId();
    // The card's own overlay does not count, so it never blocks its own hover.
    return !open.isEmpty() && open != m_assetId;
}

bool HoverableCardState::pickerOpenHere() const
{
    // Without the empty check, a cell with no asset would match the empty id of a closed picker.
    return m_scope && !m_assetId.isEmpty()
        && AssetHoverScope::of(*m_scope).activeReactionPickerAssetIdProvider()->assetId() == m_assetId;
}

std::optional<PreviewSettingsState> loadedPreviewSettings(AppScope *scope)
{
    if (!scope)
        return std::nullopt;
    const auto &value = SettingsScope::of(*scope).previewSettingsProvider()->state();
    return value.hasValue() ? std::optional<PreviewSettingsState>(value.value()) : std::nullopt;
}

std::optional<PreviewSettingsState> HoverableCardState::previewSettings() const
{
    return m_deps.previewSettings ? m_deps.previewSettings() : loadedPreviewSettings(m_scope);
}

void HoverableCardState::pointerEntered()
{
    // Recorded before the early return, so a pointer that came in during a zoom is remembered and
    // takes the hover when the zoom ends.
    m_pointerOver = true;
    if (m_zooming || otherOverlayOpen())
        return;
    setPointerInside(true);
    onHoverChanged(true);
}

void HoverableCardState::pointerExited()
{
    m_pointerOver = false;
    // Cleared even when an overlay holds the hover, because overlayClosed() and onPickerChanged()
    // read this flag to decide whether to end it.
    setPointerInside(false);
    onHoverChanged(false);
}

void HoverableCardState::overlayClosed()
{
    // onHoverChanged() still refuses to end the hover while an overlay is reported as showing, so
    // that report has to turn false before this call.
    if (!m_pointerInside)
        onHoverChanged(false);
}

void HoverableCardState::onHoverChanged(bool value)
{
    if (value && otherOverlayOpen())
        return;
    if (value == m_hovered)
        return;
    const bool overlayShowing = m_deps.anyOverlayShowing ? m_deps.anyOverlayShowing() : m_overlayShowing;
    if (!value && (overlayShowing || pickerOpenHere()))
        return; // the card stays hovered until they close
    stopDebut();
    // The flag is set before the shared state changes below. On entering, this card's own handler
    // then finds its id and stays; on leaving, it finds no hover left and returns.
    setHovered(value);
    if (!value) {
        setShowOverlay(false);
        setRaised(false);
        releaseHoveredAsset();
        return;
    }
    setRaised(true);
    if (m_scope)
        AssetHoverScope::of(*m_scope).assetHoverProvider()->setAssetId(m_assetId);
    const auto settings = previewSettings();
    if (!settings || !settings->hoverPreviewEnabled)
        return; // the card lifts but shows no hover layer
    // 299.6 ms becomes a 300 ms timer. A delay such as 0.4 rounds to 0 but still goes through the
    // timer and the event loop; 0 or less shows the layer at once.
    const double delay = settings->hoverDebutDelayMs;
    if (delay > 0) {
        startDebut(int(std::lround(delay)));
    } else if (!otherOverlayOpen()) {
        setShowOverlay(true);
    }
}

// The tiles change size under the pointer: the hovered asset is none until the pointer moves
// again, so no card keeps its hover buttons through the new layout.
void HoverableCardState::clearForZoom()
{
    // Read first, because giveWay() clears it and only a hovered card has a claim to release.
    const bool wasHovered = m_hovered;
    giveWay();
    if (wasHovered)
        releaseHoveredAsset();
}

void HoverableCardState::dragStarted()
{
    if (!m_hovered)
        return;
    // The hovered asset goes with the card's layer: no other card's preview may take it over
    // under the drag.
    giveWay();
    releaseHoveredAsset();
}

void HoverableCardState::setOverlayShowing(bool value)
{
    if (value == m_overlayShowing)
        return;
    m_overlayShowing = value;
    emit overlayShowingChanged();
}

void HoverableCardState::onHoveredAssetChanged()
{
    if (!m_scope || (!m_hovered && !m_showOverlay))
        return;
    if (AssetHoverScope::of(*m_scope).assetHoverProvider()->assetId() == m_assetId)
        return;
    // No release here: the shared id has already moved on from this card.
    giveWay();
}

void HoverableCardState::onPickerChanged()
{
    const bool here = pickerOpenHere();
    // An open picker forces hover, lift and layer on without asking for the pointer, the delay or
    // the hover settings.
    if (here) {
        stopDebut();
        setRaised(true);
        setHovered(true);
        setShowOverlay(true);
    } else if (m_pickerWasHere && !m_pointerInside) {
        onHoverChanged(false);
    }
    // Updated last, since the branch above needs the previous value: only the closing of this
    // card's own picker ends the hover, not a change of another card's.
    m_pickerWasHere = here;
}

// Uses the setters, so each flag signals only if it was set.
void HoverableCardState::clearFlags()
{
    setHovered(false);
    setShowOverlay(false);
    setPointerInside(false);
}

// Like the setters below, it ignores an equal value and stores before it signals, so handlers read
// the new state.
void HoverableCardState::setHovered(bool value)
{
    if (value == m_hovered)
        return;
    m_hovered = value;
    emit hoveredChanged();
}

void HoverableCardState::setShowOverlay(bool value)
{
    if (value == m_showOverlay)
        return;
    m_showOverlay = value;
    emit showOverlayChanged();
}

void HoverableCardState::setPointerInside(bool value)
{
    if (value == m_pointerInside)
        return;
    m_pointerInside = value;
    emit pointerInsideChanged();
}

void HoverableCardState::setRaised(bool value)
{
    if (value == m_raised)
        return;
    m_raised = value;
    emit raisedChanged();
}

void HoverableCardState::startDebut(int ms)
{
    m_hoverTimer.start(ms);
    emit debutPendingChanged();
}

void HoverableCardState::stopDebut()
{
    // The return keeps callers that stop a delay as a precaution from signalling a change that did
    // not happen.
    if (!m_hoverTimer.isActive())
        return;
    m_hoverTimer.stop();
    emit debutPendingChanged();
}

AppScope *HoverableCardState::scope() const { return m_scope; }
