/*
 * Loads and edits the tag groups through the engine API and republishes a tag list for the tag
 * editor. Group and membership edits go to the engine first; on success the whole group list is
 * read again instead of being patched locally, and on failure the error becomes the provider's
 * state. The mirroring part makes no engine call: it follows its source's state changes. The
 * coroutines can outlast their notifier, so they hold a QPointer to it and test that after a
 * suspension before touching members.
 */
#include "core/tags/tag_providers.h"
#include "core/utils/signal_wait.h"

#include "api/tags/read.h"
#include "api/tags/write.h"
#include "core/tags/tags_scope.h"

namespace {
// Group edits that answer the changed group are awaited for their success only.
template<class T>
QCoro::Task<void> discardResult(QCoro::Task<T> task)
{
    // A failure of the task is rethrown here, so it still reaches the catch in runEdit.
    co_await std::move(task);
}
} // namespace

TagGroupNotifier::TagGroupNotifier(AppScope &scope, QObject *parent)
    : AsyncProvider<QList<TagGroup>>(
          QStringLiteral("tagGroupProvider"), []() -> QCoro::Task<QList<TagGroup>> { co_return co_await api::getAllTagGroups(); },
          parent)
    , m_scope(scope)
{
}

QCoro::Task<void> TagGroupNotifier::loadTagGroups()
{
    QPointer<TagGroupNotifier> self(this);
    if (isStarted())
        invalidate();
    else
        read();
    // The state is tested before each wait, so a load that has already ended is not waited for.
    // The pointer is tested too, as the notifier can be deleted during the wait.
    while (self && self->peek().isLoading())
        co_await quonta::nextSignal(static_cast<AsyncProviderBase *>(self.data()), &AsyncProviderBase::stateChanged);
}

void TagGroupNotifier::fail(const std::exception &error)
{
    // Call this from inside a catch block only: outside one, std::current_exception() is null.
    setState(AsyncValue<QList<TagGroup>>::error(errorText(error), std::current_exception()));
}

QCoro::Task<std::optional<TagGroup>> TagGroupNotifier::createGroup(QString name, std::optional<QString> color,
                                                                   std::optional<QString> coverAssetId)
{
    QPointer<TagGroupNotifier> self(this);
    try {
        auto call = api::createTagGroup({.color = color, .coverAssetId = coverAssetId, .name = name});
        const TagGroup created = co_await call;
        if (self)
            co_await loadTagGroups();
        // The group exists in the engine by now, so it is returned even if the notifier has gone
        // and no reload was made.
        co_return created;
    } catch (const std::exception &e) {
        if (self)
            fail(e);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> TagGroupNotifier::runEdit(QCoro::Task<void> edit, bool touchesTags)
{
    QPointer<TagGroupNotifier> self(this);
    try {
        // Awaited inside the try, so an exception from the engine call lands in the catch below.
        co_await std::move(edit);
        if (self) {
            co_await loadTagGroups();
            // A library switch may have retired this notifier while it reloaded.
            if (touchesTags && self)
                TagsScope::of(m_scope).sectionedTagsProvider()->invalidate();
        }
        // Also true when the notifier was deleted during the edit; only the reload is skipped
        // then.
        co_return true;
    } catch (const std::exception &error) {
        if (self)
            fail(error);
    }
    co_return false;
}

QCoro::Task<bool> TagGroupNotifier::updateGroup(QString groupId, TagGroupEdit e)
{
    return runEdit(discardResult(api::updateTagGroup({.alwaysShowInDetails = e.alwaysShowInDetails, .color = e.color, .coverAssetId = e.coverAssetId, .customFieldsSchema = e.customFieldsSchema, .displayOrder = e.displayOrder, .groupId = groupId,
                                    .icon = e.icon, .mandatoryDescription = e.mandatoryDescription, .mandatoryImage = e.mandatoryImage, .mandatoryLinks = e.mandatoryLinks, .name = e.name, .showInDetails = e.showInDetails,
                                    .showInLibrary = e.showInLibrary, .webKey = e.webKey})),
                   false);
}

QCoro::Task<bool> TagGroupNotifier::deleteGroup(QString groupId)
{
    return runEdit(api::deleteTagGroup(groupId), false);
}

QCoro::Task<bool> TagGroupNotifier::addTagToGroup(QString tagId, QString groupId)
{
    return runEdit(api::addTagToGroup({.groupId = groupId, .tagId = tagId}), true);
}

QCoro::Task<bool> TagGroupNotifier::removeTagFromGroup(QString tagId, QString groupId)
{
    return runEdit(api::removeTagFromGroup({.groupId = groupId, .tagId = tagId}), true);
}

// ---- TagsNotifier

TagsNotifier::TagsNotifier(AsyncProvider<QList<Tag>> *source, QObject *parent)
    : AsyncProvider<QList<Tag>>(QStringLiteral("tagsNotifierProvider"), nullptr, parent), m_source(source)
{
    connect(source, &AsyncProviderBase::stateChanged, this, [this] {
        // Source changes before the first build are ignored; startBuild copies whatever the source
        // holds by then.
        if (isStarted())
            mirror();
    });
}

void TagsNotifier::startBuild(quint64)
{
    mirror();
}

void TagsNotifier::mirror()
{
    const auto &source = m_source->state();
    // Loading is set only if it is not the state already, so a source that changes repeatedly
    // without a value does not set it again.
    if (source.hasValue())
        setState(AsyncValue<QList<Tag>>::data(source.value()));
    else if (!peek().isLoading())
        setState(AsyncValue<QList<Tag>>::loading());
}
