#include "pinned_media_tools_bar.h"

#include "core/assets/assets_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/release_feature_visibility.h"
#include "core/settings/settings_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "features/semantic_media/spatial/region_navigation_guard.h"
#include "media_tools_rail.h"
#include "widgets/qml_dialog.h"

namespace pinnedtools {

QList<MediaToolDescriptor> barTools(const QStringList &pinnedIds, bool betaFeaturesEnabled, MediaAssetKind kind)
{
    QHash<QString, MediaToolDescriptor> usable;
    for (const MediaToolDescriptor &tool : MediaToolCatalog::forAsset(betaFeaturesEnabled, kind))
        usable.insert(tool.id, tool);
    QList<MediaToolDescriptor> out;
    for (const QString &id : pinnedIds)
        if (auto it = usable.constFind(id); it != usable.constEnd())
            out << *it;
    return out;
}

} // namespace pinnedtools


PinnedToolButtons::PinnedToolButtons(QObject *parent)
    : ListModel<PinnedToolButton>({{"toolId", [](const PinnedToolButton &b) { return QVariant(b.toolId); }},
                                   {"title", [](const PinnedToolButton &b) { return QVariant(b.title); }},
                                   {"icon", [](const PinnedToolButton &b) { return QVariant(b.icon); }}},
                                  [](const PinnedToolButton &b) { return b.toolId; }, parent)
{
}

PinnedMediaToolsBarState::PinnedMediaToolsBarState(QObject *parent) : QObject(parent), m_buttons(new PinnedToolButtons(this))
{
    m_notifier.prime(*this);
}

PinnedMediaToolsBarState::~PinnedMediaToolsBarState() = default;

AppScope *PinnedMediaToolsBarState::scope() const { return m_scope; }

void PinnedMediaToolsBarState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
    follow();
}

DialogHost *PinnedMediaToolsBarState::dialogs() const { return m_dialogs; }

void PinnedMediaToolsBarState::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
}

void PinnedMediaToolsBarState::setAssetId(const QString &id)
{
    if (m_assetId == id)
        return;
    m_assetId = id;
    emit assetIdChanged();
    follow();
}

void PinnedMediaToolsBarState::follow()
{
    for (const auto &link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_record.reset();
    if (m_scope) {
        AppScope &scope = *m_scope;
        m_links << connect(&scope, &AppScope::librarySwitched, this, &PinnedMediaToolsBarState::follow);
        m_links << toolsrail::followToolSettings(scope, this, [this] { rebuild(); });
        if (!m_assetId.isEmpty()) {
            m_record = AssetsScope::of(scope).assetByIdProvider().get(m_assetId);
            m_links << connect(m_record.get(), &AsyncProviderBase::stateChanged, this, &PinnedMediaToolsBarState::rebuild);
            m_record->read();
        }
    }
    rebuild();
}

void PinnedMediaToolsBarState::rebuild()
{
    QList<PinnedToolButton> buttons;
    if (m_scope && m_scope->library() && m_record && m_record->peek().hasValue() && m_record->peek().value()) {
        AppScope &scope = *m_scope;
        const Asset &asset = *m_record->peek().value();
        const bool beta = SettingsScope::of(scope).desktopReleaseFeatureVisibilityProvider()->current().betaFeaturesEnabled;
        const QStringList pins = PinnedMediaToolIdsNotifier::of(scope).currentIds();
        for (const MediaToolDescriptor &tool : pinnedtools::barTools(pins, beta, mediaAssetKindFromMimeType(asset.mimeType)))
            buttons << PinnedToolButton{.toolId = tool.id, .title = tool.command.title, .icon = tool.icon.section(QLatin1Char(':'), -1)};
    }
    m_buttons->setItems(buttons);
    m_notifier.publish(*this);
}

void PinnedMediaToolsBarState::press(const QString &toolId)
{
    if (!m_scope || m_assetId.isEmpty())
        return;
    const auto tool = MediaToolCatalog::byId(toolId);
    if (!tool)
        return;
    auto &session = MediaToolSessionController::of(*m_scope);
    QPointer<RegionEditorController> editor;
    std::optional<QSizeF> size;
    if (session.toolId() == QLatin1String(MediaToolIds::regions)) {
        editor = RegionEditors::of(*m_scope).regionEditorProvider(session.assetId());
        size = toolsrail::cachedPixelSize(*m_scope, session.assetId());
    }
    [](QPointer<PinnedMediaToolsBarState> self, QPointer<RegionEditorController> editor, std::optional<QSizeF> size,
       RegionDraftQuestion ask, MediaToolDescriptor tool, QString assetId) -> QCoro::Task<void> {
        if (editor) {
            auto resolving = resolveRegionDraft(editor, size, std::move(ask));
            if (!co_await resolving)
                co_return;
        }
        if (self && self->m_scope)
            MediaToolSessionController::of(*self->m_scope).activate(assetId, tool);
    }(this, editor, size, regionDraftDialog(m_dialogs), *tool, m_assetId);
}

void PinnedMediaToolsBarState::unpin(const QString &toolId)
{
    if (!m_scope || !m_scope->library())
        return;
    [](QPointer<AppScope> scope, QString toolId) -> QCoro::Task<void> {
        try {
            auto unpinning = PinnedMediaToolIdsNotifier::of(*scope).unpin(toolId);
            co_await unpinning;
        } catch (const std::exception &) {
            // The shown buttons stay as the stored list has them.
        }
    }(m_scope, toolId);
}
