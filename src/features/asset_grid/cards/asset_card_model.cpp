/*
 * Holds what one card of the grid shows and keeps it in step with the asset, the scope, the
 * settings, the tag groups, the hovered id and the dominant colour. follow() wires the providers'
 * signals to read functions, which cache a value in a member and publish; the plain getters then
 * work from those members and the asset. Renaming state lives in the scope instead: beginRename()
 * sets the id there, and commitRename() clears it, checks the text and leaves the write to the
 * coroutine send().
 */
#include "asset_card_model.h"

#include "asset_hover_provider.h"
#include "card_tags.h"
#include "card_texts.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "core/services/asset_actions.h"
#include "core/settings/settings_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "features/asset_grid/rules/grid_shared_palette.h"
#include "core/providers/app_scope.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGridCards, "quonta.grid.cards")

AssetCardModel::AssetCardModel(QObject *parent)
    : QObject(parent)
{
    m_notifier.prime(*this);
}

AssetCardModel::~AssetCardModel()
{

    // The QObject base drops connections only after this class's members are destroyed, so these
    // are cut while the slots can still read them.
    m_connections.disconnectAll();
    m_libraryConnections.disconnectAll();
}

void AssetCardModel::setDependencies(Dependencies deps)
{
    // Which providers follow() connects to depends on which functions are set here, so it runs
    // again. Settings or tag groups that come from such a function have no change signal and are
    // fetched again only when their read function runs.
    m_deps = std::move(deps);
    follow();
}

void AssetCardModel::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    follow();
    pushThumbnail();
    publish();
}

void AssetCardModel::setAsset(const CardAsset &asset)
{
    if (asset == m_asset)
        return;
    // Compared before m_asset is overwritten. Hover and dominant colour are keyed by id, so an
    // edit of the same asset publishes its new data without looking either up again.
    const bool idChanged = asset.id() != m_asset.id();
    m_asset = asset;
    pushThumbnail();
    publish();
    if (idChanged) {
        readHover();
        watchDominantColor();
        publish();
    }
}

void AssetCardModel::setThumbnail(AssetThumbnailSources *thumbnail)
{
    if (thumbnail == m_thumbnail)
        return;
    m_thumbnail = thumbnail;
    pushThumbnail();
    publish();
}

// Called from the setters of scope, asset and thumbnail alike, so the three may arrive in any
// order.
void AssetCardModel::pushThumbnail()
{
    if (!m_thumbnail)
        return;
    m_thumbnail->setScope(m_scope);
    if (m_asset.asset())
        m_thumbnail->setAsset(*m_asset.asset());
}

void AssetCardModel::follow()
{
    m_connections.disconnectAll();
    if (m_scope) {
        auto &hover = AssetHoverScope::of(*m_scope);
        m_connections << connect(hover.assetHoverProvider(), &AssetIdState::assetIdChanged, this, &AssetCardModel::readHover);
        // renaming() asks the provider each time and nothing is cached, so publishing is enough
        // here, while hover has to be read into m_hovered first.
        m_connections << connect(hover.assetRenameIdProvider(), &AssetIdState::assetIdChanged, this, &AssetCardModel::publish);
        if (!m_deps.settings)
            m_connections << connect(SettingsScope::of(*m_scope).centerPanelSettingsProvider(), &AsyncProviderBase::stateChanged,
                                     this, &AssetCardModel::readSettings);
        // The tag groups belong to the open library: a switch brings the new library's, and
        // every tag-group write reloads them, so the chips never show another schema.
        m_connections << connect(m_scope, &AppScope::librarySwitched, this, [this] {
            readTagGroups();
            watchDominantColor();
            m_libraryConnections.disconnectAll();
            if (m_scope && !m_deps.tagGroups)
                m_libraryConnections << connect(TagsScope::of(*m_scope).tagGroupProvider(), &AsyncProviderBase::stateChanged,
                                                this, &AssetCardModel::readTagGroups);
        });
        // Kept apart from m_connections so that a library switch can replace this connection
        // alone; the handler doing so is itself connected through m_connections.
        m_libraryConnections.disconnectAll();
        if (!m_deps.tagGroups)
            m_libraryConnections << connect(TagsScope::of(*m_scope).tagGroupProvider(), &AsyncProviderBase::stateChanged,
                                            this, &AssetCardModel::readTagGroups);
    }
    // Settings come first: the tag groups are read only with showCustomProperties on, and the
    // colour is watched only with showColorShadow on.
    readSettings();
    readTagGroups();
    readHover();
    watchDominantColor();
    publish();
}

void AssetCardModel::readSettings()
{
    std::optional<CenterPanelSettingsState> next;
    if (m_deps.settings) {
        next = m_deps.settings();
    } else if (m_scope) {
        const auto &value = SettingsScope::of(*m_scope).centerPanelSettingsProvider()->state();
        if (value.hasValue())
            next = value.value();
    }
    const CenterPanelSettingsState settings = next.value_or(CenterPanelSettingsState{});
    // The loaded flag counts as a change too: settings that arrive equal to the defaults must
    // still set it, because commitRename() takes the file name mode until then.
    if (settings == m_settings && m_settingsLoaded == next.has_value())
        return;
    // Worked out before m_settings is replaced. While the option was off readTagGroups() left the
    // provider alone, so turning it on has to trigger the read.
    const bool propertiesTurnedOn = settings.showCustomProperties && !m_settings.showCustomProperties;
    m_settings = settings;
    m_settingsLoaded = next.has_value();
    publish();
    if (propertiesTurnedOn)
        readTagGroups();
    watchDominantColor();
}

void AssetCardModel::readTagGroups()
{
    std::optional<QList<TagGroup>> groups;
    if (m_deps.tagGroups) {
        groups = m_deps.tagGroups();
    } else if (m_scope && m_settings.showCustomProperties) {
        // Read (and so loaded) only once a card shows custom properties.
        const auto &value = TagsScope::of(*m_scope).tagGroupProvider()->state();
        if (value.hasValue())
            groups = value.value();
    }
    // Without a value the table becomes empty, so groups read earlier do not linger.
    m_groups = groups ? card_tags::groupsByName(*groups) : QHash<QString, TagGroup>();
    publish();
}

void AssetCardModel::readHover()
{
    // Without the empty-id test, a card that has no asset would count as hovered whenever the
    // provider's id is empty as well.
    const bool now = m_scope && !m_asset.id().isEmpty()
        && AssetHoverScope::of(*m_scope).assetHoverProvider()->assetId() == m_asset.id();
    // Every card following this scope hears each hover change. When the pointer goes from card A
    // to card B, only those two get past this line and publish.
    if (now == m_hovered)
        return;
    m_hovered = now;
    publish();
}

AssetCardModel::LabelMode AssetCardModel::labelMode() const
{
    switch (m_settings.cardLabelMode) {
    case CardLabelMode::title: return LabelMode::Title;
    case CardLabelMode::none: return LabelMode::None;
    case CardLabelMode::filename: break;
    }
    return LabelMode::FileName;
}

// Judged by the settings alone: with tag pills on, the overlay counts as filled even for an asset
// without tags.
bool AssetCardModel::overlayEmpty() const
{
    return labelMode() == LabelMode::None && !m_settings.showDimensions && !m_settings.showFileSize
        && !m_settings.showTagPills && !m_settings.showCustomProperties;
}

QString AssetCardModel::displayName() const
{
    const auto &a = m_asset.asset();
    if (!a)
        return {};
    // A missing or empty title falls back to the file name, even in title mode.
    if (labelMode() == LabelMode::Title && a->title && !a->title->isEmpty())
        return *a->title;
    return a->filename;
}

QString AssetCardModel::extension() const { return card_texts::extensionBadge(m_asset.fileName()); }

QString AssetCardModel::durationText() const
{
    return m_asset.asset() ? card_texts::duration(m_asset.asset()->duration) : QString();
}

QString AssetCardModel::metaLine() const
{
    const auto &a = m_asset.asset();
    if (!a)
        return {};
    return card_texts::metaLine(m_settings.showDimensions, m_settings.showFileSize, a->width, a->height, a->fileSize);
}

bool AssetCardModel::isMissing() const { return m_asset.asset() && m_asset.asset()->isMissing; }
bool AssetCardModel::isManaged() const { return m_asset.asset() && m_asset.asset()->isManaged; }
int AssetCardModel::tagCount() const { return m_asset.asset() ? card_tags::tagCount(*m_asset.asset()) : 0; }
QStringList AssetCardModel::topTags() const { return m_asset.asset() ? card_tags::topTags(*m_asset.asset()) : QStringList(); }

QStringList AssetCardModel::customChips() const
{
    return m_asset.asset() ? card_tags::customPropertyChips(*m_asset.asset(), m_groups) : QStringList();
}

bool AssetCardModel::renaming() const
{
    return m_scope && !m_asset.id().isEmpty()
        && AssetHoverScope::of(*m_scope).assetRenameIdProvider()->assetId() == m_asset.id();
}

void AssetCardModel::beginRename()
{
    if (!m_scope || !m_asset.asset())
        return;
    // A copy, because the calls below send signals whose handlers may give this card another
    // asset.
    const Asset asset = *m_asset.asset();
    AssetHoverScope::of(*m_scope).assetRenameIdProvider()->setAssetId(asset.id);
    GridSelectionNotifier *selection = GridScope::of(*m_scope).gridSelectionProvider();
    selection->select(asset.id, false); // the one selection becomes this asset
    SelectedAsset *details = SelectionScope::of(*m_scope).selectedAssetProvider();
    if (!details->isSelected(asset.id))
        details->selectAsset(asset);
}

void AssetCardModel::commitRename(const QString &typed)
{
    // Clearing the id below makes a second commit of the same edit, such as Enter followed by loss
    // of focus, end here. Passing this test also means that the scope is set and the id is not
    // empty.
    if (!renaming())
        return;
    AssetHoverScope::of(*m_scope).assetRenameIdProvider()->clear();
    const CardLabelMode mode = m_settingsLoaded ? m_settings.cardLabelMode : CardLabelMode::filename;
    const QString displayed = displayName();
    // The mode without a label counts as a file name too, matching displayName() and the branch
    // send() takes.
    const bool isFileName = mode != CardLabelMode::title;
    switch (card_texts::checkRename(typed, displayed, isFileName)) {
    case card_texts::RenameVerdict::Unchanged:
        return;
    case card_texts::RenameVerdict::Refused:
        // Never sent: a name that is not one, or that would reach outside the asset's folder.
        emit renameFailed();
        return;
    case card_texts::RenameVerdict::Send:
        break;
    }
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped, so send() reports failures itself. Typing " b.png " sends "b.png".
    send(mode, m_asset.id(), typed.trimmed());
}

// The arguments are taken by value so that the coroutine's frame owns them; references would
// dangle once commitRename() has returned.
QCoro::Task<void> AssetCardModel::send(CardLabelMode mode, QString assetId, QString text)
{
    // The card may be destroyed while the call is awaited. After that point only locals and this
    // guard are used.
    QPointer<AssetCardModel> guard(this);
    try {
        if (m_deps.rename) {
            auto call = m_deps.rename(mode, assetId, text);
            co_await call;
        } else if (mode == CardLabelMode::title) {
            auto call = AssetActions::updateTitle(*m_scope, assetId, text);
            co_await call;
        } else {
            auto call = AssetActions::updateFilename(*m_scope, assetId, text);
            co_await call;
        }
    } catch (const std::exception &error) {
        qCWarning(lcGridCards) << "Rename of" << assetId << "failed:" << error.what();
        if (guard)
            emit guard->renameFailed();
    }
}

void AssetCardModel::watchDominantColor()
{
    // Only while the colour shadow is on: a card that shows no rim asks for no palette.
    std::shared_ptr<AssetPalettes::DominantProvider> next;
    if (m_scope && m_settings.showColorShadow && !m_asset.id().isEmpty())
        next = AssetPalettes::of(*m_scope).dominantAssetColorProvider().get(m_asset.id());
    // The same provider keeps its connection. Otherwise the old one is disconnected before it is
    // let go, since other holders may keep it alive and its changes would still arrive here.
    if (next != m_dominant) {
        disconnect(m_dominantConnection);
        m_dominant = std::move(next);
        if (m_dominant)
            m_dominantConnection = connect(m_dominant.get(), &AsyncProviderBase::stateChanged, this,
                                           &AssetCardModel::readDominantColor);
    }
    // Read at once, as a new provider may already have its value and send no further signal; with
    // no provider this resets the colour to transparent.
    readDominantColor();
}

void AssetCardModel::readDominantColor()
{
    QColor color = Qt::transparent;
    if (m_dominant) {
        const auto &state = m_dominant->state();
        if (state.hasValue())
            color = state.value();
    }
    if (color == m_dominantColor)
        return;
    m_dominantColor = color;
    publish();
}

AppScope *AssetCardModel::scope() const { return m_scope; }
