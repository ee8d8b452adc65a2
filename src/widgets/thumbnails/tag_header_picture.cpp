/*
 * A setter that gets a new value stores it, announces it and restarts, which settles on the tag
 * icon or starts a lookup. Lookups are coroutines and may overlap, so each carries the generation
 * it was started under, and a superseded one ends without touching the thumbnail or the status.
 */
#include "tag_header_picture.h"

#include "api/assets/read.h"
#include "asset_thumbnail_sources.h"

void TagHeaderPicture::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    emit inputsChanged();
    restart();
}

void TagHeaderPicture::setAssetId(const QString &id)
{
    if (id == m_assetId)
        return;
    m_assetId = id;
    emit inputsChanged();
    restart();
}

void TagHeaderPicture::setThumbnail(AssetThumbnailSources *thumbnail)
{
    if (thumbnail == m_thumbnail)
        return;
    m_thumbnail = thumbnail;
    emit inputsChanged();
    restart();
}

void TagHeaderPicture::restart()
{
    // The bump comes before the empty check, so clearing the id also retires a lookup still
    // running.
    const quint64 generation = ++m_generation;
    if (m_assetId.isEmpty()) {
        setStatus(Status::TagIcon);
        return;
    }
    setStatus(Status::Loading);
    lookUp(generation, m_assetId);
}

QCoro::Task<void> TagHeaderPicture::lookUp(quint64 generation, QString id)
{
    QPointer<TagHeaderPicture> self(this);
    const quint64 epoch = m_scope ? m_scope->libraryEpoch() : 0;
    std::optional<Asset> asset;
    try {
        auto reading = api::getAssetById(id);
        asset = co_await reading;
    } catch (const std::exception &) {
        // Shown as the outlined icon, like an asset that is gone.
    }
    // `self` is tested first because the members may be gone after the await.
    if (!self || generation != m_generation || (m_scope && m_scope->libraryEpoch() != epoch))
        co_return;
    if (asset && m_thumbnail) {
        m_thumbnail->setScope(m_scope);
        m_thumbnail->setAsset(*asset);
    }
    setStatus(asset && m_thumbnail ? Status::Picture : Status::Missing);
}

void TagHeaderPicture::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}
