/*
 * Follows one asset by its id and reduces what is known of it to a status. A new scope, a new id
 * or a library switch runs follow(), which drops the old entry with its connections and looks the
 * asset up again. A state change of the entry or of the missing-assets provider runs update(),
 * which derives the status afresh and passes a ready asset on to the sources.
 */
#include "ui/board_asset_card.h"

#include "core/assets/assets_scope.h"
#include "core/providers/app_scope.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"

BoardAssetCard::BoardAssetCard(QObject *parent) : QObject(parent) {}

BoardAssetCard::~BoardAssetCard() = default;

AppScope *BoardAssetCard::scope() const
{
    return m_scope;
}

void BoardAssetCard::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    // The old scope may live on, and its switches must no longer reach this card.
    QObject::disconnect(m_switchWatch);
    if (m_scope)
        m_switchWatch = connect(m_scope, &AppScope::librarySwitched, this, &BoardAssetCard::follow);
    emit scopeChanged();
    follow();
}

void BoardAssetCard::setAssetId(const QString &id)
{
    if (id == m_assetId)
        return;
    m_assetId = id;
    emit assetIdChanged();
    follow();
}

AssetThumbnailSources *BoardAssetCard::sources() const
{
    return m_sources;
}

void BoardAssetCard::setSources(AssetThumbnailSources *sources)
{
    if (sources == m_sources)
        return;
    m_sources = sources;
    emit sourcesChanged();
    // The new sources have not been given the asset yet; this does it even when the status stays
    // the same.
    update();
}

void BoardAssetCard::follow()
{
    // Dropping the shared pointer need not destroy the entry, so its connection is ended
    // explicitly.
    QObject::disconnect(m_entryWatch);
    QObject::disconnect(m_missingWatch);
    m_entry.reset();
    if (m_scope && m_scope->library() && !m_assetId.isEmpty()) {
        auto &assets = AssetsScope::of(*m_scope);
        m_entry = assets.assetByIdProvider().get(m_assetId);
        m_entryWatch = connect(m_entry.get(), &AsyncProviderBase::stateChanged, this, &BoardAssetCard::update);
        m_missingWatch = connect(assets.missingAssetsProvider(), &AsyncProviderBase::stateChanged, this, &BoardAssetCard::update);
        m_entry->read();
    }
    update();
}

void BoardAssetCard::update()
{
    Status next = Status::Loading;
    if (m_entry) {
        const auto &state = m_entry->state();
        // Tested before the value, so an error decides the status even if a value is present.
        if (state.hasError()) {
            next = Status::Failed;
        } else if (state.hasValue()) {
            const auto &asset = state.value();
            bool missing = !asset || asset->isMissing;
            if (!missing && m_scope) {
                const auto *ids = AssetsScope::of(*m_scope).missingAssetsProvider()->peek().valueOrNull();
                // While the missing list has no value, ids is null and the asset's own flag
                // decides alone.
                missing = ids && ids->contains(m_assetId);
            }
            next = missing ? Status::Unavailable : Status::Ready;
            // Outside the status comparison below, so changed asset data reaches the sources while
            // the status stays Ready.
            if (next == Status::Ready && m_sources) {
                m_sources->setScope(m_scope);
                m_sources->setAsset(*asset);
            }
        }
    }
    if (next != m_status) {
        m_status = next;
        emit statusChanged();
    }
}
