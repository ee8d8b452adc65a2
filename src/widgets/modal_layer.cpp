#include "widgets/modal_layer.h"

#include <QQuickWindow>
#include <algorithm>

namespace {

// The live layers of every window, in no order; each answers for its own window.
QList<ModalLayer *> &liveLayers()
{
    static QList<ModalLayer *> layers;
    return layers;
}

quint64 nextShowing()
{
    static quint64 counter = 0;
    return ++counter;
}

} // namespace

ModalLayer::ModalLayer(QQuickItem *parent) : QQuickItem(parent)
{
    liveLayers().append(this);
}

ModalLayer::~ModalLayer()
{
    liveLayers().removeOne(this);
}

void ModalLayer::setKeyTarget(QQuickItem *target)
{
    if (m_keyTarget == target)
        return;
    m_keyTarget = target;
    emit keyTargetChanged();
}

void ModalLayer::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        noteShown();
}

void ModalLayer::noteShown()
{
    // The layer shown last lies on top: dialogs and popups open above what was open before.
    const bool showing = window() && isVisible();
    if (!showing)
        m_shownAt = 0;
    else if (m_shownAt == 0)
        m_shownAt = nextShowing();
}

QQuickItem *ModalLayer::resolvedKeyTarget() const
{
    if (m_keyTarget)
        return m_keyTarget;
    // Qt's overlay keeps a popup's dimmer directly below the popup's own item.
    QQuickItem *holder = parentItem();
    if (!holder)
        return nullptr;
    const QList<QQuickItem *> siblings = holder->childItems();
    const qsizetype at = siblings.indexOf(const_cast<ModalLayer *>(this));
    return at >= 0 && at + 1 < siblings.size() ? siblings.at(at + 1) : nullptr;
}

QQuickItem *ModalLayer::keyOwner(QQuickWindow *window)
{
    const ModalLayer *top = nullptr;
    for (const ModalLayer *layer : liveLayers()) {
        // Visibility is read now: an ancestor hidden since the layer was shown hides it too.
        if (layer->window() != window || layer->m_shownAt == 0 || !layer->isVisible())
            continue;
        if (!top || layer->m_shownAt > top->m_shownAt)
            top = layer;
    }
    return top ? top->resolvedKeyTarget() : nullptr;
}

bool ModalLayer::liesAbove(const QQuickItem *item, const QQuickItem *owner)
{
    // Only between popups of Qt's overlay: a dialog of our own shows a layer of its own.
    const QQuickItem *layer = owner ? owner->parentItem() : nullptr;
    if (!item || !layer || !layer->inherits("QQuickOverlay"))
        return false;
    const QQuickItem *top = item;
    while (top && top->parentItem() != layer)
        top = top->parentItem();
    if (!top || top == owner || !top->inherits("QQuickPopupItem"))
        return false;
    // Painted later: a higher z, or the same z and added to the layer after it.
    if (top->z() != owner->z())
        return top->z() > owner->z();
    const QList<QQuickItem *> siblings = layer->childItems();
    return siblings.indexOf(const_cast<QQuickItem *>(top)) > siblings.indexOf(const_cast<QQuickItem *>(owner));
}
