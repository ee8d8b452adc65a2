/*
 * Works out what the center panel shows from the filter history, its current index and the open
 * library's tag-group flag, and publishes the result to QML. Whether the scope comes from the
 * constructor or from the shell, attach() subscribes to the sources once. History and control
 * changes then rerun read(), while preview settings changes only rerun readImmersive().
 */
#include "center_panel_state.h"

#include "app/shell/shell.h"
#include "core/center_panel/center_control.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_scope.h"

// These pairs must agree in number: an entry inserted before one of them on one side only stops
// the build.
static_assert(int(CenterPanelState::TagAssets) == int(CenterPanelView::Content::tagAssets));
static_assert(int(CenterPanelState::GraphCover) == int(CenterPanelView::Cover::graph));

CenterPanelState::CenterPanelState(QObject *parent) : CenterPanelState(nullptr, parent) {}

CenterPanelState::CenterPanelState(AppScope *scope, QObject *parent) : QObject(parent), m_scope(scope)
{
    if (m_scope)
        attach();
}

void CenterPanelState::classBegin()
{
    if (m_scope)
        return;
    if (Shell *shell = Shell::of(this))
        m_scope = shell->scope();
}

void CenterPanelState::componentComplete()
{
    if (m_scope)
        attach();
}

void CenterPanelState::attach()
{
    // A scope given to the constructor has already attached; connecting again on completion would
    // run each slot twice per signal.
    if (m_attached)
        return;
    m_attached = true;
    connect(NavigationScope::of(*m_scope).filterHistoryProvider(), &FilterHistory::changed, this, &CenterPanelState::read);
    // The center controls belong to the open library: a switch brings new ones.
    connect(m_scope, &AppScope::centerControlChanged, this, &CenterPanelState::follow);
    connect(SettingsScope::of(*m_scope).previewSettingsProvider(), &AsyncProviderBase::stateChanged, this,
            &CenterPanelState::readImmersive);
    // Picks up the control that is already open and computes the first view.
    follow();
}

void CenterPanelState::follow()
{
    // The previous library's control must no longer trigger read(). On the first run there is no
    // connection yet and this does nothing.
    disconnect(m_controlConnection);
    if (CenterControl *control = m_scope ? m_scope->centerControl() : nullptr)
        m_controlConnection = connect(control, &CenterControl::isTagGroupAssetViewChanged, this, &CenterPanelState::read);
    read();
}

void CenterPanelState::read()
{
    if (!m_scope)
        return;
    const FilterHistory *history = NavigationScope::of(*m_scope).filterHistoryProvider();
    const CenterControl *control = m_scope->centerControl();
    const CenterPanelView::View view
        = CenterPanelView::viewFor(history->entries(), history->currentIndex(), control && control->isTagGroupAssetView());
    // The whole view is replaced before the first signal, so a slot never sees old and new fields
    // mixed.
    const CenterPanelView::View before = std::exchange(m_view, view);
    if (before.content != view.content)
        emit contentChanged();
    if (before.tagGroupId != view.tagGroupId)
        emit tagGroupIdChanged();
    if (before.cover != view.cover)
        emit coverChanged();
    if (before.coverAssetId != view.coverAssetId)
        emit coverAssetIdChanged();
    if (before.commandSurface != view.commandSurface)
        emit commandSurfaceChanged();
    // Must follow the update of m_view, whose cover it tests: entering the detail cover needs the
    // setting looked up even though the setting itself did not change.
    readImmersive();
}

void CenterPanelState::readImmersive()
{
    // Read only while a detail view covers the panel, which is what asks for the settings.
    if (!m_scope || m_view.cover != CenterPanelView::Cover::detail)
        return;
    const auto &preview = SettingsScope::of(*m_scope).previewSettingsProvider()->state();
    // Counts as enabled until the settings have a value.
    const bool immersive = preview.hasValue() ? preview.value().immersiveBackgroundEnabled : true;
    if (immersive != m_immersive) {
        m_immersive = immersive;
        emit immersiveBackgroundChanged();
    }
}

void CenterPanelState::setExternalDragActive(bool active)
{
    if (active == m_externalDrag)
        return;
    m_externalDrag = active;
    emit externalDragActiveChanged();
}

bool CenterPanelState::acceptsExternalDrag(const QStringList &formats) const
{
    return CenterPanelView::hasExternalFileItems(formats);
}
