/*
 * Turns the duplicate questions offered by a notifier into dialogs, one at a time. Each state
 * change leads to takeOffered, which queues the question; askNext starts the oldest one as the
 * coroutine ask, which gathers the assets, adds the library's context, shows the dialog, completes
 * the answer and calls askNext again. m_asking admits a single question at a time, while m_taken
 * holds the answers the destructor still has to cancel. In QML both the scope and the dialogs must
 * be set before a question is taken, in either order, because both setters lead to takeOffered.
 */
#include "duplicate_question_host.h"

#include "api/assets/read.h"
#include "core/folders/folders_scope.h"
#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "import_log.h"
#include "import_scope.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "core/utils/app_exception.h"
#include "widgets/qml_dialog.h"

#include <QQuickItem>
#include <algorithm>

// Subscribes to nothing yet: m_fromQml makes setScope subscribe later and makes takeOffered hold
// back until a dialog host is set.
DuplicateQuestionHost::DuplicateQuestionHost(QObject *parent) : QObject(parent), m_fromQml(true) {}

DuplicateQuestionHost::DuplicateQuestionHost(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // m_fromQml stays false here, so a question already on offer is taken at once, without waiting
    // for dialogs.
    subscribe(m_deps.duplicates);
}

DuplicateQuestionHost::~DuplicateQuestionHost()
{
    // Completing an answer can resume an import that publishes its next question at once;
    // disconnected first, this host does not take it while being destroyed.
    QObject::disconnect(m_connection);
    // Covers the waiting questions and the one being gathered. A question whose dialog is open has
    // already left m_taken and is completed by ask.
    for (const auto &answer : std::exchange(m_taken, {})) {
        qCInfo(lcImport) << "The duplicate question's window frame is gone: the import is cancelled";
        answer->complete({.resolution = DuplicateResolution::cancel, .selectedAssetId = {}, .mergeTags = true});
    }
}

void DuplicateQuestionHost::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
    // A null scope ends the subscription. With dependencies passed in, the scope only feeds
    // effectiveDependencies and the channel stays the same.
    if (m_fromQml)
        subscribe(scope ? ImportScope::of(*scope).duplicateResolverProvider() : nullptr);
}

void DuplicateQuestionHost::setDialogs(DialogHost *dialogs)
{
    if (m_dialogs == dialogs)
        return;
    m_dialogs = dialogs;
    emit dialogsChanged();
    // A question offered before the window could show dialogs is taken now.
    takeOffered();
}

void DuplicateQuestionHost::subscribe(DuplicateResolverNotifier *duplicates)
{
    // Only new offers stop here; questions already taken from the previous notifier stay queued.
    QObject::disconnect(m_connection);
    m_subscribed = duplicates;
    if (!duplicates)
        return;
    // The signal reports later changes only, so the direct call after it picks up a question
    // published before the connection.
    m_connection = connect(duplicates, &DuplicateResolverNotifier::stateChanged, this, &DuplicateQuestionHost::takeOffered);
    takeOffered();
}

void DuplicateQuestionHost::takeOffered()
{
    if (!m_subscribed || !m_subscribed->state())
        return;
    // The question stays in the notifier's state, and setDialogs tries again.
    if (m_fromQml && !m_dialogs)
        return;
    // A copy, because the state can be replaced or cleared while the question waits. The completer
    // is shared, so the copy still answers the original question.
    const DuplicateResolver resolver = *m_subscribed->state();
    // The same question can be seen twice, for instance when setDialogs runs after a signal. Its
    // completer identifies it, and m_asking is compared too because m_taken no longer lists a
    // question whose dialog is open.
    if (!resolver.completer || resolver.completer->isCompleted() || m_taken.contains(resolver.completer)
        || m_asking == resolver.completer)
        return;
    m_taken.append(resolver.completer);
    m_waiting.append(resolver);
    askNext();
}

void DuplicateQuestionHost::askNext()
{
    // With A and B waiting and A already cancelled, the first pass drops A and the second starts
    // B.
    while (!m_asking && !m_waiting.isEmpty()) {
        const DuplicateResolver next = m_waiting.takeFirst();
        // Answered while it waited (the library was switched away): nothing left to ask.
        if (next.completer->isCompleted()) {
            m_taken.removeAll(next.completer);
            continue;
        }
        // Set before the call, because ask runs at once up to its first suspension and may finish
        // there.
        m_asking = next.completer;
        // The task is not awaited and can outlive this host, so ask is static and gets a guarded
        // pointer with its own copies of the dependencies and the question.
        ask(QPointer<DuplicateQuestionHost>(this), effectiveDependencies(), next);
    }
}

DuplicateQuestionHost::Dependencies DuplicateQuestionHost::effectiveDependencies()
{
    // The gaps are filled in a copy, so each question uses the scope and dialogs set by the time
    // it is asked. The defaults capture guarded pointers because they may run after those objects
    // are gone.
    Dependencies deps = m_deps;
    if (!deps.fetchAsset)
        deps.fetchAsset = [](QString id) { return api::getAssetById(std::move(id)); };
    QPointer<DialogHost> dialogs = m_dialogs;
    QPointer<DuplicateQuestionHost> self(this);
    if (!deps.texts) {
        deps.texts = [dialogs, self]() -> const AppLocalizations & {
            QObject *anchor = dialogs && dialogs->overlay() ? static_cast<QObject *>(dialogs->overlay()) : self.data();
            return Localization::textsFor(anchor);
        };
    }
    if (!deps.showDialog) {
        deps.showDialog = [dialogs](DuplicateAlertState *state) -> QCoro::Task<QVariant> {
            // A vanished dialog host answers like a closed dialog, with an invalid value.
            if (!dialogs)
                co_return QVariant();
            QVariantMap properties{{QStringLiteral("question"), QVariant::fromValue<QObject *>(state)}};
            auto showing = dialogs->show(QStringLiteral("Quonta.AssetImport"), QStringLiteral("DuplicateAlertDialog"), properties);
            co_return co_await showing;
        };
    }
    if (!deps.folderTree) {
        QPointer<AppScope> scope = m_scope;
        deps.folderTree = [scope]() -> QCoro::Task<QList<Folder>> {
            if (!scope)
                co_return QList<Folder>();
            auto loading = FoldersScope::of(*scope).foldersProvider()->future();
            co_return co_await loading;
        };
    }
    if (!deps.libraryContext) {
        QPointer<AppScope> scope = m_scope;
        deps.libraryContext = [scope](DuplicateAlertState::Inputs &inputs) {
            if (!scope)
                return;
            inputs.scope = scope;
            // Nothing is awaited here, so only a tree already at hand is used; ask loads a current
            // one when a requested folder is not in it.
            if (const auto *tree = FoldersScope::of(*scope).foldersProvider()->peek().valueOrNull())
                inputs.folderTree = *tree;
            inputs.libraryPath = RuntimeScope::of(*scope).libraryPathSyncProvider()->state();
            QPointer<LocalServerState> server = RuntimeScope::of(*scope).localServerStateProvider();
            inputs.loopbackUrl = [server](const QString &assetId) -> std::optional<QString> {
                return server ? server->getAssetFileUrl(assetId) : std::nullopt;
            };
        };
    }
    return deps;
}

QCoro::Task<DuplicateAlertState::Inputs> DuplicateQuestionHost::gather(DuplicateResolver resolver,
                                                                       std::function<QCoro::Task<std::optional<Asset>>(QString)> fetchAsset)
{
    // A failed fetch is logged and does not stop the question. With candidates A, B and C, where A
    // is the existing asset and B cannot be fetched, inputs.candidates gets A and C while
    // matchCandidates keeps all three.
    DuplicateAlertState::Inputs inputs;
    std::optional<Asset> existing;
    try {
        auto fetching = fetchAsset(resolver.existingAssetId);
        existing = co_await fetching;
    } catch (const std::exception &e) {
        qCWarning(lcImport).noquote() << "Error fetching existing asset: " + errorText(e);
    }
    inputs.existingAsset = existing.value_or(missingExistingAsset(resolver.existingAssetId, resolver.fileHash));
    for (const DuplicateMatchCandidate &candidate : resolver.candidates) {
        std::optional<Asset> asset;
        if (candidate.assetId == inputs.existingAsset.id) {
            asset = inputs.existingAsset;
        } else {
            try {
                auto fetching = fetchAsset(candidate.assetId);
                asset = co_await fetching;
            } catch (const std::exception &e) {
                qCWarning(lcImport).noquote() << "Error fetching duplicate candidate " + candidate.assetId + ": " + errorText(e);
            }
        }
        if (asset)
            inputs.candidates.append({.asset = *asset, .confidence = candidate.confidence, .signals_ = candidate.signals_});
    }
    inputs.newFilePath = resolver.newFilePath;
    inputs.newPreviewPath = resolver.newPreviewPath;
    inputs.matchCandidates = resolver.candidates;
    inputs.requestedFolderIds = resolver.requestedFolderIds;
    inputs.requestedFolderNames = resolver.requestedFolderNames;
    inputs.requestedTagNames = resolver.requestedTagNames;
    co_return inputs;
}

QCoro::Task<void> DuplicateQuestionHost::ask(QPointer<DuplicateQuestionHost> self, Dependencies deps, DuplicateResolver resolver)
{
    const std::shared_ptr<DuplicateAnswer> completer = resolver.completer;
    auto gathering = gather(resolver, deps.fetchAsset);
    DuplicateAlertState::Inputs inputs = co_await gathering;
    // The frame went while the assets were read: its destructor answered cancel.
    if (!self)
        co_return;
    if (deps.libraryContext && !completer->isCompleted())
        deps.libraryContext(inputs);
    // Without requested folders this holds trivially and no tree is loaded. If "a" and "b" are
    // requested and the tree lacks "b", the tree is loaded once more.
    const auto named = [&inputs](const QString &id) { return folderPath(inputs.folderTree, id).has_value(); };
    if (deps.folderTree && !completer->isCompleted()
        && !std::all_of(inputs.requestedFolderIds.cbegin(), inputs.requestedFolderIds.cend(), named)) {
        try {
            auto loading = deps.folderTree();
            // Assigned only on success, so a failed load keeps the earlier tree and the dialog is
            // still shown.
            inputs.folderTree = co_await loading;
        } catch (const std::exception &e) {
            qCWarning(lcImport).noquote() << "The folder tree could not be read for the duplicate question: " + errorText(e);
        }
        if (!self)
            co_return;
    }
    // From here on ask itself completes the question. Removing it before the last wait above would
    // leave it unanswered if the host went away during that wait.
    self->m_taken.removeAll(completer);
    // Answered meanwhile (the library was switched away): the next question's turn.
    if (completer->isCompleted()) {
        // askNext does nothing while m_asking is set, so it is reset first.
        self->m_asking.reset();
        self->askNext();
        co_return;
    }
    // Read before inputs is moved into the state below.
    const QString existingId = inputs.existingAsset.id;
    // Deleted through the event loop, since this coroutine may resume from within the closing
    // dialog that still uses the state.
    auto state = std::shared_ptr<DuplicateAlertState>(new DuplicateAlertState(std::move(inputs), deps.texts),
                                                      [](DuplicateAlertState *s) { s->deleteLater(); });
    QVariant answer;
    try {
        auto showing = deps.showDialog(state.get());
        answer = co_await showing;
    } catch (const std::exception &e) {
        qCWarning(lcImport).noquote() << "The duplicate dialog failed: " + errorText(e);
    }
    // Reached after a closed or failed dialog too, so the waiting import does not hang. If the
    // question was cancelled while the dialog was open, this call changes nothing.
    completer->complete(duplicateAnswerFrom(answer, existingId));
    // The host may have gone while the dialog was open or while the answer was being delivered.
    if (self && self->m_asking == completer) {
        self->m_asking.reset();
        self->askNext();
    }
}

AppScope *DuplicateQuestionHost::scope() const { return m_scope; }
