/*
 * Keeps the button list of one asset in step with what can change it. follow() links the library
 * switch, the tool settings and the asset's record to this object; settings and record changes
 * lead to rebuild(), which computes the whole list afresh from the current values. press() and
 * unpin() never edit the list themselves: they hand over to the session controller and the stored
 * pins.
 */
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
    // Looking tools up by id lets the walk over pinnedIds set the order: pins c, x, a with a, b
    // and c usable give c, a.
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

PinnedMediaToolsBarState::PinnedMediaToolsBarState(QObject *parent) : AssetViewState(parent), m_buttons(new PinnedToolButtons(this))
{
    m_notifier.prime(*this);
}

PinnedMediaToolsBarState::~PinnedMediaToolsBarState() = default;

void PinnedMediaToolsBarState::follow()
{
    // Dropped first, so that without a scope or an asset id rebuild() finds no record and empties
    // the list.
    m_record.reset();
    if (m_scope) {
        AppScope &scope = *m_scope;
        m_links << connect(&scope, &AppScope::librarySwitched, this, &PinnedMediaToolsBarState::refollow);
        m_links << toolsrail::followToolSettings(scope, this, [this] { rebuild(); });
        if (!m_assetId.isEmpty()) {
            m_record = AssetsScope::of(scope).assetByIdProvider().get(m_assetId);
            // Connected before read(), so a state change during the read is not missed.
            m_links << connect(m_record.get(), &AsyncProviderBase::stateChanged, this, &PinnedMediaToolsBarState::rebuild);
            m_record->read();
        }
    }
    // Runs at once as well, since a record that already has its value may not signal again.
    rebuild();
}

void PinnedMediaToolsBarState::rebuild()
{
    QList<PinnedToolButton> buttons;
    // The record needs both a loaded value and an asset inside it; while it loads, or when the
    // asset does not exist, the list is empty.
    if (m_scope && m_scope->library() && m_record && m_record->peek().hasValue() && m_record->peek().value()) {
        AppScope &scope = *m_scope;
        const Asset &asset = *m_record->peek().value();
        const toolsrail::ToolSettings settings = toolsrail::currentToolSettings(scope);
        for (const MediaToolDescriptor &tool :
             pinnedtools::barTools(settings.pinnedIds, settings.betaFeaturesEnabled, mediaAssetKindFromMimeType(asset.mimeType)))
            buttons << PinnedToolButton{.toolId = tool.id, .title = tool.command.title, .icon = toolsrail::toolIconName(tool)};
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
    const auto [editor, size] = toolsrail::runningRegionDraft(*m_scope);
    // Everything goes in as parameters, which the coroutine keeps for its whole run; captures
    // would die with the temporary lambda at its first suspension.
    [](QPointer<PinnedMediaToolsBarState> self, QPointer<RegionEditorController> editor, std::optional<QSizeF> size,
       RegionDraftQuestion ask, MediaToolDescriptor tool, QString assetId) -> QCoro::Task<void> {
        if (editor) {
            auto resolving = resolveRegionDraft(editor, size, std::move(ask));
            // A false answer ends the press with the running tool left as it is.
            if (!co_await resolving)
                co_return;
        }
        // The bar or its scope may have gone during the question. The asset id is the one from the
        // moment of the press, even if the bar shows another by now.
        if (self && self->m_scope)
            MediaToolSessionController::of(*self->m_scope).activate(assetId, tool);
    }(this, editor, size, regionDraftDialog(m_dialogs), *tool, m_assetId);
}

void PinnedMediaToolsBarState::unpin(const QString &toolId)
{
    if (!m_scope || !m_scope->library())
        return;
    // The button goes when the changed pins reach rebuild() through the settings link made in
    // follow().
    [](QPointer<AppScope> scope, QString toolId) -> QCoro::Task<void> {
        try {
            auto unpinning = PinnedMediaToolIdsNotifier::of(*scope).unpin(toolId);
            co_await unpinning;
        } catch (const std::exception &) {
            // The shown buttons stay as the stored list has them.
        }
    }(m_scope, toolId);
}
