/*
 * Decides whether a drag over a grid card may be linked to it and reports the drop. Enter and move
 * events go through answer, which accepts only if othersOf leaves at least one id; dropEvent
 * repeats that test, because linking may have begun since the last move. dragOver turns on with an
 * accepted enter and off on leave or drop.
 */
#include "droppable_asset_relationship_wrapper.h"

#include "draggable_asset_data.h"

#include <QMimeData>

DroppableAssetRelationshipWrapper::DroppableAssetRelationshipWrapper(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemAcceptsDrops, true);
}

void DroppableAssetRelationshipWrapper::setAssetId(const QString &id)
{
    if (m_assetId == id)
        return;
    m_assetId = id;
    emit assetIdChanged();
}

void DroppableAssetRelationshipWrapper::setLinking(bool linking)
{
    if (m_linking == linking)
        return;
    m_linking = linking;
    emit linkingChanged();
}

void DroppableAssetRelationshipWrapper::setDragOver(bool over)
{
    if (m_dragOver == over)
        return;
    m_dragOver = over;
    emit dragOverChanged();
}

QStringList DroppableAssetRelationshipWrapper::othersOf(const QMimeData &mime, const QString &assetId)
{
    const std::optional<DraggableAssetData> data = AssetDrag::readOwn(mime);
    if (!data)
        return {};
    QStringList others;
    // For card B, dragged ids A, B, A, C give A, C; a drag of B alone gives nothing and is
    // refused.
    for (const QString &id : data->assetIds)
        if (id != assetId && !id.isEmpty() && !others.contains(id))
            others.append(id);
    return others;
}

bool DroppableAssetRelationshipWrapper::answer(QDragMoveEvent *event) const
{
    // A card does not take itself, nor anything while its link choice runs.
    if (m_linking || othersOf(*event->mimeData(), m_assetId).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void DroppableAssetRelationshipWrapper::dragEnterEvent(QDragEnterEvent *event)
{
    if (answer(event))
        setDragOver(true);
}

void DroppableAssetRelationshipWrapper::dragMoveEvent(QDragMoveEvent *event)
{
    // Each move needs its own answer, as the event carries its own accepted state.
    answer(event);
}

void DroppableAssetRelationshipWrapper::dragLeaveEvent(QDragLeaveEvent *)
{
    setDragOver(false);
}

void DroppableAssetRelationshipWrapper::dropEvent(QDropEvent *event)
{
    setDragOver(false);
    const QStringList others = m_linking ? QStringList() : othersOf(*event->mimeData(), m_assetId);
    if (others.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The event's position is relative to this item, so it is mapped to the scene before it is
    // sent.
    emit assetsDropped(others, mapToScene(event->position()));
}
