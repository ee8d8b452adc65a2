/*
 * Derives the strip's opacity and accent from the current scope. Opacity is copied from one
 * provider, while the accent takes two steps: followSelection() picks the colour provider of the
 * selected asset, and followColour() reads its value whenever it changes. m_dominant and
 * m_colourConnection belong together and are replaced together on each selection change.
 */
#include "details_title_bar_state.h"

#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/settings_scope.h"
#include "features/asset_grid/rules/grid_shared_palette.h"

DetailsTitleBarState::DetailsTitleBarState(QObject *parent) : QObject(parent) {}

DetailsTitleBarState::~DetailsTitleBarState() = default;

void DetailsTitleBarState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_connections.disconnectAll();
    m_scope = scope;
    if (scope) {
        m_connections << connect(SettingsScope::of(*scope).detailsPanelScrollOpacityProvider(), &DetailsPanelScrollOpacity::stateChanged,
                                 this, &DetailsTitleBarState::followOpacity);
        m_connections << connect(SelectionScope::of(*scope).selectedAssetProvider(), &SelectedAsset::stateChanged, this,
                                 &DetailsTitleBarState::followSelection);
        // The palettes belong to the library: the old one is gone after a switch.
        m_connections << connect(scope, &AppScope::librarySwitched, this, &DetailsTitleBarState::followSelection);
    }
    emit scopeChanged();
    followOpacity();
    followSelection();
}

void DetailsTitleBarState::followOpacity()
{
    const double next = m_scope ? SettingsScope::of(*m_scope).detailsPanelScrollOpacityProvider()->state() : 0.0;
    // qFuzzyCompare() is relative and hardly ever matches against 0, so both sides are shifted by
    // 1. From 0 to 1e-13 then counts as equal, while 0 to 0.3 is a change.
    if (qFuzzyCompare(next + 1, m_opacity + 1))
        return;
    m_opacity = next;
    emit opacityChanged();
}

void DetailsTitleBarState::followSelection()
{
    // The former asset's provider is let go first, so a colour that arrives late for it cannot
    // overwrite the new accent.
    disconnect(m_colourConnection);
    m_dominant.reset();
    if (m_scope) {
        const QString id = SelectionScope::of(*m_scope).selectedAssetProvider()->assetId();
        if (!id.isEmpty()) {
            m_dominant = AssetPalettes::of(*m_scope).dominantAssetColorProvider().get(id);
            m_colourConnection = connect(m_dominant.get(), &AsyncProviderBase::stateChanged, this, &DetailsTitleBarState::followColour);
            // Connected before reading, so a result that read() brings is not missed.
            m_dominant->read();
        }
    }
    // Also run with no selection, to clear the accent, and for a provider that already holds its
    // colour and may not signal again.
    followColour();
}

void DetailsTitleBarState::followColour()
{
    // Stays an invalid colour while the value is missing, which makes hasAccent() false.
    QColor next;
    if (m_dominant && m_dominant->peek().hasValue())
        next = m_dominant->peek().value();
    if (next == m_accent)
        return;
    m_accent = next;
    m_notifier.publish(*this);
}

AppScope *DetailsTitleBarState::scope() const { return m_scope; }
