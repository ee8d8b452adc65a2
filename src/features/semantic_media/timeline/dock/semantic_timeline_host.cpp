/*
 * Answers one yes-or-no question from a scope and a MIME type, worked out afresh on each read
 * rather than stored. A setter that gets a new value emits its own signal and then publishes; a
 * state change of the visibility provider publishes too.
 */
#include "semantic_timeline_host.h"

#include "core/providers/app_scope.h"
#include "core/settings/release_feature_visibility.h"
#include "core/settings/settings_scope.h"
#include "features/media_tools/model/media_tool_catalog.h"

SemanticTimelineHost::SemanticTimelineHost(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

AppScope *SemanticTimelineHost::scope() const
{
    return m_scope;
}

void SemanticTimelineHost::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    // Cut the old provider's connection first, or a scope no longer held could still trigger
    // publish().
    disconnect(m_visibilityWatch);
    m_scope = scope;
    if (m_scope) {
        auto *visibility = SettingsScope::of(*m_scope).desktopReleaseFeatureVisibilityProvider();
        m_visibilityWatch = connect(visibility, &AsyncProviderBase::stateChanged, this, &SemanticTimelineHost::publish);
        // Read after connecting, so a state change set off by the read is not missed.
        visibility->read();
    }
    emit scopeChanged();
    publish();
}

void SemanticTimelineHost::setMimeType(const QString &mimeType)
{
    if (m_mimeType == mimeType)
        return;
    m_mimeType = mimeType;
    emit mimeTypeChanged();
    publish();
}

bool SemanticTimelineHost::shown() const
{
    if (!m_scope)
        return false;
    const MediaAssetKind kind = mediaAssetKindFromMimeType(m_mimeType);
    if (kind != MediaAssetKind::video && kind != MediaAssetKind::audio)
        return false;
    return SettingsScope::of(*m_scope).desktopReleaseFeatureVisibilityProvider()->current().betaFeaturesEnabled;
}
