/*
 * Shares one component per window through a slot object parented to the window's AppScope. Each
 * source finds the slot through its scope, writes into it and passes the slot's changed() on as
 * its own layerChanged, so sources of one scope agree. A layer written before the scope waits in
 * m_pending.
 */
#include "card_hover_layer_source.h"

#include "core/providers/app_scope.h"

namespace {

// The window's one slot, a child of its scope made on first use.
class CardHoverLayerSlot : public QObject {
    Q_OBJECT
public:
    static CardHoverLayerSlot &of(AppScope &scope)
    {
        if (auto *existing = scope.findChild<CardHoverLayerSlot *>(QString(), Qt::FindDirectChildrenOnly))
            return *existing;
        return *new CardHoverLayerSlot(&scope);
    }
    using QObject::QObject;
    QPointer<QQmlComponent> layer;
signals:
    void changed();
};

} // namespace

AppScope *CardHoverLayerSource::scope() const { return m_scope; }

void CardHoverLayerSource::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    // Connect before handing over the pending layer, so this source also hears the slot change.
    follow();
    if (m_scope && m_pending)
        setLayer(m_pending);
    emit scopeChanged();
    emit layerChanged();
}

QQmlComponent *CardHoverLayerSource::layer() const
{
    return m_scope ? CardHoverLayerSlot::of(*m_scope).layer.data() : nullptr;
}

void CardHoverLayerSource::setLayer(QQmlComponent *layer)
{
    if (!m_scope) {
        m_pending = layer;
        return;
    }
    m_pending = nullptr;
    CardHoverLayerSlot &slot = CardHoverLayerSlot::of(*m_scope);
    if (slot.layer == layer)
        return;
    slot.layer = layer;
    emit slot.changed();
}

void CardHoverLayerSource::follow()
{
    // Without this, a source moved to another scope would still report the old window's changes.
    QObject::disconnect(m_connection);
    if (m_scope)
        m_connection = connect(&CardHoverLayerSlot::of(*m_scope), &CardHoverLayerSlot::changed, this, &CardHoverLayerSource::layerChanged);
}

#include "card_hover_layer_source.moc"
