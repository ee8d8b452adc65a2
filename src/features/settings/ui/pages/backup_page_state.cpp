/*
 * Presents a settings scope's backup providers to QML and runs the user's backup commands against
 * them. setContext takes three providers from the scope and follows their state changes; each
 * change passes through changed(), which rebuilds the filtered recovery point rows and then
 * publishes the properties. The getters peek at the providers' current state instead of keeping
 * copies. Commands share the counter m_running, which together with the controller's loading state
 * makes busy() true and turns further commands away. They run as detached coroutines that hold the
 * page only through a QPointer, so it may be destroyed while one is pending.
 */
#include "backup_page_state.h"

#include "core/providers/app_scope.h"
#include "core/settings/backup_controller.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/user_errors.h"
#include "features/settings/logic/backup_security_rules.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"

#include <QLoggingCategory>

// The function after the role list supplies a row's identity, the point's id. A point without a
// description yields an empty string, so delegates get text in either case.
RecoveryPointListModel::RecoveryPointListModel(QObject *parent)
    : ListModel<RecoveryPoint>({{"pointId", [](const RecoveryPoint &p) { return QVariant(p.id); }},
                                {"label", [](const RecoveryPoint &p) { return QVariant(p.label); }},
                                {"createdAt", [](const RecoveryPoint &p) { return QVariant(p.createdAt); }},
                                {"sizeBytes", [](const RecoveryPoint &p) { return QVariant::fromValue(p.sizeBytes); }},
                                {"description", [](const RecoveryPoint &p) { return QVariant(p.description.value_or(QString())); }}},
                               [](const RecoveryPoint &p) { return p.id; }, parent)
{
}

BackupPageState::BackupPageState(QObject *parent) : QObject(parent), m_points(new RecoveryPointListModel(this))
{
    m_notifier.prime(*this);
}

BackupPageState::~BackupPageState()
{
    // Members are destroyed before QObject's own destructor drops connections, so they are cut
    // here; otherwise a late state change could run changed() on a half-destroyed page.
    for (const auto &c : std::as_const(m_follows))
        disconnect(c);
}

void BackupPageState::setContext(SettingsContext *context)
{
    if (context == m_context)
        return;
    for (const auto &c : std::as_const(m_follows))
        disconnect(c);
    m_follows.clear();
    m_context = context;
    m_interval.reset();
    m_recovery.reset();
    m_controller.reset();
    // A null context, or one without a scope, leaves the three pointers empty: the getters then
    // report loading and the commands do nothing.
    if (AppScope *scope = context ? context->scope() : nullptr) {
        SettingsScope &settings = SettingsScope::of(*scope);
        m_interval = settings.backupAutoIntervalProvider();
        m_recovery = settings.recoveryPointsProvider();
        m_controller = settings.backupControllerProvider();
        for (AsyncProviderBase *provider : {static_cast<AsyncProviderBase *>(m_interval.get()),
                                            static_cast<AsyncProviderBase *>(m_recovery.get()),
                                            static_cast<AsyncProviderBase *>(m_controller.get())})
            m_follows << connect(provider, &AsyncProviderBase::stateChanged, this, &BackupPageState::changed);
        // The reads come after the connections, so a state change they cause already reaches
        // changed().
        m_interval->read();
        m_recovery->read();
        m_controller->read();
    }
    emit contextChanged();
    changed();
}

void BackupPageState::setSearchQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit searchQueryChanged();
    changed();
}

void BackupPageState::changed()
{
    // Rows are rebuilt before publishing, so a handler of a property change finds them current.
    refilter();
    m_notifier.publish(*this);
}

void BackupPageState::refilter()
{
    // Stays empty while the provider has no value, which also clears the rows of a former context.
    QList<RecoveryPoint> kept;
    if (m_recovery && m_recovery->peek().hasValue())
        for (const RecoveryPoint &p : m_recovery->peek().value())
            if (recoveryPointMatches(m_query, p.label, p.description))
                kept << p;
    m_points->setItems(kept);
}

bool BackupPageState::intervalLoading() const { return !m_interval || m_interval->peek().isLoading(); }

bool BackupPageState::intervalFailed() const { return m_interval && m_interval->peek().hasError(); }

// Gives -1 as well while there is no value to look up.
int BackupPageState::intervalIndex() const
{
    return m_interval && m_interval->peek().hasValue() ? backupIntervalIndex(m_interval->peek().value()) : -1;
}

// The counter covers commands started by this page; the controller's state also covers loading
// that began elsewhere.
bool BackupPageState::busy() const { return m_running > 0 || (m_controller && m_controller->peek().isLoading()); }

bool BackupPageState::pointsLoading() const { return !m_recovery || m_recovery->peek().isLoading(); }

QString BackupPageState::pointsError() const
{
    return m_recovery && m_recovery->peek().hasError() ? m_recovery->peek().errorMessage() : QString();
}

bool BackupPageState::pointsEmpty() const
{
    // Looks at the provider's unfiltered list, so a search that matches nothing does not count as
    // having no backups.
    return m_query.isEmpty() && m_recovery && m_recovery->peek().hasValue() && m_recovery->peek().value().isEmpty();
}

QString BackupPageState::subtitle(const QString &createdAt, qint64 sizeBytes, const QString &locale, const QString &unit) const
{
    return recoveryPointSubtitle(createdAt, sizeBytes, locale, unit);
}

void BackupPageState::run(QCoro::Task<void> command, QString failureKey)
{
    // Raised before the coroutine starts, because it may finish without suspending: the count then
    // goes from 0 to 1 and back to 0 within this call.
    ++m_running;
    changed();
    // The lambda captures nothing: it is a temporary that dies while the coroutine may still be
    // suspended, whereas parameters live on in the coroutine frame.
    [](QPointer<BackupPageState> self, QCoro::Task<void> task, QString key) -> QCoro::Task<void> {
        std::optional<QString> failure;
        try {
            co_await task;
        } catch (const std::exception &e) {
            // The text is built here because the exception lives only inside this block; the toast
            // waits until the count is lowered.
            if (self)
                failure = Localization::textsFor(self.data()).text(key) +
                          userErrorMessage(Localization::textsFor(self.data()), e, "Backup command failed");
        }
        if (!self)
            co_return;
        --self->m_running;
        self->changed();
        if (failure)
            emit self->toast(*failure);
    }(this, std::move(command), std::move(failureKey));
}

void BackupPageState::chooseInterval(int index)
{
    const auto &options = backupIntervalOptions();
    // An index of -1, as for a drop-down without a selection, is turned away here before it can
    // reach options.at().
    if (!m_controller || busy() || index < 0 || index >= options.size())
        return;
    run(m_controller->setAutoInterval(options.at(index)), QStringLiteral("backupIntervalFailed"));
}

void BackupPageState::createSnapshot()
{
    if (!m_controller || busy())
        return;
    run(m_controller->createBackup(), QStringLiteral("backupCreateFailed"));
}

void BackupPageState::deletePoint(const QString &id)
{
    if (!m_controller || busy())
        return;
    run(m_controller->deleteBackup(id), QStringLiteral("backupDeleteFailed"));
}

void BackupPageState::restorePoint(const QString &id)
{
    if (!m_controller || busy() || !m_context || !m_context->dialogs())
        return;
    [](QPointer<BackupPageState> self, QString pointId) -> QCoro::Task<void> {
        // A QCoro task runs at once up to its first suspension, so the context and dialogs checked
        // above still hold here.
        auto ask = self->m_context->dialogs()->show(QStringLiteral("Quonta.SettingsPages"), QStringLiteral("RestoreConfirmationDialog"));
        const QVariant answer = co_await ask;
        if (self)
            emit self->dialogClosed();
        // Everything is checked again, since the page, its controller or the busy state may have
        // changed while the dialog was open. Only a bool that is true confirms; an invalid or
        // differently typed answer counts as a refusal.
        if (!self || !self->m_controller || self->busy() || !(answer.typeId() == QMetaType::Bool && answer.toBool()))
            co_return;
        // This local copy keeps the controller alive until the restore ends, even if setContext or
        // the page's destruction drops m_controller.
        const std::shared_ptr<BackupController> controller = self->m_controller;
        ++self->m_running;
        self->changed();
        QString message;
        try {
            auto restore = controller->restoreBackup(pointId);
            const QList<QString> orphans = co_await restore;
            // Only the number of returned entries is used: a list of two puts "2" into the
            // message.
            if (self)
                message = fillMessage(Localization::textsFor(self.data()).text(QStringLiteral("backupRestoreDone")),
                                      {{QStringLiteral("count"), QString::number(orphans.size())}});
        } catch (const std::exception &e) {
            if (self)
                message = Localization::textsFor(self.data()).text(QStringLiteral("backupRestoreFailed")) + errorText(e);
        }
        if (!self)
            co_return;
        --self->m_running;
        self->changed();
        // Unlike run(), this toasts success as well as failure.
        emit self->toast(message);
    }(this, id);
}
