/*
 * Turns the engine's port into a base address and builds asset file addresses from it, giving
 * nothing until a port is set.
 */
#include "core/runtime/runtime_context.h"

void LocalServerState::setPort(int port)
{
    m_baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    emit stateChanged();
}

std::optional<QString> LocalServerState::getAssetFileUrl(const QString &assetId) const
{
    if (!m_baseUrl)
        return std::nullopt;
    return *m_baseUrl + QStringLiteral("/api/assets/") + assetId + QStringLiteral("/file");
}
