/*
 * Keeps one asset record in step with a scope and an id, hands its value to a thumbnail and sums
 * up its state as a status. A new scope, id or library goes through follow(), which swaps the
 * record; a new thumbnail or a change in the record needs only update(), which looks at the record
 * already held.
 */
#include "cover_asset_picture.h"

#include "asset_thumbnail_sources.h"

#include "core/assets/assets_scope.h"
#include "core/providers/app_scope.h"

CoverAssetPicture::CoverAssetPicture(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

CoverAssetPicture::~CoverAssetPicture()
{
    disconnect(m_recordConnection);
    disconnect(m_switchConnection);
}

void CoverAssetPicture::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    disconnect(m_switchConnection);
    m_scope = scope;
    if (m_scope)
        m_switchConnection = connect(m_scope, &AppScope::libraryScopeReplaced, this, &CoverAssetPicture::follow);
    if (m_thumbnail)
        m_thumbnail->setScope(scope);
    follow();
    publish();
}

void CoverAssetPicture::setAssetId(const QString &id)
{
    if (id == m_assetId)
        return;
    m_assetId = id;
    follow();
    publish();
}

void CoverAssetPicture::setThumbnail(AssetThumbnailSources *thumbnail)
{
    if (thumbnail == m_thumbnail)
        return;
    m_thumbnail = thumbnail;
    if (m_thumbnail)
        m_thumbnail->setScope(m_scope);
    update();
    publish();
}

void CoverAssetPicture::follow()
{
    // The old connection goes first, so a late change of the previous record cannot reach
    // update().
    disconnect(m_recordConnection);
    m_record.reset();
    if (m_scope && !m_assetId.isEmpty()) {
        auto record = AssetsScope::of(*m_scope).assetByIdProvider().get(m_assetId);
        // Connected before the read starts, so no change it causes is missed; the update() at the
        // end covers a value that was already there.
        m_recordConnection = connect(record.get(), &AsyncProviderBase::stateChanged, this, &CoverAssetPicture::update);
        record->read();
        m_record = record;
    }
    update();
}

void CoverAssetPicture::update()
{
    // An id without a scope, or a record whose value is an empty optional, stays at Missing.
    Status next = m_assetId.isEmpty() ? Status::None : Status::Missing;
    if (auto *record = static_cast<AsyncProvider<std::optional<Asset>> *>(m_record.get())) {
        const auto &state = record->peek();
        if (state.hasValue() && state.value()) {
            next = Status::Picture;
            if (m_thumbnail)
                m_thumbnail->setAsset(*state.value());
        } else if (!state.hasValue() && !state.hasError()) {
            next = Status::Loading;
        }
    }
    if (next != m_status) {
        m_status = next;
        publish();
    }
}

AppScope *CoverAssetPicture::scope() const { return m_scope; }
