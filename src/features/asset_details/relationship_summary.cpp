/*
 * Loads an asset's relationship counts and then the records of its preview tiles. Signals from the
 * server state, the refresh counters and a library switch all lead to refetch, which starts a load
 * only when its key has changed. The load reads the incoming list, then the outgoing one, sums
 * them up, publishes the result and passes the preview ids to readPreviews. After a wait the
 * coroutines check that the object still exists and that their generation is the newest, so a late
 * answer cannot overwrite a newer one.
 */
#include "relationship_summary.h"

#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"

#include "api/assets/read.h"
#include "core/providers/app_scope.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace {

int g_loadsUnderWay = 0;

// Counts a load from its start to its end, whichever way it ends.
struct LoadUnderWay {
    LoadUnderWay() { ++g_loadsUnderWay; }
    ~LoadUnderWay() { --g_loadsUnderWay; }
    LoadUnderWay(const LoadUnderWay &) = delete;
    LoadUnderWay &operator=(const LoadUnderWay &) = delete;
};

} // namespace

int RelationshipSummaryState::loadsUnderWay()
{
    return g_loadsUnderWay;
}

RelationshipSummaryState::RelationshipSummaryState(QObject *parent) : QObject(parent) {}

RelationshipSummaryState::~RelationshipSummaryState()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

void RelationshipSummaryState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    follow();
    emit scopeChanged();
}

// The old summary is cleared and published before the new request starts. Clearing the key makes
// refetch ask even when the other parts of the key are unchanged.
void RelationshipSummaryState::setAssetId(const QString &assetId)
{
    if (assetId == m_assetId)
        return;
    m_assetId = assetId;
    // Another asset: its own summary, nothing of the previous one meanwhile.
    m_summary = {};
    m_key.clear();
    m_notifier.publish(*this);
    refetch();
    emit assetIdChanged();
}

// Moves the connections to the current scope. It must drop the old ones first, or a former scope
// could still trigger requests. With no scope it ends there.
void RelationshipSummaryState::follow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_scope)
        return;
    m_connections << connect(RuntimeScope::of(*m_scope).localServerStateProvider(), &LocalServerState::stateChanged, this,
                             &RelationshipSummaryState::refetch)
                  << connect(&RelationshipRefresh::of(*m_scope), &RelationshipRefresh::bumped, this, &RelationshipSummaryState::refetch)
                  << connect(m_scope, &AppScope::librarySwitched, this, [this] {
                         m_summary = {};
                         m_key.clear();
                         m_notifier.publish(*this);
                         refetch();
                     });
    refetch();
}

void RelationshipSummaryState::refetch()
{
    if (!m_scope || m_assetId.isEmpty())
        return;
    const QString baseUrl = RuntimeScope::of(*m_scope).localServerStateProvider()->baseUrlText();
    if (baseUrl.isEmpty())
        return; // the API is not up yet: asked once its address is known
    const RelationshipRefresh &refresh = RelationshipRefresh::of(*m_scope);
    // The key names all that an answer depends on: address, asset and both refresh counters. If
    // the asset counter goes from 2 to 3, the key differs and a load starts; a signal that leaves
    // the four parts equal asks nothing.
    const QString key = baseUrl + QLatin1Char('\n') + m_assetId + QLatin1Char('\n') +
                        QString::number(refresh.assetCounter(m_assetId)) + QLatin1Char('\n') + QString::number(refresh.globalCounter());
    if (key == m_key)
        return;
    m_key = key;
    // The raised generation makes loads still under way drop their answers.
    load(baseUrl, m_assetId, ++m_generation);
}

QCoro::Task<QByteArray> RelationshipSummaryState::get(QUrl url)
{
    if (m_fetch) {
        auto fetch = m_fetch(url);
        co_return co_await fetch;
    }
    // The manager is made at the first real request, so an object with its own fetch function does
    // not need one. As a child it is deleted with this object.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // The summary goes with its panel while a request is opened or under way.
    auto getting = getCurrentLibraryBody(m_network, url, QStringLiteral("Relationship list unavailable"));
    co_return co_await getting;
}

QCoro::Task<void> RelationshipSummaryState::load(QString baseUrl, QString assetId, quint64 generation)
{
    const LoadUnderWay underWay;
    QPointer<RelationshipSummaryState> self(this);
    ++m_requests;
    // The id is percent-encoded to stay one path segment: "a/b" becomes "a%2Fb".
    const QString base = baseUrl + QStringLiteral("/api/assets/") + QString::fromUtf8(QUrl::toPercentEncoding(assetId)) +
                         QStringLiteral("/relationships/");
    // The lambda's capture stays valid across the waits because the lambda lives in this
    // coroutine's own frame, and both of its tasks are awaited here.
    auto readList = [self](QUrl url) -> QCoro::Task<QList<asset_details::RelationshipItem>> {
        try {
            if (!self)
                co_return {};
            auto fetch = self->get(url);
            const QByteArray body = co_await fetch;
            co_return asset_details::parseRelationshipItems(body);
        } catch (const std::exception &) {
            co_return {}; // a list that cannot be read counts as empty
        }
    };
    auto incomingTask = readList(QUrl(base + QStringLiteral("incoming")));
    const auto incoming = co_await incomingTask;
    if (!self || self->m_generation != generation)
        co_return;
    auto outgoingTask = readList(QUrl(base + QStringLiteral("outgoing")));
    const auto outgoing = co_await outgoingTask;
    // The asset id is compared too, because setting an empty id makes refetch return before the
    // generation rises.
    if (!self || self->m_generation != generation || self->m_assetId != assetId)
        co_return;
    const auto summary = asset_details::summarizeRelationships(incoming, outgoing);
    // An equal summary ends the load here, so nothing is published and the preview records are not
    // read again.
    if (summary == self->m_summary)
        co_return;
    self->m_summary = summary;
    self->m_notifier.publish(*self);
    self->readPreviews(summary.previewIds, generation);
}

// Reads the records one after another into a local table and swaps it in at the end, so
// previewsChanged is sent once for the whole set. A record that fails to load is left out and the
// others are still read.
QCoro::Task<void> RelationshipSummaryState::readPreviews(QStringList ids, quint64 generation)
{
    QPointer<RelationshipSummaryState> self(this);
    QHash<QString, Asset> read;
    for (const QString &id : ids) {
        try {
            auto get = api::getAssetById(id);
            if (const std::optional<Asset> asset = co_await get)
                read.insert(id, *asset); // a deleted asset has no tile
        } catch (const std::exception &) {
        }
        if (!self || self->m_generation != generation)
            co_return;
    }
    self->m_previews = read;
    emit self->previewsChanged();
}

QStringList RelationshipSummaryState::previewTitles() const
{
    QStringList titles;
    for (const QString &id : m_summary.previewIds) {
        const auto it = m_previews.constFind(id);
        // An unread asset gets an empty entry rather than none, so the titles keep the same
        // indexes as previewIds.
        titles << (it == m_previews.constEnd() ? QString() : it->title && !it->title->isEmpty() ? *it->title : it->filename);
    }
    return titles;
}

void RelationshipSummaryState::showPreview(AssetThumbnailSources *sources, int index)
{
    if (!sources || index < 0 || index >= m_summary.previewIds.size())
        return;
    const auto it = m_previews.constFind(m_summary.previewIds.at(index));
    if (it == m_previews.constEnd())
        return;
    sources->setScope(m_scope);
    sources->setAsset(*it);
}

AppScope *RelationshipSummaryState::scope() const { return m_scope; }
