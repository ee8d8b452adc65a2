/*
 * Holds the running media tool session and the library's pinned tool ids, two states that do not
 * touch each other. Session changes all pass through set, which stores the new value and then
 * publishes it, and a change in the navigation history can end the session. Pinned ids are read
 * from a setting; pin and unpin work out a new list from the current one and hand it to persist.
 * That writes first and publishes afterwards, and it compares library epochs on both sides of the
 * write so that a list stays with its own library.
 */
#include "media_tool_session.h"

#include "core/library/library_scope.h"
#include "core/navigation/filter_history.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/settings/settings_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

// The constructor makes the controller a child of the scope, which is how the next call finds it
// and why nobody else deletes it. Only direct children are searched.
MediaToolSessionController &MediaToolSessionController::of(AppScope &scope)
{
    if (auto *existing = scope.findChild<MediaToolSessionController *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new MediaToolSessionController(scope);
}

MediaToolSessionController::MediaToolSessionController(AppScope &scope) : QObject(&scope), m_scope(scope)
{
    setObjectName(QStringLiteral("mediaToolSessionProvider"));
    connect(NavigationScope::of(scope).filterHistoryProvider(), &FilterHistory::changed, this,
            &MediaToolSessionController::followHistory);
    m_notifier.prime(*this);
}

// The asset is not compared with the history here; followHistory does that at the next history
// change. Starting the regions tool selects "select", its first section.
void MediaToolSessionController::activate(const QString &assetId, const MediaToolDescriptor &tool)
{
    std::optional<QString> first;
    if (!tool.sections.isEmpty())
        first = tool.sections.first().id;
    set(MediaToolSession{assetId, tool, first});
}

void MediaToolSessionController::selectSection(const QString &sectionId)
{
    if (!m_session)
        return;
    for (const auto &section : m_session->tool.sections)
        if (section.id == sectionId) {
            set(m_session->copyWith(sectionId));
            return;
        }
}

void MediaToolSessionController::close()
{
    set(std::nullopt);
}

// With a session on asset a, moving to the detail view of b closes it, while a history change that
// still ends on a's detail view leaves it running.
void MediaToolSessionController::followHistory()
{
    if (!m_session)
        return;
    const NavigationState current = NavigationScope::of(m_scope).filterHistoryProvider()->currentState();
    const auto *detail = std::get_if<DetailViewState>(&current);
    if (!detail || detail->assetId != m_session->assetId)
        close();
}

// The one place that assigns m_session. Publishing comes second because the property getters read
// the member.
void MediaToolSessionController::set(std::optional<MediaToolSession> next)
{
    m_session = std::move(next);
    m_notifier.publish(*this);
}

// ---- pinned tools

const QString PinnedMediaToolIdsNotifier::kSettingKey = QStringLiteral("desktop.media_view.pinned_tools");

QStringList PinnedMediaToolIdsNotifier::defaultIds()
{
    return {QString::fromLatin1(MediaToolIds::regions)};
}

QStringList PinnedMediaToolIdsNotifier::fromStorage(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return defaultIds();
    QJsonParseError error;
    // An object also parses without error, hence the separate test for an array.
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return defaultIds();
    QStringList ids;
    // ["core.regions", 7] gives one id, and [7] gives an empty list rather than the default.
    for (const QJsonValue &v : doc.array())
        if (v.isString())
            ids.append(v.toString());
    return ids;
}

// The class has no Q_OBJECT, so the child is found by object name and then checked with
// dynamic_cast. The name must match the one set in the constructor, or each call would make
// another notifier. A library must be open.
PinnedMediaToolIdsNotifier &PinnedMediaToolIdsNotifier::of(AppScope &scope)
{
    LibraryScope *library = scope.library();
    const auto name = QStringLiteral("pinnedMediaToolIdsProvider");
    if (auto *existing = dynamic_cast<PinnedMediaToolIdsNotifier *>(
            library->findChild<QObject *>(name, Qt::FindDirectChildrenOnly)))
        return *existing;
    return *new PinnedMediaToolIdsNotifier(scope, library->settings(), library);
}

// The loader captures its own share of the store and not this, so the store lives through a read.
// The base is initialised before the members, so that copy is taken before store is moved into
// m_store.
PinnedMediaToolIdsNotifier::PinnedMediaToolIdsNotifier(AppScope &scope, std::shared_ptr<SettingsStore> store, QObject *library)
    : AsyncProvider<QStringList>(
          QStringLiteral("pinnedMediaToolIdsProvider"),
          [store]() -> QCoro::Task<QStringList> {
              auto reading = store->getSetting(PinnedMediaToolIdsNotifier::kSettingKey);
              const std::optional<QString> text = co_await reading;
              co_return fromStorage(text);
          },
          library),
      m_scope(scope), m_store(std::move(store)), m_epoch(scope.libraryEpoch())
{
    setObjectName(QStringLiteral("pinnedMediaToolIdsProvider"));
}

QStringList PinnedMediaToolIdsNotifier::currentIds() const
{
    if (const QStringList *loaded = peek().valueOrNull())
        return *loaded;
    return defaultIds();
}

QCoro::Task<void> PinnedMediaToolIdsNotifier::pin(QString toolId)
{
    QStringList ids = currentIds();
    if (ids.contains(toolId))
        co_return;
    ids.append(toolId);
    auto writing = persist(ids);
    co_await writing;
}

// Unpinning the last id stores [], which fromStorage reads back as an empty list, so the default
// does not return.
QCoro::Task<void> PinnedMediaToolIdsNotifier::unpin(QString toolId)
{
    QStringList ids = currentIds();
    ids.removeOne(toolId);
    auto writing = persist(ids);
    co_await writing;
}

// The notifier goes away with its library, possibly during the write, so what the write needs is
// copied into locals first. If the write throws, setState is not reached and the published list
// stays as it was.
QCoro::Task<void> PinnedMediaToolIdsNotifier::persist(QStringList ids)
{
    QPointer<PinnedMediaToolIdsNotifier> self(this);
    const quint64 epoch = m_epoch;
    const std::shared_ptr<SettingsStore> store = m_store;
    // The store writes into whichever library is open; once another one is, this list is not its.
    if (m_scope.libraryEpoch() != epoch)
        co_return;
    const QString text = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact));
    auto writing = store->setSetting(kSettingKey, text);
    co_await writing;
    // self is tested first because the scope is reached through it.
    if (!self || self->m_scope.libraryEpoch() != epoch)
        co_return;
    self->setState(AsyncValue<QStringList>::data(ids));
}
