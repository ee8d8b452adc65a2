/*
 * Keeps the health panel's state: it reads a rule's health and history, holds the last good pair
 * and derives everything shown from it. Changes of rule, scope or server drop that pair and read
 * again, a revision signal reads again while the old pair stays visible, and changes of locale or
 * capability only derive again. Each path ends in rebuild, which recomputes the derived fields and
 * publishes them. Reads suspend, so load numbers each one with m_generation and lets only the
 * latest write its result.
 */
#include "automation_health_panel_state.h"

#include "automation_manager.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "core/services/library_scoped_request.h"
#include "localization/app_localizations.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QUrlQuery>

namespace {

// Answers this large or larger are refused whole.
constexpr qint64 kBodyLimit = 262145;

QString label(const AppLocalizations &texts, const QString &key) { return texts.select(QStringLiteral("automationHealthLabel"), key); }

} // namespace

// QML delegates bind to these role names, so renaming one breaks the view without a compile error.
// The last function gives the row's position as text, since a history entry has no id of its own.
AutomationHistoryRows::AutomationHistoryRows(QObject *parent)
    : ListModel<AutomationHistoryRow>({{"rowIndex", [](const AutomationHistoryRow &r) { return QVariant(r.index); }},
                                       {"preview", [](const AutomationHistoryRow &r) { return QVariant(r.texts.preview); }},
                                       {"title", [](const AutomationHistoryRow &r) { return QVariant(r.texts.title); }},
                                       {"subtitle", [](const AutomationHistoryRow &r) { return QVariant(r.texts.subtitle); }},
                                       {"details", [](const AutomationHistoryRow &r) { return QVariant(r.texts.details); }}},
                                      [](const AutomationHistoryRow &r) { return QString::number(r.index); }, parent)
{
}

AutomationHealthPanelState::AutomationHealthPanelState(QObject *parent) : QObject(parent), m_history(new AutomationHistoryRows(this))
{
    m_notifier.prime(*this);
}

// A load may still be suspended here. Moving the generation marks its result as outdated, next to
// the QPointer check that load makes on resuming.
AutomationHealthPanelState::~AutomationHealthPanelState() { ++m_generation; }

AppScope *AutomationHealthPanelState::scope() const { return m_scope; }

void AutomationHealthPanelState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    // The old scope may live on, so its connections must go first; otherwise its signals would
    // keep triggering reads for the new one.
    disconnect(m_revision);
    disconnect(m_server);
    m_scope = scope;
    if (m_scope) {
        // A revision means the same rule has newer data, so refresh keeps the current content up
        // while reading. A server change below goes to restart, which clears it, because the
        // content came from another server state.
        m_revision = connect(&AutomationHealthRevision::of(*m_scope), &AutomationHealthRevision::valueChanged, this,
                             &AutomationHealthPanelState::refresh);
        m_server = connect(RuntimeScope::of(*m_scope).localServerStateProvider(), &LocalServerState::stateChanged, this,
                           &AutomationHealthPanelState::restart);
    }
    emit scopeChanged();
    restart();
}

void AutomationHealthPanelState::setRuleId(const QString &id)
{
    if (m_ruleId == id)
        return;
    m_ruleId = id;
    emit ruleIdChanged();
    restart();
}

void AutomationHealthPanelState::setInvokesCapability(bool on)
{
    if (m_invokesCapability == on)
        return;
    m_invokesCapability = on;
    emit invokesCapabilityChanged();
    // The flag only affects which action is offered, so the kept data is enough and no request is
    // made.
    rebuild();
}

void AutomationHealthPanelState::setLocaleName(const QString &name)
{
    if (m_localeName == name)
        return;
    m_localeName = name;
    emit localeNameChanged();
    // Texts are not stored with the data: rebuild makes them again from m_health and m_page in the
    // new language, without a request.
    rebuild();
}

// Another rule or server: what was shown belongs to the one before.
void AutomationHealthPanelState::restart()
{
    m_health.reset();
    m_page.reset();
    reload();
}

void AutomationHealthPanelState::viewAll()
{
    m_showAll = true;
    rebuild();
}

// The older page replaces the one shown and is not appended to it. m_showAll stays set, so the new
// page appears in full; without a cursor the call does nothing.
void AutomationHealthPanelState::older()
{
    if (m_page && m_page->nextCursor)
        load(m_page->nextCursor);
}

QCoro::Task<void> AutomationHealthPanelState::reload()
{
    // Must come before load, whose first rebuild already publishes the compact form.
    m_showAll = false;
    auto loading = load(std::nullopt);
    co_await loading;
}

// The arguments are taken by value because the coroutine outlives the caller's temporaries once it
// suspends. Errors, including those thrown before the first suspension, surface where the task is
// awaited.
QCoro::Task<QJsonObject> AutomationHealthPanelState::read(QString endpoint, QString query)
{
    const QString base = m_scope ? RuntimeScope::of(*m_scope).localServerStateProvider()->baseUrlText() : QString();
    // Encoding keeps the rule id a single path segment: "a/b" becomes "a%2Fb" and not two
    // segments.
    QUrl url(base + QStringLiteral("/api/automations/") + QString::fromUtf8(QUrl::toPercentEncoding(m_ruleId)) + QLatin1Char('/') + endpoint);
    if (!query.isEmpty())
        url.setQuery(query);
    // Both ids are fixed before suspending. The rule or the open library can change during the
    // wait, and the answer must be checked against what was asked for, not against what is current
    // by then.
    const QString ruleId = m_ruleId;
    const QString libraryId = m_deps.libraryId ? m_deps.libraryId() : engineCurrentLibraryId();
    if (libraryId.isEmpty())
        throw std::runtime_error("library_unavailable");
    QByteArray body;
    if (m_deps.fetch) {
        auto fetching = m_deps.fetch(url);
        body = co_await fetching;
    } else {
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        auto getting = getCurrentLibraryBody(m_network, url, QStringLiteral("Automation health unavailable"), kBodyLimit);
        body = co_await getting;
    }
    // Covers the injected fetch as well, which isn't handed the limit. A body of 262144 bytes
    // passes, one of 262145 is refused.
    if (body.size() >= kBodyLimit)
        throw std::runtime_error("The health answer is too large");
    co_return automationEnvelopeData(body, libraryId, ruleId);
}

// Runs synchronously up to the first wait, so the loading or waiting state is published before any
// answer arrives. A cursor selects the page before it; none selects the newest.
QCoro::Task<void> AutomationHealthPanelState::load(std::optional<QJsonObject> cursor)
{
    QPointer<AutomationHealthPanelState> self(this);
    // Raised before the waiting check, so that clearing the rule or losing the server also
    // outdates a read still under way.
    const quint64 generation = ++m_generation;
    const bool waiting = !m_scope || m_ruleId.isEmpty() || RuntimeScope::of(*m_scope).localServerStateProvider()->baseUrlText().isEmpty();
    m_waiting = waiting;
    m_loading = !waiting;
    m_failed = false;
    rebuild();
    if (waiting)
        co_return;
    QString query = QStringLiteral("limit=25");
    // The cursor travels as compact JSON, encoded so that its quotes and braces can't disturb the
    // query: {"a":1} becomes %7B%22a%22%3A1%7D.
    if (cursor)
        query += QStringLiteral("&before=") +
                 QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(QJsonDocument(*cursor).toJson(QJsonDocument::Compact))));
    // Both at once: the history does not wait for the health. Each settles before either is
    // looked at, so neither is left running when the other fails.
    const auto settled = [](QCoro::Task<QJsonObject> reading) -> QCoro::Task<std::optional<QJsonObject>> {
        try {
            co_return co_await reading;
        } catch (const std::exception &) {
            co_return std::nullopt;
        }
    };
    auto readingHealth = settled(read(QStringLiteral("health"), QString()));
    auto readingHistory = settled(read(QStringLiteral("history"), query));
    const std::optional<QJsonObject> healthData = co_await readingHealth;
    const std::optional<QJsonObject> historyData = co_await readingHistory;
    std::optional<AutomationHealth> health;
    std::optional<AutomationHistoryPage> page;
    try {
        // Health and history count only as a pair: if either is missing or fails to decode,
        // neither is shown.
        if (healthData && historyData) {
            health = AutomationHealth::fromJson(*healthData);
            page = AutomationHistoryPage::fromJson(*historyData);
        }
    } catch (const std::exception &) {
        health.reset();
    }
    // The panel may have been destroyed during the waits, so members are reached through self from
    // here on. If read 7 ends after read 8 began, 7 differs from the current generation and
    // returns without touching m_loading, which now belongs to 8.
    if (!self || generation != self->m_generation)
        co_return;
    self->m_loading = false;
    if (health && page) {
        self->m_health = health;
        self->m_page = page;
    } else {
        // The previous pair stays in place, so a failed refresh still shows the last good content;
        // after a restart there is none left to show.
        self->m_failed = true;
    }
    self->rebuild();
}

// Every derived field is cleared first and filled only when both halves are present, so nothing
// from an earlier rule remains. It makes no request and can run after any change of input.
void AutomationHealthPanelState::rebuild()
{
    const auto texts = lookupAppLocalizations(QLocale(m_localeName.isEmpty() ? QStringLiteral("en") : m_localeName));
    QList<AutomationHistoryRow> rows;
    m_technical.clear();
    m_readinessText.clear();
    m_action.clear();
    m_actionLabel.clear();
    m_ready = false;
    m_canViewAll = false;
    m_canOlder = false;
    if (m_health && m_page) {
        m_ready = m_health->readiness == AutomationReadiness::ready && m_health->enabled;
        m_readinessText = automation::readinessMessage(*texts, m_health->readiness, m_health->enabled);
        m_action = automation::readinessAction(m_health->readiness, m_health->enabled, m_invokesCapability, true);
        static const QHash<QString, QString> labels{{QStringLiteral("extensions"), QStringLiteral("openExtensions")},
                                                   {QStringLiteral("edit"), QStringLiteral("edit")},
                                                   {QStringLiteral("run"), QStringLiteral("runNow")},
                                                   {QStringLiteral("enable"), QStringLiteral("enable")}};
        if (!m_action.isEmpty())
            m_actionLabel = label(*texts, labels.value(m_action));
        // In the compact form a page of 25 shows 3 rows and a page of 2 shows 2.
        const qsizetype shown = m_showAll ? m_page->entries.size() : std::min<qsizetype>(3, m_page->entries.size());
        bool hidden = false;
        for (qsizetype i = 0; i < m_page->entries.size(); ++i) {
            // Looks at the whole page, not only the rows shown: an unlisted reason in the fifth
            // entry adds the privacy line even in the compact form.
            hidden = hidden || automation::reasonHidden(m_page->entries.at(i).reason);
            if (i < shown)
                rows.append({int(i), automation::historyRowTexts(*texts, m_page->entries.at(i))});
        }
        m_canViewAll = !m_showAll && !m_page->entries.isEmpty();
        // Paging is offered only once the page is widened, so viewAll comes before older.
        m_canOlder = m_showAll && m_page->nextCursor.has_value();
        m_technical.append(label(*texts, QStringLiteral("checked")) + QStringLiteral(": ") + automation::healthTime(*texts, m_health->checkedAt));
        if (m_health->nextScheduledAt)
            m_technical.append(label(*texts, QStringLiteral("nextSlot")) + QStringLiteral(": ") +
                               automation::healthTime(*texts, *m_health->nextScheduledAt));
        if (hidden)
            m_technical.append(label(*texts, QStringLiteral("privacy")));
    }
    m_history->setItems(rows);
    // Comes last, so whoever reacts to a change signal finds the rows and all other fields already
    // in step.
    publish();
}
