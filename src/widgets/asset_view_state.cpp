/*
 * Stores what QML sets and remakes the state's links when the scope or the asset changes. A new
 * dialog host is only stored and announced.
 */
#include "asset_view_state.h"

#include "core/providers/app_scope.h"
#include "widgets/qml_dialog.h"

AssetViewState::AssetViewState(QObject *parent) : QObject(parent) {}

AssetViewState::~AssetViewState() = default;

AppScope *AssetViewState::scope() const
{
    return m_scope;
}

void AssetViewState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    // Stored before the signal and the relinking, so listeners and follow both read the new scope.
    m_scope = scope;
    emit scopeChanged();
    refollow();
}

DialogHost *AssetViewState::dialogs() const
{
    return m_dialogs;
}

void AssetViewState::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

void AssetViewState::setAssetId(const QString &id)
{
    if (m_assetId == id)
        return;
    m_assetId = id;
    emit assetIdChanged();
    assetChanged();
}

void AssetViewState::refollow()
{
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    // Emptied so that follow adds its links to a fresh list.
    m_links.clear();
    follow();
}
