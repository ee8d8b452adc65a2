#include "core/selection/selection_providers.h"

#include "api/assets/write.h"
#include "core/assets/assets_scope.h"
#include "core/selection/selection_scope.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcState)

const ContextualSelection &ContextualSelectionNotifier::select(const ContextualSelection &selection)
{
    m_state = selection;
    emit stateChanged();
    return selection;
}

void ContextualSelectionNotifier::clear()
{
    if (!m_state)
        return;
    m_state.reset();
    emit stateChanged();
}

SelectedAsset::SelectedAsset(AppScope &scope, QObject *parent) : QObject(parent), m_scope(scope) {}

namespace {

// Feeds "Recently Viewed"; the selection does not wait for it and ignores its outcome.
QCoro::Task<void> markOpened(QString assetId)
{
    try {
        co_await api::markAssetOpened(assetId);
    } catch (const std::exception &e) {
        qCDebug(lcState) << "markAssetOpened failed:" << e.what();
    }
}

} // namespace

void SelectedAsset::setState(std::optional<Asset> asset)
{
    m_state = std::move(asset);
    emit stateChanged();
}

void SelectedAsset::selectAsset(const Asset &asset)
{
    // Only a selection that moves opens an asset: the many callers that hand in a newer record
    // of the one selected would otherwise put it back into a history just cleared.
    if (!m_state || m_state->id != asset.id)
        markOpened(asset.id);
    Asset selected = asset;
    const auto &missing = AssetsScope::of(m_scope).missingAssetsProvider()->state();
    const bool isMissing = missing.hasValue() && missing.value().contains(asset.id);
    if (isMissing != asset.isMissing)
        selected = asset.withIsMissing(isMissing);
    setState(std::move(selected));
    SelectionScope::of(m_scope).contextualSelectionProvider()->select(AssetContextualSelection{});
}

void SelectedAsset::refreshSelected(const Asset &asset)
{
    if (!m_state || m_state->id != asset.id)
        return;
    const auto &missing = AssetsScope::of(m_scope).missingAssetsProvider()->peek();
    const bool isMissing = missing.hasValue() ? missing.value().contains(asset.id) : asset.isMissing;
    setState(isMissing != asset.isMissing ? asset.withIsMissing(isMissing) : asset);
}

void SelectedAsset::clearSelection()
{
    setState(std::nullopt);
    SelectionScope::of(m_scope).contextualSelectionProvider()->clear();
}

void SelectedAsset::reset()
{
    if (m_state)
        setState(std::nullopt);
}
