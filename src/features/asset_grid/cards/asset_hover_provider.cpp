/*
 * Holds the window's shared asset ids as children of its AppScope. AssetHoverScope::of finds or
 * makes the one holder; its states notify only on a real change.
 */
#include "asset_hover_provider.h"

#include "core/providers/app_scope.h"

void AssetIdState::setAssetId(const QString &assetId)
{
    if (assetId == m_assetId)
        return;
    // Stored before the signal, so a handler that reads assetId() already gets the new id.
    m_assetId = assetId;
    emit assetIdChanged();
}

void AssetIdState::release(const QString &owner)
{
    if (!owner.isEmpty() && m_assetId == owner)
        clear();
}

AssetHoverScope &AssetHoverScope::of(AppScope &scope)
{
    // The constructor parents the new object to the scope, which is how the next call finds it
    // here.
    if (auto *existing = scope.findChild<AssetHoverScope *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AssetHoverScope(scope);
}

AssetHoverScope::AssetHoverScope(AppScope &scope)
    : QObject(&scope)
    , m_hover(new AssetHover(this))
    , m_overlay(new AssetIdState(this))
    , m_picker(new AssetIdState(this))
    , m_rename(new AssetIdState(this))
{
    m_hover->setObjectName(QStringLiteral("assetHoverProvider"));
    m_overlay->setObjectName(QStringLiteral("activeHoverOverlayAssetIdProvider"));
    m_picker->setObjectName(QStringLiteral("activeReactionPickerAssetIdProvider"));
    m_rename->setObjectName(QStringLiteral("assetRenameIdProvider"));
}
