/*
 * Imports a pack file: the user chooses and confirms it, the engine is started, and its JSON
 * events are read one by one from a queue until it ends or fails. A progress event becomes a state
 * published on the progress notifier, which the strip source turns into the text and buttons of
 * the import strip. A duplicate event becomes a question in a slot shared with other askers, and
 * it is answered before the next event is read. Since the view can vanish during a wait, it is
 * checked again before the user is shown or asked more.
 */
#include "import_pack_service.h"

#include "core/utils/app_exception.h"
#include "import_log.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

QCoro::Task<std::optional<QString>> chooseImportFile(DialogHost *host, QString filter, QString title)
{
    QPointer<DialogHost> dialogs(host);
    // A null host gives the same result as a cancelled choice.
    if (!dialogs)
        co_return std::nullopt;
    QVariantMap properties;
    // An empty title is not passed on at all, rather than passed as an empty text.
    if (!title.isEmpty())
        properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("nameFilters"), QStringList{filter});
    auto choosing = dialogs->choosePath(QStringLiteral("Quonta.ContextMenu"), QStringLiteral("MenuFileDialog"), properties, false);
    co_return co_await choosing;
}

// An argument left unset keeps the present value, so a message is cleared by passing an empty
// string, not by leaving it out. The state name is replaced on each call, and fields without an
// argument are copied as they are.
PackImportState PackImportState::copyWith(QString newState, std::optional<bool> newHasError, std::optional<bool> newIsDone,
                                          std::optional<QString> newMessage, std::optional<double> newProgress) const
{
    PackImportState s = *this;
    s.state = std::move(newState);
    s.hasError = newHasError.value_or(hasError);
    s.isDone = newIsDone.value_or(isDone);
    s.message = newMessage.value_or(message);
    s.progress = newProgress.value_or(progress);
    return s;
}

void PackImportProgressNotifier::update(PackImportState state)
{
    // An equal state is dropped, so repeated progress events do not make listeners read it again.
    if (state == m_state)
        return;
    // Stored before the signal, because listeners read the state back when it arrives.
    m_state = std::move(state);
    emit changed();
}

PackImportStripSource::PackImportStripSource(PackImportProgressNotifier *progress, std::function<void()> cancelImport, QObject *parent,
                                             Source source)
    : ImportStripSource(parent), m_progress(progress), m_cancelImport(std::move(cancelImport)), m_source(source)
{
    // Forwards the notifier's signal as the source's own; with no notifier the source has no state
    // and its strip stays away.
    if (progress)
        connect(progress, &PackImportProgressNotifier::changed, this, &ImportStripSource::changed);
}

namespace {

// The strip's second line in the user's language: the engine's phases and counts are worded
// here; what only the engine can say (a file's name, why an entry failed) is shown as it came.
QString detailOf(const PackImportState &state, const AppLocalizations &texts, PackImportStripSource::Source source)
{
    const bool manifest = source == PackImportStripSource::Source::manifest;
    // Counts win over any message. Only a finished import has them, and only when its event
    // carried all three numbers.
    if (state.counts) {
        const ImportResultCounts &c = *state.counts;
        return fillMessage(texts.importResultCounts(), {{QStringLiteral("imported"), texts.importResultImported(c.imported)},
                                                        {QStringLiteral("skipped"), texts.importResultSkipped(c.skipped)},
                                                        {QStringLiteral("failed"), texts.importResultFailed(c.failed)}});
    }
    if (state.state == QLatin1String("checking"))
        return manifest ? texts.qimportReadingManifest() : texts.packImportChecking();
    if (state.state == QLatin1String("cancelled"))
        return texts.importStripCancelled();
    // A manifest's batches all read the same; a pack's name the file being imported.
    if (manifest && state.state == QLatin1String("importing"))
        return texts.qimportImportingAssets();
    // With no message the state's own name is shown in capitals, so "importing" reads "IMPORTING".
    return state.message.isEmpty() ? state.state.toUpper() : state.message;
}

} // namespace

std::optional<ImportStripState> PackImportStripSource::stateOf(const PackImportState &state, const AppLocalizations &texts,
                                                              Source source)
{
    // A hidden state gives no strip at all, not an empty one.
    if (!state.isVisible)
        return std::nullopt;
    ImportStripState s;
    s.visible = true;
    // A manifest's import keeps its importer's name throughout: its failure shows as the strip's
    // error colour and the engine's words below.
    if (source == Source::manifest)
        s.title = texts.qimportDialogTitle();
    else
        s.title = state.hasError ? texts.packStripFailed() : state.isDone ? texts.packStripDone() : texts.packStripRunning();
    s.detail = detailOf(state, texts, source);
    s.progress = state.progress;
    s.failed = state.hasError;
    s.done = state.isDone;
    s.hasClose = true;
    s.closeIcon = QStringLiteral("close");
    s.closeTooltip = texts.importStripCancel();
    // Details are offered only once the import has ended, and only if there are problems to list.
    s.hasDetails = (state.isDone || state.hasError) && !state.problems.isEmpty();
    s.detailsLabel = texts.fileProblemsDetails();
    return s;
}

FileProblems PackImportStripSource::problems() const
{
    return m_progress ? m_progress->state().problems : FileProblems{};
}

std::optional<ImportStripState> PackImportStripSource::state(const AppLocalizations &texts) const
{
    return m_progress ? stateOf(m_progress->state(), texts, m_source) : std::nullopt;
}

void PackImportStripSource::close()
{
    // Once it is done there is nothing left to stop.
    if (m_progress && !m_progress->state().isDone && m_cancelImport)
        m_cancelImport();
    // The strip is hidden in either case, whether or not there was something to cancel.
    if (m_progress)
        m_progress->hide();
}

// Lets the reader wait for an event. With one already queued it does not suspend; otherwise its
// handle goes into m_waiting for push to resume. There is room for one handle, so the queue serves
// a single reader at a time.
struct PackEventQueue::Arrival {
    PackEventQueue *queue;
    bool await_ready() const { return !queue->m_events.empty(); }
    void await_suspend(std::coroutine_handle<> reader) { queue->m_waiting = reader; }
    void await_resume() const {}
};

void PackEventQueue::push(Event event)
{
    m_events.push_back(std::move(event));
    // The event is queued before the reader resumes, so the reader finds it. The handle is cleared
    // first because the reader runs inside this call and may wait again, storing a new handle that
    // must not be lost.
    if (std::coroutine_handle<> reader = std::exchange(m_waiting, {}))
        reader.resume();
}

QCoro::Task<PackEventQueue::Event> PackEventQueue::next()
{
    co_await Arrival{this};
    // Moved out before pop_front, which destroys the element.
    Event e = std::move(m_events.front());
    m_events.pop_front();
    co_return e;
}

namespace ImportPackService {

namespace {

bool mounted(const Dependencies &deps)
{
    return !deps.mounted || deps.mounted();
}

QStringList textsOf(const QJsonValue &value)
{
    // A value that is not an array gives an empty list, and entries that are not strings are
    // skipped.
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        if (v.isString())
            out.append(v.toString());
    return out;
}

QString resolutionName(DuplicateResolution resolution)
{
    const QString full = toString(resolution);
    // Keeps what follows the first dot, so "A.b" gives "b". Without a dot indexOf is -1 and the
    // whole text is kept.
    return full.mid(full.indexOf(QLatin1Char('.')) + 1);
}

QCoro::Task<void> answerCancel(const Dependencies &deps, QString requestId, QString existingAssetId)
{
    // A failure is only logged: answerDuplicate still has its own failure to rethrow after this
    // call, and that one must not be replaced.
    try {
        auto answering = deps.resolve(requestId, QStringLiteral("cancel"), existingAssetId, false);
        co_await answering;
    } catch (const std::exception &e) {
        qCWarning(lcImport).noquote() << "A pack duplicate could not be answered:" << errorText(e);
    }
}

// One question: wait for the shared slot, ask, answer the engine once.
QCoro::Task<void> answerDuplicate(Dependencies deps, QJsonObject event)
{
    const QString requestId = event.value(QStringLiteral("request_id")).toString();
    const QString existing = event.value(QStringLiteral("existing_asset_id")).toString();
    // Without an id no answer can be addressed, not even a cancel. The event loop logs this and
    // reads on.
    if (requestId.isEmpty())
        throw std::runtime_error("the question has no request id");
    // The slot holds one question at a time, so this one pauses and looks again until the slot is
    // empty, the view is gone or the notifier is.
    while (mounted(deps) && deps.duplicates && deps.duplicates->state()) {
        auto pausing = deps.slotPause();
        co_await pausing;
    }
    if (!mounted(deps) || !deps.duplicates) {
        co_await answerCancel(deps, requestId, existing);
        co_return;
    }
    DuplicateResolver resolver = questionFrom(event);
    // Kept because publish takes the resolver away; the wait and the ownership test below both
    // need it.
    const std::shared_ptr<DuplicateAnswer> completer = resolver.completer;
    QPointer<DuplicateResolverNotifier> duplicates = deps.duplicates;
    // Compares the completer itself, so a question that someone else has since put in the slot is
    // not cleared.
    auto stillOurs = [&] { return duplicates && duplicates->state() && duplicates->state()->completer == completer; };
    bool answered = false;
    // Holds the failure until after the catch block, because C++ does not allow co_await inside a
    // handler and the cancel has to be awaited.
    std::exception_ptr failure;
    try {
        duplicates->publish(std::move(resolver));
        auto waiting = completer->result();
        const DuplicateResolutionResult result = co_await waiting;
        // Set before resolve is called, so a throw from resolve finds it true and no cancel is
        // sent as well.
        answered = true;
        auto answering = deps.resolve(requestId, resolutionName(result.resolution), result.selectedAssetId, result.mergeTags);
        co_await answering;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (mounted(deps) && stillOurs())
            duplicates->clear();
        // An answer that was sent, even one that failed, is the question's one answer.
        if (!answered) {
            auto cancelling = answerCancel(deps, requestId, existing);
            co_await cancelling;
        }
        // Ends in the event loop's log; the import itself goes on with the next event.
        std::rethrow_exception(failure);
    }
    if (mounted(deps) && stillOurs())
        duplicates->clear();
}

} // namespace

QString announcement(const QString &path, qint64 bytes, const AppLocalizations &texts)
{
    // For "/tmp/set.pack" with 5242880 bytes the text starts with "set.pack" and then "5.0 MB", as
    // one MB is counted as 1048576 bytes.
    const QString name = path.section(QLatin1Char('/'), -1);
    return name + QLatin1Char('\n') + QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB") +
           QStringLiteral("\n\n") + texts.packImportQuestion();
}

std::optional<PackImportState> progressFrom(const QJsonObject &event)
{
    const QJsonValue progress = event.value(QStringLiteral("progress"));
    // An event without a numeric progress gives nothing, which the caller logs instead of
    // publishing.
    if (!progress.isDouble())
        return std::nullopt;
    const QString state = event.value(QStringLiteral("state")).toString();
    PackImportState s;
    s.isVisible = true;
    s.progress = progress.toDouble();
    s.state = state;
    s.message = event.value(QStringLiteral("message")).toString();
    s.hasError = state == QLatin1String("error");
    s.isDone = state == QLatin1String("done");
    // If a done event lacks a count, counts stays unset and the strip shows the event's message
    // instead.
    if (s.isDone)
        s.counts = countsFrom(event);
    return s;
}

std::optional<ImportResultCounts> countsFrom(const QJsonObject &event)
{
    const QJsonValue imported = event.value(QStringLiteral("imported")), skipped = event.value(QStringLiteral("skipped")),
                     failed = event.value(QStringLiteral("failed"));
    // All three numbers or none, so that a partial result is not shown with made-up zeros.
    if (!imported.isDouble() || !skipped.isDouble() || !failed.isDouble())
        return std::nullopt;
    return ImportResultCounts{imported.toInt(), skipped.toInt(), failed.toInt()};
}

DuplicateResolver questionFrom(const QJsonObject &event)
{
    DuplicateResolver r;
    r.existingAssetId = event.value(QStringLiteral("existing_asset_id")).toString();
    r.newFilePath = event.value(QStringLiteral("new_file_path")).toString();
    const QJsonValue preview = event.value(QStringLiteral("new_preview_path"));
    // A missing or null preview leaves the path unset instead of empty.
    if (preview.isString())
        r.newPreviewPath = preview.toString();
    r.fileHash = event.value(QStringLiteral("file_hash")).toString();
    for (const QJsonValue &c : event.value(QStringLiteral("duplicate_candidates")).toArray()) {
        if (!c.isObject())
            continue;
        const QJsonObject o = c.toObject();
        // The confidence loses its fraction, so 87.9 becomes 87, and a missing one becomes 0.
        r.candidates.append({.assetId = o.value(QStringLiteral("asset_id")).toString(),
                             .confidence = int(o.value(QStringLiteral("confidence")).toDouble()),
                             .signals_ = textsOf(o.value(QStringLiteral("signals")))});
    }
    r.requestedFolderNames = textsOf(event.value(QStringLiteral("requested_folder_names")));
    r.requestedTagNames = textsOf(event.value(QStringLiteral("requested_tag_names")));
    return r;
}

QCoro::Task<void> importQuontaPack(Dependencies deps)
{
    if (!mounted(deps) || !deps.chooseFile)
        co_return;
    auto choosing = deps.chooseFile(deps.texts().packImportSelectTitle());
    const std::optional<QString> path = co_await choosing;
    if (!path || !mounted(deps))
        co_return;
    auto importing = importQuontaPackFromPath(deps, *path);
    co_await importing;
}

QCoro::Task<void> importQuontaPackFromPath(Dependencies deps, QString path)
{
    // Checked here as well, because this can also be called with a path that came from elsewhere.
    if (!mounted(deps))
        co_return;
    const QFileInfo file(path);
    // A directory is turned down like a missing file, before the user is asked to confirm.
    if (!file.isFile()) {
        deps.toast(deps.texts().packImportNotFound());
        co_return;
    }
    const qint64 size = file.size();
    const AppLocalizations &t = deps.texts();
    auto asking = deps.confirm(t.packImportConfirmTitle(), announcement(path, size, t), t.packImportConfirm(), t.packImportCancel());
    if (!co_await asking || !mounted(deps))
        co_return;

    PackImportProgressNotifier *progress = deps.progress;
    // The notifier may be destroyed between two events or before the delayed hide, so it is only
    // reached through this guard.
    QPointer<PackImportProgressNotifier> guard(progress);
    // Captures by reference, which holds only while this coroutine runs; the callbacks given to
    // later outlive it and so copy the guard.
    auto publish = [&](PackImportState s) {
        if (guard)
            guard->update(std::move(s));
    };
    PackImportState starting;
    starting.isVisible = true;
    starting.state = QStringLiteral("Starting...");
    // The strip has no wording of its own for this state, so this message is what it shows until
    // the first progress event.
    starting.message = deps.texts().packImportPreparing();
    publish(starting);
    try {
        const std::shared_ptr<PackEventQueue> events = deps.start(path);
        // Two levels of failure: one bad event is logged by the inner handler and the loop goes
        // on, while a failed engine leaves the loop for the outer handler.
        for (;;) {
            auto reading = events->next();
            const PackEventQueue::Event event = co_await reading;
            if (std::holds_alternative<PackEventQueue::Ended>(event))
                break;
            // Thrown outside the inner try on purpose of control flow: inside it the failure would
            // be logged and the loop would wait for more events.
            if (const auto *failed = std::get_if<PackEventQueue::Failed>(&event))
                throw std::runtime_error(failed->message.toStdString());
            try {
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(std::get<QString>(event).toUtf8(), &error);
                if (!doc.isObject())
                    throw std::runtime_error(error.errorString().toStdString());
                const QJsonObject o = doc.object();
                const QString type = o.value(QStringLiteral("type")).toString();
                if (type == QLatin1String("ImportProgress")) {
                    const std::optional<PackImportState> s = progressFrom(o);
                    if (!s)
                        throw std::runtime_error("the progress is missing");
                    publish(*s);
                } else if (type == QLatin1String("PackDuplicateDetected")) {
                    // Awaited before the next event is read; whatever arrives meanwhile stays in
                    // the queue, so this import asks one question at a time.
                    auto answering = answerDuplicate(deps, o);
                    co_await answering;
                }
            } catch (const std::exception &e) {
                qCWarning(lcImport).noquote() << "Failed to parse import event: " + errorText(e);
            }
        }
    } catch (const std::exception &e) {
        // With the view gone the failure is not shown, neither on the strip nor as a toast.
        if (!mounted(deps))
            co_return;
        // Built afresh so that nothing of the last progress is carried over; with no counts or
        // state name the strip shows the error text.
        PackImportState failed;
        failed.isVisible = true;
        failed.message = errorText(e);
        failed.hasError = true;
        publish(failed);
        deps.toast(deps.texts().packImportFailedToast() + errorText(e));
        deps.later(3000, [guard] {
            if (guard)
                guard->hide();
        });
        co_return;
    }
    // The loop ended normally. The final state is not published here, as it came with the engine's
    // own events.
    if (!mounted(deps))
        co_return;
    if (deps.refresh)
        deps.refresh();
    // Leaves the result on the strip for a while before hiding it, a shorter time than after a
    // failure (2000 against 3000).
    deps.later(2000, [guard] {
        if (guard)
            guard->hide();
    });
}

} // namespace ImportPackService
