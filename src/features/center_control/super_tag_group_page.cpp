/*
 * Feeds a tag group's page and finds the picture of a single tag. TagGroupFollower listens to the
 * tag group provider of the scope's library, keeps the last loaded list and calls update(), from
 * which the header state derives name, colour and cover, and the tags state a followed tag list.
 * Nothing is followed before componentComplete, and a library switch starts over. TagCoverSource
 * works apart from them: changed inputs queue one reload, which starts the coroutine run, whose
 * asset goes to the thumbnail object. A run overtaken while it waited drops its result.
 */
#include "super_tag_group_page.h"

#include "api/assets/read.h"
#include "api/tags/read.h"
#include "core/pictures/pictures_scope.h"
#include "core/providers/app_scope.h"
#include "core/tags/tag_providers.h"
#include "core/tags/tags_scope.h"
#include "core/utils/color_resolver.h"
#include "core/utils/qml_facade.h"
#include "features/icons/icon_registry.h"
#include "localization/localization.h"
#include "theme/theme.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"

#include "theme/theme_color_roles.h"

#include <QQmlEngine>

namespace {

// An empty text counts as absent, so callers need only one test for "none".
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

// Both parameters are taken by value: they must live in the coroutine's frame, as the caller's
// objects may change or go while it is suspended. A lookup that finds nothing moves on to the next
// source, but one that throws ends the whole search.
QCoro::Task<std::optional<Asset>> loadTagCoverAsset(Tag tag, std::optional<QList<TagGroup>> groups)
{
    try {
        if (const auto cover = nonEmpty(tag.coverAssetId)) {
            auto call = api::getAssetById(*cover);
            if (std::optional<Asset> asset = co_await call)
                co_return asset;
        }
        if (groups) {
            for (const QString &groupId : std::as_const(tag.groupIds)) {
                const auto group = std::find_if(groups->cbegin(), groups->cend(), [&](const TagGroup &g) { return g.id == groupId; });
                if (group == groups->cend())
                    continue;
                if (const auto cover = nonEmpty(group->coverAssetId)) {
                    auto call = api::getAssetById(*cover);
                    if (std::optional<Asset> asset = co_await call)
                        co_return asset;
                    // Only the first group with a cover id is tried. With groups a (no cover), b
                    // (cover not found) and c (has a cover), the search goes on by tag name and
                    // never looks at c.
                    break;
                }
            }
        }
        auto search = api::searchAssetsByTag(tag.name);
        const QList<Asset> found = co_await search;
        if (!found.isEmpty())
            co_return found.first();
    } catch (const std::exception &error) {
        qDebug().noquote() << "[TagCover] no cover for" << tag.id << ":" << error.what();
    }
    co_return std::nullopt;
}

// The pairs name the roles QML reads; the last function gives a row's identity. An absent colour
// or cover becomes an empty string, which TagCoverSource's setters read as none again.
TagListModel::TagListModel(QObject *parent)
    : ListModel<Tag>({{"tagId", [](const Tag &t) { return QVariant(t.id); }},
                      {"name", [](const Tag &t) { return QVariant(t.name); }},
                      {"colorText", [](const Tag &t) { return QVariant(t.color.value_or(QString())); }},
                      {"assetCount", [](const Tag &t) { return QVariant(int(t.assetCount)); }},
                      {"coverAssetId", [](const Tag &t) { return QVariant(t.coverAssetId.value_or(QString())); }},
                      {"groupIds", [](const Tag &t) { return QVariant(QStringList(t.groupIds)); }}},
                     [](const Tag &t) { return t.id; }, parent)
{
}

void SuperTagGroupSelectedTag::setTagId(const QString &id)
{
    if (id == m_tagId)
        return;
    m_tagId = id;
    emit tagIdChanged();
}

// ---- following the groups

void TagGroupFollower::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    if (m_scope)
        connect(m_scope, &AppScope::librarySwitched, this, &TagGroupFollower::follow);
    emit scopeChanged();
    // Before completion the localization and theme are not yet fetched, so the first follow is
    // left to componentComplete.
    if (m_complete)
        follow();
}

void TagGroupFollower::setGroupId(const QString &id)
{
    if (id == m_groupId)
        return;
    m_groupId = id;
    // The group list is the same for every id, so only the derived values are worked out anew; the
    // provider stays connected.
    emit groupIdChanged();
    if (m_complete)
        update();
}

void TagGroupFollower::componentComplete()
{
    m_complete = true;
    QQmlEngine *engine = qmlEngine(this);
    // Fetched before follow() below, since that ends in update(), which reads the texts and the
    // theme.
    m_localization = quonta::providedToQml<Localization>(engine);
    m_theme = quonta::providedToQml<Theme>(engine);
    if (m_localization)
        connect(m_localization, &Localization::changed, this, &TagGroupFollower::update);
    if (m_theme)
        connect(m_theme, &Theme::tokensChanged, this, &TagGroupFollower::update);
    follow();
}

const AppLocalizations &TagGroupFollower::texts() const
{
    return Localization::textsFor(this);
}

void TagGroupFollower::follow()
{
    if (m_groups)
        disconnect(m_groups, nullptr, this, nullptr);
    m_groups = nullptr;
    // Groups of the library left behind must not show through while the new ones load.
    m_knownGroups.reset();
    if (m_scope) {
        TagGroupNotifier *groups = TagsScope::of(*m_scope).tagGroupProvider();
        m_groups = groups;
        // Connected before the read, so that a change it sets off is not missed.
        connect(groups, &AsyncProviderBase::stateChanged, this, &TagGroupFollower::groupsChanged);
        groups->read();
    }
    // Takes up a state the provider already holds, for which no signal may come. It also runs
    // without a scope, so that update() can clear what was shown.
    groupsChanged();
}

void TagGroupFollower::groupsChanged()
{
    if (m_scope) {
        const auto &state = TagsScope::of(*m_scope).tagGroupProvider()->peek();
        // The list is replaced only by a new value; a state without one, such as a first load or a
        // failure, leaves the last known list in place.
        if (state.hasValue())
            m_knownGroups = state.value();
    }
    update();
}

std::optional<TagGroup> TagGroupFollower::knownGroup() const
{
    if (!m_knownGroups)
        return std::nullopt;
    for (const TagGroup &group : *m_knownGroups)
        if (group.id == m_groupId)
            return group;
    return std::nullopt;
}

// ---- the header

SuperTagGroupHeaderState::SuperTagGroupHeaderState(QObject *parent) : TagGroupFollower(parent) {}
SuperTagGroupHeaderState::~SuperTagGroupHeaderState() = default;

bool SuperTagGroupHeaderState::iconKnown() const
{
    return IconRegistry::isDrawable(iconId());
}

void SuperTagGroupHeaderState::update()
{
    if (!m_scope) {
        m_content = Content::Missing;
        m_group.reset();
        followCover({});
        m_notifier.publish(*this);
        return;
    }
    const auto &state = TagsScope::of(*m_scope).tagGroupProvider()->peek();
    // A reload (after an edit of the group) keeps showing the groups known before it.
    m_group = knownGroup();
    const bool loading = state.isLoading() && !m_knownGroups;
    // The cast goes by number, so Content and TagGroupHeaderContent must list the same values in
    // the same order.
    m_content = Content(int(tagGroupHeaderContent(loading, state.hasError(), m_group.has_value(),
                                                  m_group ? m_group->coverAssetId : std::nullopt)));
    m_errorText = state.hasError() ? fillMessage(texts().superTagError(), {{QStringLiteral("error"), state.errorMessage()}})
                                   : QString();
    const ThemeColorRoles roles = themeColorRoles(theme());
    m_color = m_group && nonEmpty(m_group->color) ? ColorResolver::resolve(m_group->color, roles, roles.primary) : roles.primary;
    // Relies on Cover being given only when a group is present, as m_group is dereferenced here.
    // Other contents pass an empty id, which drops the preview being watched.
    followCover(m_content == Content::Cover ? m_group->coverAssetId.value_or(QString()) : QString());
    m_notifier.publish(*this);
}

void SuperTagGroupHeaderState::followCover(const QString &assetId)
{
    // A switch brings another library's previews: follow its provider even for the same id.
    QObject *library = m_scope ? m_scope->library() : nullptr;
    // m_coverLibrary is a QPointer, so it turns null when the library is destroyed and a new one
    // at the same address is not taken for the old.
    if (assetId == m_coverAssetId && library == m_coverLibrary)
        return;
    m_coverLibrary = library;
    // Disconnected before the release, because the provider is shared and may outlive this
    // reference.
    if (m_preview)
        disconnect(m_preview.get(), nullptr, this, nullptr);
    m_preview.reset();
    m_coverAssetId = assetId;
    if (!assetId.isEmpty() && m_scope) {
        // Watching the large preview has it made when it is missing; the path is the best
        // existing one of that size or smaller.
        m_preview = PicturesScope::of(*m_scope).assetPreviewPathProvider().get({assetId, PreviewSize::large});
        connect(m_preview.get(), &DerivedProviderBase::stateChanged, this, &SuperTagGroupHeaderState::updateCover);
    }
    // Shows a path that is known already, or clears the old picture when there is no cover to
    // follow.
    updateCover();
}

void SuperTagGroupHeaderState::updateCover()
{
    std::optional<QString> path;
    if (m_preview)
        path = m_preview->state();
    QUrl source;
    // Without a path the source stays empty, so a preview that disappears also removes the picture
    // from the header.
    if (path) {
        const DecodedImageCache *cache = ThumbnailImageProvider::cacheOf(qmlEngine(this));
        source = ThumbnailImageProvider::sourceUrl(*path, *path, cache ? cache->generation() : 0);
    }
    if (source == m_coverSource)
        return;
    m_coverSource = source;
    m_notifier.publish(*this);
}

// ---- the tags

SuperTagGroupTagsState::SuperTagGroupTagsState(QObject *parent)
    : TagGroupFollower(parent), m_tags(new TagListModel(this)), m_selected(new SuperTagGroupSelectedTag(this))
{
    // The count and loading flag are read straight from the model, so its signals are passed on as
    // they are; the error has its own handler because its text is wrapped in a translated message.
    connect(m_tags, &ListModelBase::errorChanged, this, &SuperTagGroupTagsState::updateError);
    connect(m_tags, &ListModelBase::countChanged, this, &SuperTagGroupTagsState::countChanged);
    connect(m_tags, &ListModelBase::loadingChanged, this, &SuperTagGroupTagsState::loadingChanged);
}

SuperTagGroupTagsState::~SuperTagGroupTagsState() = default;

void SuperTagGroupTagsState::update()
{
    followTags();
    // update() also runs on a language change, when the same error needs a new text.
    updateError();
    const std::optional<TagGroup> group = knownGroup();
    // While the group is unknown the page uses rows.
    const bool cards = group && group->mandatoryImage;
    if (cards != m_showCards) {
        m_showCards = cards;
        emit showCardsChanged();
    }
}

void SuperTagGroupTagsState::followTags()
{
    QObject *library = m_scope ? m_scope->library() : nullptr;
    // update() comes for theme, language and group changes too. Without this test each of them
    // would empty the list and follow the tags again.
    if (m_scope == m_followedScope && m_groupId == m_followedGroup && library == m_followedLibrary)
        return;
    m_followedScope = m_scope;
    m_followedLibrary = library;
    m_followedGroup = m_groupId;
    // The model gets a raw pointer, so it must let go of the old source before m_source gives up
    // its share of the ownership.
    m_tags->follow(nullptr);
    m_tags->setItems({});
    m_source.reset();
    if (!m_scope || m_groupId.isEmpty())
        return;
    m_source = TagsScope::of(*m_scope).tagsInGroupProvider().get(m_groupId);
    m_tags->follow(m_source.get());
}

void SuperTagGroupTagsState::updateError()
{
    // The finished text is compared below, not the raw error, so a changed translation is
    // announced as well.
    const QString error = m_tags->error().isEmpty()
        ? QString()
        : fillMessage(texts().superTagError(), {{QStringLiteral("error"), m_tags->error()}});
    if (error == m_errorText)
        return;
    m_errorText = error;
    emit errorTextChanged();
}

// ---- one tag's cover

TagCoverSource::TagCoverSource(QObject *parent) : QObject(parent) {}

void TagCoverSource::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    if (m_scope)
        connect(m_scope, &AppScope::librarySwitched, this, &TagCoverSource::changeInput);
    // The thumbnail must work in the same scope as the lookup whose asset it will be handed.
    if (m_thumbnail)
        m_thumbnail->setScope(m_scope);
    changeInput();
}

// Like the setters below, does nothing for the value already held, so repeated assignments start
// no new lookup.
void TagCoverSource::setTagId(const QString &id)
{
    if (replace(m_tag.id, id))
        changeInput();
}

void TagCoverSource::setTagName(const QString &name)
{
    if (replace(m_tag.name, name))
        changeInput();
}

void TagCoverSource::setCoverAssetId(const QString &id)
{
    // An empty id is stored as none; setting "" where there is no cover is therefore no change.
    if (replace(m_tag.coverAssetId, id.isEmpty() ? std::nullopt : std::optional(id)))
        changeInput();
}

void TagCoverSource::setGroupIds(const QStringList &ids)
{
    if (replace(m_tag.groupIds, ids))
        changeInput();
}

void TagCoverSource::setColorText(const QString &text)
{
    if (replace(m_tag.color, text.isEmpty() ? std::nullopt : std::optional(text)))
        m_notifier.publish(*this); // only the placeholder's colour
}

void TagCoverSource::setThumbnail(AssetThumbnailSources *thumbnail)
{
    if (thumbnail == m_thumbnail)
        return;
    if (m_thumbnail)
        disconnect(m_thumbnail, nullptr, this, nullptr);
    m_thumbnail = thumbnail;
    if (m_thumbnail) {
        m_thumbnail->setScope(m_scope);
        connect(m_thumbnail, &AssetThumbnailSources::modeChanged, this, &TagCoverSource::checkPicture);
    }
    // A thumbnail set after the lookup has finished still gets its asset; one set earlier gets it
    // from run(). The scope has to be there first.
    if (m_thumbnail && m_asset)
        m_thumbnail->setAsset(*m_asset);
    checkPicture();
    m_notifier.publish(*this);
}

// Acts only once a lookup has ended with an asset. For a tag without one, the thumbnail may still
// hold an earlier asset, and its mode must not turn the placeholder into a picture.
void TagCoverSource::checkPicture()
{
    // The asset has no picture left to show (no preview, no usable file): the tag's placeholder
    // says more than the file kind's tile.
    // A preview made later brings the picture back.
    if (m_asset && m_status != Status::Loading && m_thumbnail)
        setStatus(m_thumbnail->mode() == AssetThumbnailSources::Mode::Fallback ? Status::Placeholder : Status::Picture);
}

void TagCoverSource::changeInput()
{
    m_notifier.publish(*this);
    // The delegate sets its inputs one after another: look the asset up once they are all in.
    if (m_reloadQueued)
        return;
    m_reloadQueued = true;
    // Setting name, id and cover in a row thus gives one reload, with all three in place. The call
    // is bound to this object and is dropped if the object is destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the reload, so that an input changed from then on queues another one.
        m_reloadQueued = false;
        reload();
    }, Qt::QueuedConnection);
}

void TagCoverSource::reload()
{
    // Counted up even when no new lookup follows, so that a run still waiting finds itself
    // outdated.
    const quint64 generation = ++m_generation;
    m_asset.reset();
    if (!m_scope || m_tag.id.isEmpty()) {
        setStatus(Status::Placeholder);
        return;
    }
    setStatus(Status::Loading);
    // The task is not awaited; run() goes on by itself and checks after each wait whether it is
    // still wanted.
    run(generation);
}

QCoro::Task<void> TagCoverSource::run(quint64 generation)
{
    // This object and the scope can both be destroyed during a wait, so they are watched by
    // QPointers held in the coroutine's own frame.
    QPointer<TagCoverSource> self(this);
    QPointer<AppScope> scope = m_scope;
    const quint64 epoch = scope->libraryEpoch();
    std::optional<QList<TagGroup>> groups;
    try {
        auto loaded = TagsScope::of(*scope).tagGroupProvider()->future();
        groups = co_await loaded;
    } catch (const std::exception &) {
        // Without the groups the group covers are skipped.
    }
    // self is tested first, since m_generation is a member and may be read only while the object
    // lives. If this run is number 3 and a reload has made m_generation 4, it ends here and leaves
    // the status to run 4. The epoch catches a library switch whose queued reload has not yet run.
    if (!self || generation != m_generation || !scope || scope->libraryEpoch() != epoch)
        co_return;
    auto load = loadTagCoverAsset(m_tag, groups);
    std::optional<Asset> asset = co_await load;
    // The same test again, because the second wait leaves just as much time for changes.
    if (!self || generation != m_generation || !scope || scope->libraryEpoch() != epoch)
        co_return;
    m_asset = asset;
    if (asset && m_thumbnail)
        m_thumbnail->setAsset(*asset);
    // Has to come before checkPicture(), which does nothing while the status is Loading. That call
    // then replaces Picture by the placeholder if the thumbnail is already in its fallback mode.
    setStatus(asset ? Status::Picture : Status::Placeholder);
    checkPicture();
}

void TagCoverSource::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    m_notifier.publish(*this);
}

AppScope *TagGroupFollower::scope() const { return m_scope; }
AppScope *TagCoverSource::scope() const { return m_scope; }
