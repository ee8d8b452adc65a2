#include "media_context_rail.h"

#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"
#include "core/settings/settings_scope.h"
#include "core/settings/view_settings.h"
#include "core/utils/qml_facade.h"
#include "features/asset_details/relationship_summary.h"
#include "features/asset_display/asset_display_scope.h"
#include "features/context_menu/logic/context_menu_item.h"
#include "localization/localization.h"
#include "widgets/context_menu_manager.h"
#include "widgets/quonta_snack_bar.h"
#include "core/providers/app_scope.h"

#include <QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QSet>
#include <QUrl>

Q_LOGGING_CATEGORY(lcContextRail, "quonta.context_rail")

using namespace context_rail;

namespace {

// Until the engine reports its API's address, the port it prefers.
const QString kDefaultBaseUrl = QStringLiteral("http://127.0.0.1:41596");
// The suggestions asked for, whatever the rail's own display limit.
constexpr int kRelatedAsked = 50;
// Every request is bounded, the transfer and the wait for its end.
constexpr int kTransferTimeoutMs = 10000;
constexpr auto kReplyWait = std::chrono::seconds(15);

bool lastTabLinked = false; // the process starts on Related

QString encoded(const QString &id) { return QString::fromUtf8(QUrl::toPercentEncoding(id)); }

QString colourName(const QColor &c) { return c.name(QColor::HexRgb); }

bool ok(int status) { return status >= 200 && status <= 299; }

} // namespace

MediaContextRailState::MediaContextRailState(QObject *parent)
    : QObject(parent), m_tab(rememberedTab() == QLatin1String("linked") ? Tab::linked : Tab::related)
{
    m_notifier.prime(*this);
}

MediaContextRailState::~MediaContextRailState()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
}

QString MediaContextRailState::rememberedTab() { return lastTabLinked ? QStringLiteral("linked") : QStringLiteral("related"); }

void MediaContextRailState::setRememberedTab(const QString &tab) { lastTabLinked = tab == QLatin1String("linked"); }

void MediaContextRailState::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    follow();
    m_notifier.publish(*this);
}

void MediaContextRailState::setDialogs(DialogHost *dialogs)
{
    if (dialogs == m_dialogs)
        return;
    m_dialogs = dialogs;
    m_notifier.publish(*this);
}

void MediaContextRailState::setAssetId(const QString &assetId)
{
    if (assetId == m_assetId)
        return;
    m_assetId = assetId;
    // Another asset starts on the remembered tab with nothing of the previous one.
    m_tab = rememberedTab() == QLatin1String("linked") ? Tab::linked : Tab::related;
    m_linked.reset();
    m_related.reset();
    m_linkedCount = 0;
    m_key.clear();
    m_notifier.publish(*this);
    reload(false);
}

void MediaContextRailState::follow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (!m_scope)
        return;
    m_connections << connect(RuntimeScope::of(*m_scope).localServerStateProvider(), &LocalServerState::stateChanged, this,
                             [this] { reload(false); })
                  << connect(&RelationshipRefresh::of(*m_scope), &RelationshipRefresh::bumped, this, [this] { reload(false); })
                  << connect(m_scope, &AppScope::librarySwitched, this, [this] { reload(true); })
                  << connect(SettingsScope::of(*m_scope).previewSettingsProvider(), &AsyncProviderBase::stateChanged, this, [this] {
                         m_notifier.publish(*this);
                     });
    reload(false);
}

QString MediaContextRailState::baseUrl() const
{
    const QString known = m_scope ? RuntimeScope::of(*m_scope).localServerStateProvider()->baseUrlText() : QString();
    return known.isEmpty() ? kDefaultBaseUrl : known;
}

void MediaContextRailState::reload(bool force)
{
    if (!m_scope || m_assetId.isEmpty())
        return;
    const QString base = baseUrl();
    const RelationshipRefresh &refresh = RelationshipRefresh::of(*m_scope);
    const QString key = base + QLatin1Char('\n') + m_assetId + QLatin1Char('\n') + QString::number(refresh.globalCounter()) +
                        QLatin1Char('\n') + QString::number(refresh.assetCounter(m_assetId));
    if (key == m_key && !force)
        return;
    m_key = key;
    const quint64 generation = ++m_generation;
    // A new load forgets both category filters; an earlier result stays shown until it is in.
    m_linkedCategory.reset();
    m_relatedCategory.reset();
    if (force) {
        m_linked.reset();
        m_related.reset();
    }
    m_linkedCount = 0;
    m_notifier.publish(*this);
    loadLinked(base, m_assetId, generation);
    loadRelated(base, m_assetId, generation);
}

QCoro::Task<MediaContextRailState::Reply> MediaContextRailState::request(QByteArray method, QUrl url, QByteArray body)
{
    if (m_fetch) {
        auto fetch = m_fetch(method, url, body);
        co_return co_await fetch;
    }
    if (!url.isValid())
        throw std::invalid_argument("Invalid relationship uri");
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // The rail goes with its view (the detail view closes) while a request is opened or under
    // way: past each wait only what is guarded is read, never the rail itself.
    const QPointer<QNetworkAccessManager> network = m_network;
    auto open = openCurrentLibraryRequest(url);
    QNetworkRequest req = co_await open;
    req.setTransferTimeout(kTransferTimeoutMs);
    if (!body.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    if (!network)
        throw std::runtime_error("The rail went away");
    const QPointer<QNetworkReply> reply = network->sendCustomRequest(req, method, body);
    co_await qCoro(reply.data()).waitForFinished(kReplyWait);
    if (!reply)
        throw std::runtime_error("The rail went away");
    reply->deleteLater();
    if (!reply->isFinished()) {
        reply->abort();
        throw std::runtime_error("The loopback API did not answer");
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        throw std::runtime_error("The loopback API could not be reached");
    co_return Reply{status, reply->readAll()};
}

QCoro::Task<void> MediaContextRailState::loadLinked(QString base, QString assetId, quint64 generation)
{
    QPointer<MediaContextRailState> self(this);
    const QString prefix = base + QStringLiteral("/api/assets/") + encoded(assetId) + QStringLiteral("/relationships/");
    QList<Entry> entries;
    try {
        // Incoming first, then outgoing; a failure of either empties both.
        for (const bool incoming : {true, false}) {
            auto get = request("GET", QUrl(prefix + (incoming ? QStringLiteral("incoming") : QStringLiteral("outgoing"))));
            const Reply reply = co_await get;
            if (!self || self->m_generation != generation)
                co_return;
            if (!ok(reply.status))
                continue; // only this direction is empty
            const ListReading reading = parseRelationshipList(reply.body, incoming);
            if (!reading.readable)
                throw std::runtime_error("Unreadable relationship list");
            entries << reading.entries;
        }
    } catch (const std::exception &e) {
        qCInfo(lcContextRail).noquote() << "The linked assets could not be read:" << e.what();
        entries.clear();
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->m_linked = entries;
    self->m_notifier.publish(*self);
    self->bothLoaded(generation);
}

QCoro::Task<void> MediaContextRailState::loadRelated(QString base, QString assetId, quint64 generation)
{
    QPointer<MediaContextRailState> self(this);
    QList<Entry> entries;
    try {
        auto get = request("GET", QUrl(base + QStringLiteral("/api/assets/") + encoded(assetId) + QStringLiteral("/related?limit=") +
                                       QString::number(kRelatedAsked)));
        const Reply reply = co_await get;
        if (ok(reply.status))
            entries = parseRelated(reply.body);
    } catch (const std::exception &e) {
        qCInfo(lcContextRail).noquote() << "The related assets could not be read:" << e.what();
    }
    if (!self || self->m_generation != generation)
        co_return;
    self->m_related = entries;
    self->m_notifier.publish(*self);
    self->bothLoaded(generation);
}

void MediaContextRailState::bothLoaded(quint64 generation)
{
    if (generation != m_generation || !m_linked || !m_related)
        return;
    m_linkedCount = int(m_linked->size());
    // Move away from a tab with nothing to show; the remembered tab stays as the user left it.
    if (m_tab == Tab::related && m_related->isEmpty() && !m_linked->isEmpty())
        m_tab = Tab::linked;
    else if (m_tab == Tab::linked && m_linked->isEmpty())
        m_tab = Tab::related;
    m_notifier.publish(*this);
}

QString MediaContextRailState::tab() const { return m_tab == Tab::linked ? QStringLiteral("linked") : QStringLiteral("related"); }

void MediaContextRailState::selectTab(const QString &tab)
{
    setRememberedTab(tab);
    const Tab picked = tab == QLatin1String("linked") ? Tab::linked : Tab::related;
    if (picked == m_tab)
        return;
    m_tab = picked;
    m_notifier.publish(*this);
}

void MediaContextRailState::selectCategory(const QString &tab, const QString &key)
{
    const std::optional<Category> picked = categoryFromKey(key);
    if (tab == QLatin1String("linked")) {
        m_linkedCategory = picked;
        m_notifier.publish(*this);
    } else {
        m_relatedCategory = picked;
        m_notifier.publish(*this);
    }
}

namespace {

QVariantList filterChips(const QList<Category> &available, std::optional<Category> selected)
{
    QVariantList chips;
    if (available.size() < 2)
        return chips;
    for (Category c : available)
        chips << QVariantMap{{QStringLiteral("key"), categoryKey(c)},
                             {QStringLiteral("labelMessage"), labelMessage(c)},
                             {QStringLiteral("color"), colourName(legendColor(c))},
                             {QStringLiteral("selected"), selected == c}};
    return chips;
}

} // namespace

QVariantList MediaContextRailState::linkedFilters() const
{
    const QList<Category> available = availableCategories(m_linked.value_or(QList<Entry>()));
    return filterChips(available, effectiveCategory(m_linkedCategory, available));
}

bool MediaContextRailState::linkedAllSelected() const
{
    return !effectiveCategory(m_linkedCategory, availableCategories(m_linked.value_or(QList<Entry>())));
}

QVariantList MediaContextRailState::relatedFilters() const
{
    const QList<Category> available = availableCategories(m_related.value_or(QList<Entry>()));
    return filterChips(available, effectiveCategory(m_relatedCategory, available));
}

bool MediaContextRailState::relatedAllSelected() const
{
    return !effectiveCategory(m_relatedCategory, availableCategories(m_related.value_or(QList<Entry>())));
}

QList<Entry> MediaContextRailState::shownLinked() const
{
    const QList<Entry> all = m_linked.value_or(QList<Entry>());
    const std::optional<Category> wanted = effectiveCategory(m_linkedCategory, availableCategories(all));
    if (!wanted)
        return all;
    QList<Entry> shown;
    for (const Entry &e : all)
        if (category(e) == *wanted)
            shown << e;
    return shown;
}

QVariantList MediaContextRailState::linkedSections() const
{
    const QList<Entry> all = m_linked.value_or(QList<Entry>());
    const bool anySource = std::any_of(all.cbegin(), all.cend(), [](const Entry &e) { return e.kind == LinkKind::source; });
    const QList<Entry> shown = shownLinked();
    QVariantList out;
    for (const Section &section : context_rail::linkedSections(shown, anySource)) {
        QVariantList tiles;
        for (int i : section.entries)
            tiles << tileMap(shown[i]);
        out << QVariantMap{{QStringLiteral("titleMessage"), section.titleMessage},
                           {QStringLiteral("preset"), section.preset},
                           {QStringLiteral("tiles"), tiles}};
    }
    return out;
}

QVariantList MediaContextRailState::relatedTiles() const
{
    const QList<Entry> all = m_related.value_or(QList<Entry>());
    PreviewSettingsState settings;
    if (m_scope)
        if (const auto &state = SettingsScope::of(*m_scope).previewSettingsProvider()->state(); state.hasValue())
            settings = state.value();
    const std::optional<Category> wanted = effectiveCategory(m_relatedCategory, availableCategories(all));
    QVariantList out;
    for (const Entry &e : shownRelated(all, wanted, settings.mediaContextRailMinMatchPercent, settings.mediaContextRailMaxRelatedAssets))
        out << tileMap(e);
    return out;
}

QString MediaContextRailState::displayMode() const
{
    if (m_scope)
        if (const auto &state = SettingsScope::of(*m_scope).previewSettingsProvider()->state(); state.hasValue())
            switch (state.value().mediaContextRailDisplayMode) {
            case MediaContextRailDisplayMode::square: return QStringLiteral("square");
            case MediaContextRailDisplayMode::list: return QStringLiteral("list");
            case MediaContextRailDisplayMode::masonry: break;
            }
    return QStringLiteral("masonry");
}

QVariantMap MediaContextRailState::tileMap(const Entry &entry) const
{
    const bool suggestion = entry.kind == LinkKind::related;
    const Category cat = category(entry);
    // A source shows its category; another link its role's English label, else its category.
    const std::optional<QString> role = entry.kind == LinkKind::source ? std::nullopt : roleLabel(entry.role, entry.mimeType);
    QVariantList reasons;
    QStringList secondLine;
    const QList<Category> related = relatedCategories(entry);
    for (int i = 0; i < related.size(); ++i) {
        if (i < 3)
            reasons << QVariantMap{{QStringLiteral("labelMessage"), labelMessage(related[i])},
                                   {QStringLiteral("color"), colourName(legendColor(related[i]))}};
        if (i < 2)
            secondLine << labelMessage(related[i]);
    }
    const Asset &a = entry.asset;
    const double aspect = a.width && a.height && *a.height > 0 ? double(*a.width) / double(*a.height) : 1.0;
    return QVariantMap{
        {QStringLiteral("assetId"), entry.assetId},
        {QStringLiteral("title"), entry.title},
        {QStringLiteral("mimeType"), entry.mimeType},
        {QStringLiteral("suggestion"), suggestion},
        {QStringLiteral("labelMessage"), role ? QString() : labelMessage(cat)},
        {QStringLiteral("labelText"), role.value_or(QString())},
        {QStringLiteral("color"), colourName(legendColor(cat))},
        {QStringLiteral("matchText"), suggestion ? matchText(entry.matchPercent) : QString()},
        {QStringLiteral("matchChip"), suggestion ? matchChipText(entry.matchPercent) : QString()},
        {QStringLiteral("reasons"), reasons},
        {QStringLiteral("moreReasons"), std::max(0, int(related.size()) - 3)},
        {QStringLiteral("reasonLine"), secondLine},
        {QStringLiteral("aspect"), aspect},
        {QStringLiteral("relationshipId"), entry.relationshipId.value_or(QString())},
        {QStringLiteral("inGrid"), entry.showTargetInGrid},
        {QStringLiteral("hasMenu"), !suggestion && entry.relationshipId && entry.sourceAssetId},
    };
}

void MediaContextRailState::showThumbnail(AssetThumbnailSources *sources, const QString &assetId) const
{
    if (!sources)
        return;
    for (const auto *list : {&m_linked, &m_related}) {
        if (!*list)
            continue;
        for (const Entry &e : **list)
            if (e.assetId == assetId) {
                sources->setScope(m_scope);
                sources->setAsset(e.asset);
                return;
            }
    }
}

void MediaContextRailState::openAsset(const QString &assetId)
{
    if (!m_scope || assetId.isEmpty())
        return;
    std::optional<Asset> asset;
    for (const auto *list : {&m_linked, &m_related})
        if (*list)
            for (const Entry &e : **list)
                if (e.assetId == assetId && !asset)
                    asset = e.asset;
    [](QPointer<AppScope> scope, QPointer<QObject> caller, QString id, std::optional<Asset> asset) -> QCoro::Task<void> {
        try {
            auto sync = syncDetailNavigation(*scope, caller, id, asset, {.pushHistory = true, .loadFullAsset = true});
            co_await sync;
        } catch (const std::exception &e) {
            qCInfo(lcContextRail).noquote() << "The asset could not be opened:" << e.what();
        }
    }(m_scope, this, assetId, asset);
}

const Entry *MediaContextRailState::linkedEntry(const QString &relationshipId) const
{
    if (!m_linked || relationshipId.isEmpty())
        return nullptr;
    for (const Entry &e : *m_linked)
        if (e.relationshipId == relationshipId && e.sourceAssetId)
            return &e;
    return nullptr;
}

void MediaContextRailState::showItemMenu(const QString &relationshipId, QPointF position) { menu(relationshipId, position); }

QCoro::Task<void> MediaContextRailState::menu(QString relationshipId, QPointF position)
{
    QPointer<MediaContextRailState> self(this);
    const Entry *entry = linkedEntry(relationshipId);
    if (!entry || !m_dialogs)
        co_return;
    const AppLocalizations &texts = Localization::textsFor(this);
    // Only an outgoing child link decides whether its target shows in the main grid.
    const bool gridFlag = entry->kind == LinkKind::child && entry->relationshipType == QLatin1String("child");
    QList<ContextMenuItem> items;
    if (gridFlag) {
        ContextMenuItem toggle;
        toggle.id = QStringLiteral("relationship_toggle_grid_visibility");
        toggle.label = entry->showTargetInGrid ? texts.contextRailHideFromGrid() : texts.contextRailShowInGrid();
        toggle.icon = entry->showTargetInGrid ? QStringLiteral("visibility_off") : QStringLiteral("visibility");
        items << toggle;
    }
    ContextMenuItem unlinkRow;
    unlinkRow.id = QStringLiteral("relationship_unlink");
    unlinkRow.label = texts.contextRailUnlink();
    unlinkRow.icon = QStringLiteral("link_off");
    unlinkRow.isDestructive = true;
    items << unlinkRow;
    items.first().sectionTitle = texts.contextRailMenuSection();
    auto show = ContextMenuManager::showMenu(*m_dialogs, position, items);
    const std::optional<QString> picked = co_await show;
    if (!picked || !self)
        co_return;
    if (*picked == QLatin1String("relationship_toggle_grid_visibility")) {
        auto run = self->toggleGridVisibility(relationshipId);
        co_await run;
    } else if (*picked == QLatin1String("relationship_unlink")) {
        auto run = self->unlink(relationshipId);
        co_await run;
    }
}

QCoro::Task<void> MediaContextRailState::toggleGridVisibility(QString relationshipId)
{
    auto run = change(relationshipId, false);
    co_await run;
}

QCoro::Task<void> MediaContextRailState::unlink(QString relationshipId)
{
    auto run = change(relationshipId, true);
    co_await run;
}

QCoro::Task<bool> MediaContextRailState::change(QString relationshipId, bool unlinking)
{
    QPointer<MediaContextRailState> self(this);
    const Entry *found = linkedEntry(relationshipId);
    if (!found || !m_scope)
        co_return false;
    const Entry entry = *found;
    const QString openAsset = m_assetId;
    const bool show = !entry.showTargetInGrid;
    try {
        const QUrl url(baseUrl() + QStringLiteral("/api/assets/") + encoded(*entry.sourceAssetId) + QStringLiteral("/relationships/") +
                       encoded(relationshipId));
        const QByteArray body = unlinking ? QByteArray()
                                          : QJsonDocument(QJsonObject{{QStringLiteral("show_target_in_grid"), show}}).toJson(QJsonDocument::Compact);
        auto send = request(unlinking ? "DELETE" : "PATCH", url, body);
        const Reply reply = co_await send;
        if (!ok(reply.status))
            throw std::runtime_error(unlinking ? "Failed to delete relationship" : "Failed to update relationship visibility");
    } catch (const std::exception &e) {
        qCInfo(lcContextRail).noquote() << "The relationship could not be changed:" << e.what();
        if (self) {
            const AppLocalizations &texts = Localization::textsFor(self);
            self->toast(unlinking ? texts.contextRailUnlinkFailed() : texts.contextRailVisibilityFailed());
        }
        co_return false;
    }
    if (!self || !self->m_scope)
        co_return true;
    // Whatever shows either end reads again: this rail, the details panel, the main grid.
    RelationshipRefresh &refresh = RelationshipRefresh::of(*self->m_scope);
    QSet<QString> bumped;
    for (const std::optional<QString> &id : {std::optional<QString>(openAsset), std::optional<QString>(entry.assetId), entry.sourceAssetId,
                                             entry.targetAssetId})
        if (id && !id->isEmpty() && !bumped.contains(*id)) {
            bumped.insert(*id);
            refresh.bumpAsset(*id);
        }
    refresh.bumpAll();
    GridScope::of(*self->m_scope).assetGridProvider()->refreshAssets();
    const AppLocalizations &texts = Localization::textsFor(self);
    self->toast(unlinking ? texts.contextRailUnlinked() : show ? texts.contextRailShownInGrid() : texts.contextRailHiddenFromGrid());
    co_return true;
}

void MediaContextRailState::toast(const QString &message)
{
    QuontaSnackBar *toasts = m_toasts ? m_toasts.data() : (qmlEngine(this) ? quonta::providedToQml<QuontaSnackBar>(qmlEngine(this)) : nullptr);
    if (toasts)
        toasts->showMessage(message);
}

AppScope *MediaContextRailState::scope() const { return m_scope; }
