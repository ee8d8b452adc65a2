/*
 * Sorts drags over a sidebar row into own assets, outside content or refusal, and emits the
 * matching signal on drop. routeFor is the single decision point: answer uses it for enter and
 * move events, and dropEvent asks it again before choosing what to emit. Outside content is
 * repacked by externalDrop into a map, while own assets are read back through AssetDrag.
 */
#include "droppable_folder_wrapper.h"

#include "browser_transfer.h"
#include "draggable_asset_data.h"

#include <QMimeData>

DroppableFolderWrapper::DroppableFolderWrapper(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemAcceptsDrops, true);
}

void DroppableFolderWrapper::setAcceptsExternal(bool accepts)
{
    if (m_acceptsExternal == accepts)
        return;
    m_acceptsExternal = accepts;
    emit acceptsExternalChanged();
}

void DroppableFolderWrapper::setDragOver(bool over)
{
    if (m_dragOver == over)
        return;
    m_dragOver = over;
    emit dragOverChanged();
}

// The checks run from most to least specific, and the first match wins. The refusal of a foreign
// drag with our assets format must come before the external check, or such a drag that also lists
// files would be taken as an outside drop.
DroppableFolderWrapper::Route DroppableFolderWrapper::routeFor(const QMimeData &mime, bool acceptsExternal)
{
    // A web item of this application goes with the outside drops, into this folder.
    if (acceptsExternal && BrowserImportItem::fromMime(mime))
        return Route::external;
    if (AssetDrag::isOwnDrag(mime))
        return Route::ownAssets;
    // Another process's drag that claims to carry our assets is not ours.
    if (mime.hasFormat(QLatin1String(AssetDrag::kAssetsMimeType)))
        return Route::refuse;
    if (acceptsExternal && AssetDrag::hasExternalFileItems(mime.formats()))
        return Route::external;
    return Route::refuse;
}

QVariantMap DroppableFolderWrapper::externalDrop(const QMimeData &mime)
{
    QVariantList urls;
    for (const QUrl &url : mime.urls())
        urls.append(url);
    QVariantMap drop{{QStringLiteral("urls"), urls},
                     {QStringLiteral("text"), mime.text()},
                     {QStringLiteral("html"), mime.html()},
                     {QStringLiteral("formats"), mime.formats()}};
    // The webItem key is present only when the item's own format parses, so its absence means the
    // receiver has just the general fields.
    if (const auto item = BrowserImportItem::fromMime(mime))
        drop.insert(QStringLiteral("webItem"), item->toVariant());
    return drop;
}

bool DroppableFolderWrapper::answer(QDragMoveEvent *event) const
{
    // Every drag taken here is offered the copy operation, any other none.
    if (routeFor(*event->mimeData(), m_acceptsExternal) == Route::refuse) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void DroppableFolderWrapper::dragEnterEvent(QDragEnterEvent *event)
{
    if (answer(event))
        setDragOver(true);
}

void DroppableFolderWrapper::dragMoveEvent(QDragMoveEvent *event)
{
    answer(event);
}

void DroppableFolderWrapper::dragLeaveEvent(QDragLeaveEvent *event)
{
    Q_UNUSED(event)
    setDragOver(false);
}

void DroppableFolderWrapper::dropEvent(QDropEvent *event)
{
    setDragOver(false);
    const QMimeData &mime = *event->mimeData();
    switch (routeFor(mime, m_acceptsExternal)) {
    case Route::refuse:
        event->ignore();
        return;
    case Route::external:
        event->setDropAction(Qt::CopyAction);
        event->accept();
        emit externalDropped(externalDrop(mime));
        return;
    case Route::ownAssets:
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // An exception must not leave a Qt event handler, so a failed read becomes dropFailed; the
        // event has already been accepted by then.
        try {
            const std::optional<DraggableAssetData> data = AssetDrag::readOwn(mime);
            // A drag without a source folder is reported with an empty sourceFolderId, since the
            // signal carries a plain string.
            if (data && !data->assetIds.isEmpty())
                emit assetsDropped(data->assetIds, data->sourceFolderId.value_or(QString()));
        } catch (const std::exception &e) {
            emit dropFailed(QString::fromUtf8(e.what()));
        }
        return;
    }
}
