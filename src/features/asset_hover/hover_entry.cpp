/*
 * Works out the preview kind again whenever the scope, the asset or the drag state changes, and
 * signals it just when the result differs. All three paths end in update(), which reads the
 * current state afresh.
 */
#include "hover_entry.h"

#include "core/providers/app_scope.h"
#include "features/drag_drop/drag_state.h"
#include "logic/hover_preview_rules.h"

HoverEntry::HoverEntry(QObject *parent) : QObject(parent) {}

AppScope *HoverEntry::scope() const { return m_scope; }

void HoverEntry::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    // Drops the old scope's drag connection first, or drags there would go on triggering updates
    // here.
    m_connections.disconnectAll();
    m_scope = scope;
    if (m_scope) {
        DragState &drag = DragState::of(*m_scope);
        m_connections << connect(&drag, &DragState::activeChanged, this, &HoverEntry::update);
    }
    emit scopeChanged();
    update();
}

void HoverEntry::setAsset(const CardAsset &asset)
{
    if (asset == m_asset)
        return;
    m_asset = asset;
    emit assetChanged();
    update();
}

void HoverEntry::update()
{
    // Starting from None means that a card without an asset loses its preview.
    Kind next = Kind::None;
    if (const auto &asset = m_asset.asset()) {
        const bool dragging = m_scope && DragState::of(*m_scope).active();
        switch (HoverRules::previewKindFor(asset->filename, asset->isAnimated, dragging)) {
        case HoverRules::PreviewKind::video: next = Kind::Video; break;
        case HoverRules::PreviewKind::image: next = Kind::Image; break;
        case HoverRules::PreviewKind::audio: next = Kind::Audio; break;
        case HoverRules::PreviewKind::none: break;
        }
    }
    // Going from one image to another emits assetChanged but no kindChanged, so what hangs on the
    // kind stays up.
    if (next == m_kind)
        return;
    m_kind = next;
    emit kindChanged();
}
