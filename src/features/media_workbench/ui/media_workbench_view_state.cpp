/*
 * Computes what one host of the workbench displays from its own inputs, the window's layout state,
 * the beta setting and the selected asset. No derived value is stored: offered() decides whether
 * this host docks and with which panels, and the button, kind, extent and height getters start
 * from its list. Input setters and watched signals end in publish(), which passes this object to
 * the notifier. Operations go to the scope's controller, whose stateChanged signal leads back to
 * publish().
 */
#include "media_workbench_view_state.h"

#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/release_feature_visibility.h"
#include "core/settings/settings_scope.h"
#include "features/media_workbench/logic/media_workbench_controller.h"

#include <algorithm>

namespace {

using Extent = MediaWorkbenchHorizontalExtent;
using Mode = MediaWorkbenchVerticalMode;

// The panels whose bodies exist; the registry's others are not offered until theirs do.
bool hasBody(MediaWorkbenchPanelKind kind)
{
    return kind == MediaWorkbenchPanelKind::timeline;
}

const char *iconOf(MediaWorkbenchPanelKind kind)
{
    switch (kind) {
    case MediaWorkbenchPanelKind::timeline:
        return "timeline";
    case MediaWorkbenchPanelKind::references:
        return "collections_bookmark";
    case MediaWorkbenchPanelKind::tags:
        return "sell";
    }
    return "";
}

const MediaWorkbenchState &defaultLayout()
{
    // A static object, because layout() returns a reference that must stay valid when there is no
    // controller.
    static const MediaWorkbenchState state;
    return state;
}

} // namespace

MediaWorkbenchViewState::MediaWorkbenchViewState(QObject *parent) : QObject(parent)
{
    m_notifier.prime(*this);
}

AppScope *MediaWorkbenchViewState::scope() const
{
    return m_scope;
}

void MediaWorkbenchViewState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    // Signals of the previous scope would otherwise keep calling publish() after the switch.
    for (const auto &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    m_scope = scope;
    if (m_scope) {
        auto *visibility = SettingsScope::of(*m_scope).desktopReleaseFeatureVisibilityProvider();
        m_watches << connect(visibility, &AsyncProviderBase::stateChanged, this, &MediaWorkbenchViewState::publish);
        // Connected first, so that a state change caused by this read is not missed.
        visibility->read();
        m_watches << connect(&MediaWorkbenchController::of(*m_scope), &MediaWorkbenchController::stateChanged, this,
                             &MediaWorkbenchViewState::publish);
        m_watches << connect(SelectionScope::of(*m_scope).selectedAssetProvider(), &SelectedAsset::stateChanged, this,
                             &MediaWorkbenchViewState::publish);
    }
    emit scopeChanged();
    publish();
}

void MediaWorkbenchViewState::setAssetId(const QString &assetId)
{
    if (m_assetId == assetId)
        return;
    m_assetId = assetId;
    emit assetIdChanged();
    publish();
}

void MediaWorkbenchViewState::setMimeType(const QString &mimeType)
{
    if (m_mimeType == mimeType)
        return;
    m_mimeType = mimeType;
    emit mimeTypeChanged();
    publish();
}

void MediaWorkbenchViewState::setHost(Host host)
{
    if (m_host == host)
        return;
    m_host = host;
    emit hostChanged();
    publish();
}

void MediaWorkbenchViewState::setAvailableHeight(double height)
{
    // The comparison is relative: 600 and 600.0000000001 count as equal, while 0 equals only 0, so
    // the first real height gets through.
    if (qFuzzyCompare(m_availableHeight, height))
        return;
    m_availableHeight = height;
    emit availableHeightChanged();
    publish();
}

MediaWorkbenchController *MediaWorkbenchViewState::controller() const
{
    return m_scope ? &MediaWorkbenchController::of(*m_scope) : nullptr;
}

const MediaWorkbenchState &MediaWorkbenchViewState::layout() const
{
    auto *c = controller();
    return c ? c->state() : defaultLayout();
}

bool MediaWorkbenchViewState::betaOn() const
{
    return m_scope && SettingsScope::of(*m_scope).desktopReleaseFeatureVisibilityProvider()->current().betaFeaturesEnabled;
}

QString MediaWorkbenchViewState::effectiveMimeType() const
{
    if (m_host == Host::MediaOnly || !m_scope)
        return m_mimeType;
    const auto &selected = SelectionScope::of(*m_scope).selectedAssetProvider()->state();
    // The id check keeps the type of a different selected asset from being used for this one; the
    // empty type stands for unknown.
    return selected && selected->id == m_assetId ? selected->mimeType : QString();
}

QList<MediaWorkbenchPanelDescriptor> MediaWorkbenchViewState::offered() const
{
    // betaOn() is false without a scope, so the scope can be dereferenced below this check.
    if (!betaOn() || m_assetId.isEmpty())
        return {};
    // Across the window only for the selected asset: another one has no type here.
    if (m_host == Host::FullWidth) {
        const auto &selected = SelectionScope::of(*m_scope).selectedAssetProvider()->state();
        if (!selected || selected->id != m_assetId)
            return {};
    }
    QList<MediaWorkbenchPanelDescriptor> out;
    for (const auto &panel : availableWorkbenchPanels(effectiveMimeType())) {
        if (hasBody(panel.kind))
            out.append(panel);
    }
    // An active panel is only looked up in a list that has entries; the other callers check for
    // this too.
    if (out.isEmpty())
        return out;
    // The result is all or nothing. With a full-width extent the FullWidth host compares true with
    // true and docks, while MediaOnly compares true with false and gets an empty list; any other
    // extent reverses this.
    const Extent extent = layout().resolvedExtent(activeMediaWorkbenchPanel(out, layout().activePanelId));
    const bool here = (extent == Extent::fullWidth) == (m_host == Host::FullWidth);
    return here ? out : QList<MediaWorkbenchPanelDescriptor>{};
}

bool MediaWorkbenchViewState::docked() const
{
    return !offered().isEmpty();
}

QList<WorkbenchPanelButton> MediaWorkbenchViewState::panels() const
{
    const auto panels = offered();
    QList<WorkbenchPanelButton> out;
    if (panels.isEmpty())
        return out;
    // Looked up among the offered panels, as the height and extent getters do, so the highlighted
    // button matches the panel they measure.
    const QString active = activeMediaWorkbenchPanel(panels, layout().activePanelId).id;
    for (const auto &panel : panels) {
        const QString key = panel.kind == MediaWorkbenchPanelKind::timeline     ? QStringLiteral("timeline")
                            : panel.kind == MediaWorkbenchPanelKind::references ? QStringLiteral("references")
                                                                                : QStringLiteral("tags");
        out.append({panel.id, key, QString::fromLatin1(iconOf(panel.kind)), panel.id == active});
    }
    return out;
}

MediaWorkbenchViewState::Kind MediaWorkbenchViewState::activeKind() const
{
    const auto panels = offered();
    if (panels.isEmpty())
        return Kind::Timeline;
    // The cast goes by number, so Kind must keep the numbering of MediaWorkbenchPanelKind. The
    // Timeline returned above is only a filler while nothing is docked.
    return Kind(int(activeMediaWorkbenchPanel(panels, layout().activePanelId).kind));
}

bool MediaWorkbenchViewState::fullWidth() const
{
    const auto panels = offered();
    return !panels.isEmpty() && layout().resolvedExtent(activeMediaWorkbenchPanel(panels, layout().activePanelId)) == Extent::fullWidth;
}

// Read straight from the shared layout, so this can be true in a host that does not dock;
// maximized() works the same way.
bool MediaWorkbenchViewState::collapsed() const
{
    return layout().verticalMode == Mode::collapsed;
}

bool MediaWorkbenchViewState::maximized() const
{
    return layout().verticalMode == Mode::maximized;
}

double MediaWorkbenchViewState::maxHeight() const
{
    // An area of 1000 gives min(680, 880) = 680, one of 300 gives min(204, 180) = 180, and one of
    // 100 gives min(68, -20), raised to 40. The two limits meet at 375.
    return std::max(40.0, std::min(0.68 * m_availableHeight, m_availableHeight - 120));
}

double MediaWorkbenchViewState::height() const
{
    const auto panels = offered();
    if (panels.isEmpty())
        return 0;
    return layout().resolvedHeight(activeMediaWorkbenchPanel(panels, layout().activePanelId), maxHeight());
}

bool MediaWorkbenchViewState::bodyShown() const
{
    const auto panels = offered();
    if (panels.isEmpty() || collapsed())
        return false;
    const auto &active = activeMediaWorkbenchPanel(panels, layout().activePanelId);
    // Resolved with the same limit as height(), so both judge the same number. Handle and header
    // take 6 + 34 = 40: with a minHeight of 160, a height of 160 leaves 120 and passes both tests,
    // and 159 fails both.
    const double h = layout().resolvedHeight(active, maxHeight());
    // The body's own area, under the handle and header, must leave the panel room to draw.
    return h >= active.minHeight && h - kHandleHeight - kHeaderHeight >= active.minHeight - 40;
}

void MediaWorkbenchViewState::selectPanel(const QString &panelId)
{
    if (auto *c = controller())
        c->selectPanel(panelId);
}

void MediaWorkbenchViewState::toggleHorizontalExtent()
{
    const auto panels = offered();
    // A host that does not dock has no active panel to toggle, so the call does nothing there.
    if (auto *c = controller(); c && !panels.isEmpty())
        c->toggleHorizontalExtent(activeMediaWorkbenchPanel(panels, layout().activePanelId));
}

void MediaWorkbenchViewState::setCompact()
{
    if (auto *c = controller())
        c->setVerticalMode(Mode::compact);
}

void MediaWorkbenchViewState::toggleMaximized()
{
    if (auto *c = controller())
        c->toggleMaximized();
}

void MediaWorkbenchViewState::toggleCollapsed()
{
    if (auto *c = controller())
        c->toggleCollapsed();
}

void MediaWorkbenchViewState::resizeBy(double delta)
{
    const auto panels = offered();
    // The limit goes along with the call because it comes from this host's available height.
    if (auto *c = controller(); c && !panels.isEmpty())
        c->resizeBy(activeMediaWorkbenchPanel(panels, layout().activePanelId), delta, maxHeight());
}
