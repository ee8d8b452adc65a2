/*
 * Keeps the state behind the media tools rail: the tool cards for the asset on view and, while a
 * session runs on it, that tool with its sections. Nothing is patched in place; a change in the
 * session, the selection, the pins or the feature visibility makes rebuild work everything out
 * again. Clicks go the other way, to the session controller or the pinned list, and their signals
 * bring the result back to the rail. Leaving the regions tool by a mode change first has to settle
 * the draft in its editor. The free functions in toolsrail gather the settings and the draft.
 */
#include "media_tools_rail.h"

#include "core/assets/assets_scope.h"
#include "core/providers/app_scope.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/settings/release_feature_visibility.h"
#include "core/settings/settings_scope.h"
#include "features/media_tools/logic/media_tool_session.h"
#include "features/semantic_media/spatial/region_editor_controller.h"
#include "features/semantic_media/spatial/region_editors.h"
#include "features/semantic_media/spatial/region_navigation_guard.h"
#include "pinned_media_tools_bar.h"
#include "widgets/qml_dialog.h"

namespace toolsrail {

// No category means all tools; the catalogue's order is kept.
QList<MediaToolDescriptor> ofCategory(const QList<MediaToolDescriptor> &tools, std::optional<MediaToolCategory> category)
{
    QList<MediaToolDescriptor> out;
    for (const MediaToolDescriptor &tool : tools)
        if (!category || tool.category == *category)
            out << tool;
    return out;
}

// Without a default label a compiler can warn when a new kind is added and has no case here.
QString kindName(MediaAssetKind kind)
{
    switch (kind) {
    case MediaAssetKind::image: return QStringLiteral("image");
    case MediaAssetKind::video: return QStringLiteral("video");
    case MediaAssetKind::audio: return QStringLiteral("audio");
    case MediaAssetKind::web: return QStringLiteral("web");
    case MediaAssetKind::document: return QStringLiteral("document");
    case MediaAssetKind::other: break;
    }
    return QStringLiteral("other");
}

// Answers from what is already in memory. contains is asked before get, so get runs only for a
// record already held, and peek does not wait for one still loading.
std::optional<QSizeF> cachedPixelSize(AppScope &scope, const QString &assetId)
{
    auto &records = AssetsScope::of(scope).assetByIdProvider();
    if (!records.contains(assetId))
        return std::nullopt;
    const auto &record = records.get(assetId)->peek();
    // A missing side counts as 0, so 0 by 600 gives no size. The tests run left to right, and
    // passing them all is what makes the dereferences below valid.
    if (!record.hasValue() || !record.value() || record.value()->width.value_or(0) < 1 || record.value()->height.value_or(0) < 1)
        return std::nullopt;
    return QSizeF(*record.value()->width, *record.value()->height);
}

// Needs a library because the pinned list is a child of its scope. Both connections are in place
// before the reads start, and they are returned so that the caller can cut them; they also end
// with the receiver.
QList<QMetaObject::Connection> followToolSettings(AppScope &scope, QObject *receiver, std::function<void()> changed)
{
    if (!scope.library())
        return {};
    auto &pins = PinnedMediaToolIdsNotifier::of(scope);
    auto *visibility = SettingsScope::of(scope).desktopReleaseFeatureVisibilityProvider();
    QList<QMetaObject::Connection> links{QObject::connect(&pins, &AsyncProviderBase::stateChanged, receiver, changed),
                                         QObject::connect(visibility, &AsyncProviderBase::stateChanged, receiver, changed)};
    pins.read();
    visibility->read();
    return links;
}

// Takes the values as they stand without waiting, so the pins are the default until the list has
// loaded. A library must be open, which rebuild checks beforehand.
ToolSettings currentToolSettings(AppScope &scope)
{
    return {.betaFeaturesEnabled = SettingsScope::of(scope).desktopReleaseFeatureVisibilityProvider()->current().betaFeaturesEnabled,
            .pinnedIds = PinnedMediaToolIdsNotifier::of(scope).currentIds()};
}

// Takes the part after the last colon: "material:crop" gives "crop", and a name without a colon is
// returned whole.
QString toolIconName(const MediaToolDescriptor &tool)
{
    return tool.icon.section(QLatin1Char(':'), -1);
}

// Without a session the tool id is empty and differs from the regions id, so the draft comes back
// with no editor.
RunningRegionDraft runningRegionDraft(AppScope &scope)
{
    const auto &session = MediaToolSessionController::of(scope);
    if (session.toolId() != QLatin1String(MediaToolIds::regions))
        return {};
    return {.editor = RegionEditors::of(scope).regionEditorProvider(session.assetId()), .size = cachedPixelSize(scope, session.assetId())};
}

} // namespace toolsrail

MediaToolCards::MediaToolCards(QObject *parent)
    : ListModel<MediaToolCard>({{"toolId", [](const MediaToolCard &c) { return QVariant(c.toolId); }},
                                {"title", [](const MediaToolCard &c) { return QVariant(c.title); }},
                                {"icon", [](const MediaToolCard &c) { return QVariant(c.icon); }},
                                {"pinned", [](const MediaToolCard &c) { return QVariant(c.pinned); }}},
                               [](const MediaToolCard &c) { return c.toolId; }, parent)
{
}

MediaToolsRailState::MediaToolsRailState(QObject *parent) : AssetViewState(parent), m_cards(new MediaToolCards(this))
{
    m_notifier.prime(*this);
}

MediaToolsRailState::~MediaToolsRailState() = default;

// The category was picked for the asset before, so the new one starts with all its tools.
void MediaToolsRailState::assetChanged()
{
    m_category.reset();
    rebuild();
}

// The selected asset is followed because its MIME type decides the kind, and a library switch
// calls for following anew because the pinned list belongs to one library. The last rebuild also
// runs without a scope, which empties the rail.
void MediaToolsRailState::follow()
{
    if (m_scope) {
        AppScope &scope = *m_scope;
        auto &session = MediaToolSessionController::of(scope);
        m_links << connect(&scope, &AppScope::librarySwitched, this, &MediaToolsRailState::refollow)
                << connect(&session, &MediaToolSessionController::assetIdChanged, this, &MediaToolsRailState::rebuild)
                << connect(&session, &MediaToolSessionController::toolIdChanged, this, &MediaToolsRailState::rebuild)
                << connect(&session, &MediaToolSessionController::selectedSectionIdChanged, this, &MediaToolsRailState::rebuild)
                << connect(SelectionScope::of(scope).selectedAssetProvider(), &SelectedAsset::stateChanged, this,
                           &MediaToolsRailState::rebuild);
        m_links << toolsrail::followToolSettings(scope, this, [this] { rebuild(); });
    }
    rebuild();
}

// Everything is reset first, so with no scope or no library the rail ends with no cards, no
// session and the kind other.
void MediaToolsRailState::rebuild()
{
    QList<MediaToolCard> cards;
    m_session.reset();
    m_sectionId.clear();
    m_kind = MediaAssetKind::other;
    if (m_scope && m_scope->library()) {
        AppScope &scope = *m_scope;
        // The kind only from the selected asset that is the rail's.
        const auto &selected = SelectionScope::of(scope).selectedAssetProvider()->state();
        // While the selection is a different asset the kind is other, which no tool in the
        // catalogue supports, so there are no cards.
        m_kind = mediaAssetKindFromMimeType(selected && selected->id == m_assetId ? std::optional(selected->mimeType) : std::nullopt);
        const toolsrail::ToolSettings settings = toolsrail::currentToolSettings(scope);
        for (const MediaToolDescriptor &tool :
             toolsrail::ofCategory(MediaToolCatalog::forAsset(settings.betaFeaturesEnabled, m_kind), m_category))
            cards << MediaToolCard{.toolId = tool.id, .title = tool.command.title, .icon = toolsrail::toolIconName(tool),
                                   .pinned = settings.pinnedIds.contains(tool.id)};
        const auto &session = MediaToolSessionController::of(scope);
        // A session on another asset is not this rail's to show.
        if (session.session() && session.assetId() == m_assetId) {
            m_session = session.session()->tool;
            m_sectionId = session.selectedSectionId();
        }
    }
    // The cards are set before publishing, so whoever reacts to the notification finds them up to
    // date.
    m_cards->setItems(cards);
    m_notifier.publish(*this);
}

QString MediaToolsRailState::emptyText() const
{
    return QStringLiteral("No ") + toolsrail::kindName(m_kind) + QStringLiteral(" tools in this category yet.");
}

QString MediaToolsRailState::toolIcon() const
{
    return m_session ? toolsrail::toolIconName(*m_session) : QString();
}

QStringList MediaToolsRailState::sectionIds() const
{
    QStringList out;
    if (m_session)
        for (const auto &s : m_session->sections)
            out << s.id;
    return out;
}

// Walks the sections in the same order as sectionIds, so an index means the same section in both
// lists.
QStringList MediaToolsRailState::sectionLabels() const
{
    QStringList out;
    if (m_session)
        for (const auto &s : m_session->sections)
            out << s.label;
    return out;
}

// For the regions tool at "polygon" this is the advice on clicking vertices; the crop sections
// have no hint and give an empty text.
QString MediaToolsRailState::sectionHint() const
{
    if (m_session)
        for (const auto &s : m_session->sections)
            if (s.id == m_sectionId)
                return s.hint.value_or(QString());
    return {};
}

// The number is the enum's position: 0 is edit and 3 is create, while -1 or 4 means all
// categories. create has to stay the last enumerator, since it is the upper bound.
void MediaToolsRailState::selectCategory(int category)
{
    m_category = category < 0 || category > int(MediaToolCategory::create) ? std::nullopt
                                                                           : std::optional(MediaToolCategory(category));
    rebuild();
}

// byId looks at neither the beta setting nor the asset kind; that filtering was done when the
// cards were made. The rail changes only when the session's signals arrive.
void MediaToolsRailState::start(const QString &toolId)
{
    if (!m_scope || m_assetId.isEmpty())
        return;
    if (auto tool = MediaToolCatalog::byId(toolId))
        MediaToolSessionController::of(*m_scope).activate(m_assetId, *tool);
}

void MediaToolsRailState::togglePin(const QString &toolId)
{
    if (!m_scope || !m_scope->library())
        return;
    const bool pinned = PinnedMediaToolIdsNotifier::of(*m_scope).currentIds().contains(toolId);
    // The lambda captures nothing and gets its values as parameters, which are copied into the
    // coroutine's frame. Captures would die with the temporary lambda while the write is still
    // pending. A QCoro task starts at once, so the scope checked above is still there when it is
    // first used.
    [](QPointer<AppScope> scope, QString toolId, bool pinned) -> QCoro::Task<void> {
        try {
            auto &pins = PinnedMediaToolIdsNotifier::of(*scope);
            auto writing = pinned ? pins.unpin(toolId) : pins.pin(toolId);
            co_await writing;
        } catch (const std::exception &) {
            // The cards stay as the stored list has them.
        }
    }(m_scope, toolId, pinned);
}

void MediaToolsRailState::back()
{
    if (m_scope)
        MediaToolSessionController::of(*m_scope).close();
}

void MediaToolsRailState::selectSection(const QString &sectionId)
{
    if (m_scope)
        MediaToolSessionController::of(*m_scope).selectSection(sectionId);
}

// Settles a running region draft before the mode changes. With no regions session there is no
// editor, and the question is skipped.
void MediaToolsRailState::chooseMode(int current, int next)
{
    if (!m_scope)
        return;
    const auto [editor, size] = toolsrail::runningRegionDraft(*m_scope);
    [](QPointer<MediaToolsRailState> self, QPointer<RegionEditorController> editor, std::optional<QSizeF> size,
       RegionDraftQuestion ask, int current, int next) -> QCoro::Task<void> {
        if (editor) {
            auto resolving = resolveRegionDraft(editor, size, std::move(ask));
            // The rail may be gone after the wait, so self and its scope are tested before use. A
            // false answer leaves both session and mode as they are.
            if (!co_await resolving || !self || !self->m_scope)
                co_return;
            MediaToolSessionController::of(*self->m_scope).close();
        }
        // Tested again because close runs connected slots. Choosing the present mode, say 2 while
        // in 2, still closes a regions session above but emits nothing.
        if (!self || !self->m_scope || next == current)
            co_return;
        // Mode 0 also ends a session of any other tool, which the editor branch does not reach.
        if (next == 0)
            MediaToolSessionController::of(*self->m_scope).close();
        emit self->modeChosen(next);
    }(this, editor, size, regionDraftDialog(m_dialogs), current, next);
}
