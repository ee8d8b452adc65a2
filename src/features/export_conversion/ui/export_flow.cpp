/*
 * Takes an export from its options dialog to the finish notice and shows it as a row in the import
 * strip. exportToDisk collects the ids, assets and destination, opens the dialog on an
 * ExportOptionsState and waits for it to close. A started controller is handed to the scope's
 * ExportActivity, so the export does not depend on the dialog, and ExportStripSource builds the
 * row from that activity's latest snapshot. Objects that may be gone by the time a callback runs
 * or an await returns are held in QPointers and tested again.
 */
#include "export_flow.h"

#include "api/assets/read.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/providers/app_scope.h"
#include "application/export_destination.h"
#include "features/asset_import/import_progress_strip.h"
#include "features/asset_import/import_scope.h"
#include "localization/app_localizations.h"
#include "localization/localization.h"
#include "ui/export_options_state.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QQmlEngine>
#include <QSet>
#include <QUrl>

namespace ExportConversion {

namespace {

// The strip's export row: the activity's shown export and its latest answer.
class ExportStripSource final : public ImportStripSource {
public:
    ExportStripSource(ExportActivity *activity, QObject *parent) : ImportStripSource(parent), m_activity(activity)
    {
        if (activity)
            connect(activity, &ExportActivity::changed, this, &ImportStripSource::changed);
    }

    std::optional<ImportStripState> state(const AppLocalizations &texts) const override
    {
        ExportController *c = m_activity ? m_activity->controller() : nullptr;
        // Without a controller or a first answer there is nothing to show, so the strip gets no
        // row.
        if (!c || !c->snapshot())
            return std::nullopt;
        const ExportSnapshot &s = *c->snapshot();
        const bool controllerError = c->hasError();
        ImportStripState state;
        state.visible = true;
        // A requested cancel shows only until the job has finished; after that the finished stage
        // wins.
        const QString stage = s.cancelRequested && !s.finished ? QStringLiteral("cancelling") : s.finished ? QStringLiteral("finished") : s.stage;
        state.title = texts.exportConversionLabel(stage);
        // The first of these that exists becomes the note: the controller's error, the job's
        // error, the first item with a message or save error, then the name of the first item
        // still open.
        std::optional<QString> note;
        if (controllerError)
            note = c->error();
        else if (s.error)
            note = *s.error;
        if (!note)
            for (const ExportEntry &e : s.items)
                if (e.message || e.saveError) {
                    note = e.message ? itemMessageText(texts, *e.message) : *e.saveError;
                    break;
                }
        if (!note)
            for (const ExportEntry &e : s.items)
                if (e.state == QLatin1String("processing") || e.state == QLatin1String("publishing") || e.state == QLatin1String("pending")) {
                    note = e.name;
                    break;
                }
        // Only the copy given to finishNotice loses the cancel flag; `s` keeps it, and the close
        // button below depends on it.
        ExportSnapshot counts = s;
        counts.cancelRequested = false;
        state.detail = finishNotice(texts, counts) + (note ? QStringLiteral(" · ") + *note : QString());
        state.progress = s.progress();
        // Failed items and saves colour the row only once the job has finished; an error of the
        // controller or the job does so at once.
        state.failed = controllerError || s.error.has_value() || (s.finished && (s.failed() > 0 || s.hasRetryableSaves()));
        state.done = s.finished;
        // Retry is offered after a controller error or for saves of a finished job, and is
        // withheld while a step is in progress.
        state.hasRetry = (controllerError || (s.finished && s.hasRetryableSaves())) && !c->busy();
        state.retryTooltip = s.hasRetryableSaves() ? texts.exportStripRetrySaves() : texts.exportConversionLabel(QStringLiteral("retry"));
        state.hasClose = true;
        // A controller error counts as not running, so the button then offers close instead of
        // cancel even if the job has not finished.
        const bool running = !s.finished && !controllerError;
        state.closeIcon = running ? QStringLiteral("stop") : QStringLiteral("close");
        state.closeTooltip = texts.exportConversionLabel(running ? QStringLiteral("cancel") : QStringLiteral("close"));
        // Once a cancel is requested the button stays off until the job finishes or the controller
        // reports an error, so it cannot be asked for twice.
        state.closeEnabled = !c->busy() && !(s.cancelRequested && running);
        return state;
    }
    void retry() override
    {
        if (m_activity)
            m_activity->retry();
    }
    void close() override
    {
        if (m_activity)
            m_activity->cancelOrDismiss();
    }

private:
    QPointer<ExportActivity> m_activity;
};

// The finish told once in the window that started the export.
void notifyFinished(const QPointer<QuontaSnackBar> &toasts, std::function<const AppLocalizations &()> texts,
                    const std::function<bool()> &mounted, const ExportSnapshot &snapshot)
{
    // An empty `mounted` counts as still shown, while an empty `texts` or a destroyed snack bar
    // ends the notice here.
    if (!toasts || !texts || (mounted && !mounted()))
        return;
    SnackBarOptions options;
    options.duration = std::chrono::seconds(8);
    if (const auto folder = exportedDirectory(snapshot)) {
        options.actionLabel = texts().exportConversionLabel(QStringLiteral("openFolderShort"));
        // The action can run long after this function has returned, so it holds the folder by
        // value instead of the snapshot reference, and tests `toasts` again.
        options.onAction = [toasts, texts, folder = *folder] {
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)) && toasts)
                toasts->showMessage(texts().exportConversionLabel(QStringLiteral("openFolderFailed")));
        };
    }
    toasts->showMessage(finishNotice(texts(), snapshot), std::move(options));
}

} // namespace

ExportActivity &activityOf(AppScope &scope)
{
    // The activity is looked up among the scope's direct children, so a later call finds the one
    // made by the first and the switch handler is registered once.
    if (auto *existing = scope.findChild<ExportActivity *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto *activity = new ExportActivity(&scope);
    // Exports belong to the library they were made in; the engine stops their jobs as it closes it.
    scope.onLibrarySwitch(activity, [activity] { activity->clear(); });
    return *activity;
}

ImportStripSource *makeExportStripSource(ExportActivity *activity, QObject *parent)
{
    return new ExportStripSource(activity, parent);
}

void installExportActivity(AppScope &scope)
{
    // The factory below is stored and may be called later, so it holds a QPointer and answers null
    // once the activity is gone.
    QPointer<ExportActivity> activity(&activityOf(scope));
    ImportScope::of(scope).setExportSource([activity](QObject *strip) -> ImportStripSource * {
        return activity ? makeExportStripSource(activity.data(), strip) : nullptr;
    });
}

ExportService::Context viewContext(QObject *view, AppScope *scope, DialogHost *dialogs, QuontaSnackBar *toasts)
{
    // Both functions watch the view without keeping it alive: `mounted` turns false when it is
    // destroyed, and `texts` then passes null to textsFor.
    const QPointer<QObject> self(view);
    return {.scope = scope,
            .dialogs = dialogs,
            .toasts = toasts,
            .texts = [self]() -> const AppLocalizations & { return Localization::textsFor(self.data()); },
            .mounted = [self] { return !self.isNull(); }};
}

QStringList distinctIds(const QStringList &ids)
{
    // The first occurrence keeps its place: b, a, b becomes b, a.
    QStringList out;
    QSet<QString> seen;
    for (const QString &id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    return out;
}

} // namespace ExportConversion

namespace ExportService {

using namespace ExportConversion;

QCoro::Task<void> exportToDisk(Context context, QStringList assetIds, QList<Asset> assets)
{
    if (assetIds.isEmpty() || !context.scope || !context.dialogs || !context.texts)
        co_return;
    const QStringList ids = distinctIds(assetIds);
    // Assets that were not asked for are dropped, and of two with the same id the later one stays.
    QHash<QString, Asset> byId;
    for (const Asset &a : std::as_const(assets))
        if (ids.contains(a.id))
            byId.insert(a.id, a);
    AppScope &scope = *context.scope;
    std::shared_ptr<PreferencesStore> preferences = AppSettingsScope::of(scope).globalSettingsRepositoryProvider().preferences();
    const std::optional<QString> destination = ExportDestination::load(preferences.get());
    if (context.mounted && !context.mounted())
        co_return;

    QPointer<ExportActivity> activity(&activityOf(scope));
    QPointer<DialogHost> dialogs = context.dialogs;
    ExportOptionsState::Dependencies deps;
    deps.ids = ids;
    // A QHash has no fixed order; the order of the export is carried by `ids`.
    deps.assets = byId.values();
    deps.destination = destination;
    deps.loadAsset = [](QString id) { return api::getAssetById(std::move(id)); };
    // The captures of a coroutine lambda live in the function object, not in the coroutine's
    // frame, so the stored function has to outlive a picking it has started.
    deps.chooseDestination = [dialogs, preferences, texts = context.texts](QString current) -> QCoro::Task<std::optional<QString>> {
        if (!dialogs)
            co_return std::nullopt;
        // The picker starts in the destination shown, else where the last dialog was left.
        QVariantMap properties;
        properties.insert(QStringLiteral("title"), texts().folderDiskExportTitle());
        properties.insert(QStringLiteral("startFolder"),
                          QUrl::fromLocalFile(!current.isEmpty() && QFileInfo(current).isDir() ? current : dialogs->folders().startFolder()));
        auto picking = dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("FolderPickerDialog"), properties);
        const QVariant answer = co_await picking;
        const QString chosen = answer.toString();
        // A dialog closed without a choice changes neither remembered folder.
        if (!answer.isValid() || chosen.isEmpty())
            co_return std::nullopt;
        // The window may have closed during the await, hence the second test. The shared pointer
        // keeps the preferences alive, so the choice is stored there either way.
        if (dialogs)
            dialogs->folders().remember(chosen, true);
        ExportDestination::remember(preferences.get(), chosen);
        co_return chosen;
    };
    deps.onStarted = [activity, toasts = context.toasts, texts = context.texts](ExportController *controller) {
        // With no activity left to adopt it, the controller is disposed and its deletion deferred
        // to the event loop.
        if (!activity) {
            controller->dispose();
            controller->deleteLater();
            return;
        }
        // The notice goes to the window, whether or not the view that asked is still shown.
        activity->adopt(controller, [toasts, texts](const ExportSnapshot &snapshot) { notifyFinished(toasts, texts, {}, snapshot); });
    };
    deps.texts = context.texts;
    deps.scope = context.scope;
    auto *state = new ExportOptionsState(std::move(deps));
    // The state is given no parent here; C++ ownership keeps the QML engine from collecting it,
    // and the end of this function deletes it.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    QPointer<ExportOptionsState> guard(state);
    QVariantMap properties;
    properties.insert(QStringLiteral("state"), QVariant::fromValue(state));
    auto showing = dialogs->show(QStringLiteral("Quonta.ExportConversion"), QStringLiteral("ExportOptionsDialog"), properties);
    co_await showing;
    // The state may already have been destroyed while the dialog was open, so it is closed and
    // deleted only if it still exists.
    if (guard) {
        guard->close();
        guard->deleteLater();
    }
}

} // namespace ExportService
