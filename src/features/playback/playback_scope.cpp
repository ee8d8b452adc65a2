/*
 * Builds the playback services on demand and ties them to the application scope. The services
 * share one registry, which has to outlive them, and each is given the preview settings.
 */
#include "playback_scope.h"

#include "detail_player_service.h"
#include "hover_player_service.h"
#include "player_registry.h"
#include "presentation_player_service.h"

#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"

// Creates the scope on the first call and finds it again among the direct children later, so no
// separate pointer is kept.
PlaybackScope &PlaybackScope::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<PlaybackScope *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new PlaybackScope(scope);
}

PlaybackScope::PlaybackScope(AppScope &scope) : QObject(&scope), m_scope(scope), m_registry(new PlayerRegistry(this)) {}

// Left to QObject, children would go in creation order, the registry first. Deleting a service
// never built is harmless, its pointer being null.
PlaybackScope::~PlaybackScope()
{
    // The service hands its player to the registry on the way out, so it goes first.
    delete m_detail;
    delete m_presentation;
    delete m_hover;
}

DetailPlayerService *PlaybackScope::detailPlayerServiceProvider()
{
    // The QPointer clears itself if the service is destroyed elsewhere, so the next call builds a
    // new one.
    if (!m_detail)
        m_detail = new DetailPlayerService({.registry = m_registry, .settings = SettingsScope::of(m_scope).previewSettingsProvider()}, this);
    return m_detail;
}

PresentationPlayerService *PlaybackScope::presentationPlayerServiceProvider()
{
    if (!m_presentation)
        m_presentation = new PresentationPlayerService(
            {.registry = m_registry, .settings = SettingsScope::of(m_scope).previewSettingsProvider()}, this);
    return m_presentation;
}

HoverPlayerService *PlaybackScope::hoverPlayerServiceProvider()
{
    if (!m_hover)
        m_hover = new HoverPlayerService({.registry = m_registry, .settings = SettingsScope::of(m_scope).previewSettingsProvider()}, this);
    return m_hover;
}
