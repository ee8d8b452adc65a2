/*
 * Keeps the open library's plug-in capability maps as async providers. Two of them run an injected
 * or engine listing and decode its JSON through `LocalPlugin::decodeList` into a map; the third
 * awaits the eligible map and takes its keys. A process-wide change notice refreshes the two maps,
 * and the key set then follows the eligible map's signal, so it needs no refresh of its own.
 */
#include "plugins/plugin_availability.h"

#include "api/plugin_actions.h"
#include "api/plugins.h"
#include "core/providers/app_scope.h"

PluginRecordMap pluginRecordMap(const QList<LocalPlugin> &records)
{
    PluginRecordMap out;
    for (const LocalPlugin &p : records)
        out.insert(p.capabilityIdentity(), p);
    return out;
}

const PluginRecordMap &pluginRecordsOrEmpty(const AsyncProvider<PluginRecordMap> &provider)
{
    static const PluginRecordMap none;
    const PluginRecordMap *value = provider.peek().valueOrNull();
    return value ? *value : none;
}

PluginChanges &PluginChanges::instance()
{
    static PluginChanges changes;
    return changes;
}

PluginAvailability &PluginAvailability::of(AppScope &scope)
{
    QObject *library = scope.library();
    if (auto *existing = library->findChild<PluginAvailability *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The library object becomes the parent and owns the set. That parenthood is also what lets
    // the search above find it on the next call.
    return *new PluginAvailability({}, library);
}

PluginAvailability::PluginAvailability(Dependencies deps, QObject *library) : QObject(library), m_deps(std::move(deps))
{
    if (!m_deps.listInstalled)
        m_deps.listInstalled = [] { return api::listLocalPlugins(); };
    if (!m_deps.listEligible)
        m_deps.listEligible = [] { return api::listEligiblePluginActions(); };
    const auto mapOf = [](std::function<QCoro::Task<QString>()> list) {
        // `list` lives in the closure, not in the coroutine's frame, so the closure must outlive
        // each task it starts.
        return [list = std::move(list)]() -> QCoro::Task<PluginRecordMap> {
            auto listing = list();
            const QString json = co_await listing;
            co_return pluginRecordMap(LocalPlugin::decodeList(json));
        };
    };
    m_all = new AsyncProvider<PluginRecordMap>(QStringLiteral("allPluginRecordsProvider"), mapOf(m_deps.listInstalled), this);
    m_eligible = new AsyncProvider<PluginRecordMap>(QStringLiteral("eligiblePluginRecordsProvider"), mapOf(m_deps.listEligible), this);
    m_identities = new AsyncProvider<QSet<QString>>(
        QStringLiteral("eligiblePluginIdentitiesProvider"),
        [eligible = m_eligible]() -> QCoro::Task<QSet<QString>> {
            auto waiting = eligible->future();
            const PluginRecordMap map = co_await waiting;
            co_return QSet<QString>(map.keyBegin(), map.keyEnd());
        },
        this);
    // The slot takes no argument, so the origin is dropped and the reload runs whoever made the
    // change.
    connect(&PluginChanges::instance(), &PluginChanges::changed, this, &PluginAvailability::reload);
    // The set follows every value of the map it is made of.
    connect(m_eligible, &AsyncProviderBase::valueChanged, m_identities, [this] {
        // A value signalled while the map is still loading is skipped; the identities are read
        // once it has settled.
        if (m_identities->isStarted() && !m_eligible->isLoading())
            m_identities->refresh();
    });
}

void PluginAvailability::reload()
{
    // A provider nobody has started is left alone, so a notice causes no listing that was not
    // asked for.
    for (AsyncProviderBase *p : {static_cast<AsyncProviderBase *>(m_all), static_cast<AsyncProviderBase *>(m_eligible)})
        if (p->isStarted())
            p->refresh();
}
