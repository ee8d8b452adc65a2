/*
 * Runs the linking of assets from choice to Undo as coroutines that wait on menus, pickers and the
 * engine. open() gathers its state in one Run, shared with the undo timer and the snack bar, whose
 * store must stay open while links can still be undone. The menu and selection flows narrow things
 * down to an anchor and an intent and then hand over to it. Linking a selection as references
 * takes its own path and writes straight to a store. The view or the library may change during a
 * wait, which is why both are asked about again.
 */
#include "relationship_link_flow.h"

#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "core/services/relationship_refresh.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/asset_relationships/relationship_picker_state.h"
#include "localization/app_localizations.h"
#include "api/assets/read.h"
#include "features/asset_picker/asset_picker_dialog.h"
#include "widgets/context_menu_manager.h"
#include "widgets/qml_dialog.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QTimer>
#include <memory>

Q_LOGGING_CATEGORY(lcLinkFlow, "quonta.relationships.flow")

namespace RelationshipLinkFlow {

namespace {

// Empty when the id cannot be read; open and linkSelectionAsReferences then report linking as
// unavailable.
QString currentLibrary(const Dependencies &deps)
{
    try {
        return deps.currentLibraryId ? deps.currentLibraryId() : engineCurrentLibraryId();
    } catch (const std::exception &) {
        return {}; // the engine is not running
    }
}

QString baseUrlOf(const Dependencies &deps)
{
    if (deps.baseUrl)
        return deps.baseUrl();
    return deps.scope ? RuntimeScope::of(*deps.scope).localServerStateProvider()->baseUrlText() : QString();
}

// A missing `mounted` callback counts as still there, but a destroyed scope does not.
bool mounted(const Dependencies &deps)
{
    return deps.scope && (!deps.mounted || deps.mounted());
}

void toast(const Dependencies &deps, const QString &message, SnackBarOptions options = {})
{
    if (mounted(deps) && deps.toast)
        deps.toast(message, std::move(options));
}

// What one `open` keeps until its last effect: the store, its session, the assets to refresh.
struct Run {
    Dependencies deps;
    QString libraryId;
    std::unique_ptr<CanonicalRelationshipRepository> store;
    // Works on the store through a raw pointer. It is declared after the store, so it is destroyed
    // first.
    std::unique_ptr<RelationshipLinkSession> session;
    QStringList touched;
    bool expired = false; // the undo window ended or Undo ran

    // Keeps the first mention of an id, so an asset reported twice is listed once.
    void touch(const QStringList &ids)
    {
        for (const QString &id : ids)
            if (!touched.contains(id))
                touched.append(id);
    }
    void refresh()
    {
        // After a library switch the touched ids belong to a library that is no longer current, so
        // nothing is refreshed.
        if (!deps.scope || currentLibrary(deps) != libraryId)
            return;
        RelationshipRefresh::of(*deps.scope).bumpAssetRelationshipRefresh(touched);
        GridScope::of(*deps.scope).assetGridProvider()->refreshAssets();
    }
    void close()
    {
        if (store)
            store->close();
    }
};

void later(const Dependencies &deps, std::chrono::milliseconds after, std::function<void()> fn)
{
    if (deps.later) {
        deps.later(after, std::move(fn));
        return;
    }
    // With the scope as context, the timer is dropped when the scope is destroyed.
    QTimer::singleShot(after, deps.scope.data(), std::move(fn));
}

// Takes the run by shared pointer, which keeps the store and session alive across the wait even
// when nobody awaits the task.
QCoro::Task<void> undo(std::shared_ptr<Run> run)
{
    try {
        auto undoing = run->session->undo();
        co_await undoing;
        run->refresh();
    } catch (const std::exception &e) {
        // Part of the links may be gone by now, so the views read again after a failure too.
        run->refresh();
        toast(run->deps, run->deps.texts().select(QStringLiteral("linkFlowUndoFailedMessage"), QStringLiteral("other"),
                                                  {{QStringLiteral("error"), errorText(e)}}));
    }
    run->close();
}

// The window's chooser of files to import and link: image files only, or files of any kind.
std::function<QCoro::Task<QStringList>(bool, bool)> pickFilesIn(QPointer<DialogHost> dialogs)
{
    return [dialogs](bool imagesOnly, bool) -> QCoro::Task<QStringList> {
        static const QStringList images = {"jpg", "jpeg", "jpe", "png", "gif", "bmp", "webp", "tif", "tiff", "heic",
                                           "heif", "avif", "jxl", "svg", "jp2", "exr", "psd"};
        DialogHost *host = dialogs.data();
        // The picker takes an empty list as a cancelled choice.
        if (!host)
            co_return QStringList();
        QVariantMap properties;
        properties.insert(QStringLiteral("extensions"), imagesOnly ? images : QStringList());
        properties.insert(QStringLiteral("startFolder"), QUrl::fromLocalFile(host->folders().startFolder()));
        auto showing = host->show(QStringLiteral("Quonta.AssetImport"), QStringLiteral("ImportFilesDialog"), properties);
        const QStringList files = (co_await showing).toStringList();
        if (!files.isEmpty() && dialogs)
            dialogs->folders().remember(files.constFirst(), false);
        co_return files;
    };
}

// Shows the picker and waits for it: true after a save that made every link.
QCoro::Task<bool> pick(std::shared_ptr<Run> run, Asset anchor, RelationshipLinkIntent intent, QList<Asset> others)
{
    const Dependencies &deps = run->deps;
    if (!deps.dialogs)
        co_return false;
    // The picker's callback holds the run weakly, so it neither prolongs the run nor touches one
    // that has gone.
    std::weak_ptr<Run> weak = run;
    auto *state = new RelationshipPickerState({.scope = deps.scope.data(),
                                               .texts = deps.texts,
                                               .session = run->session.get(),
                                               .libraryId = run->libraryId,
                                               .currentLibraryId = deps.currentLibraryId,
                                               .onTargets =
                                                   [weak](const QStringList &ids) {
                                                       if (auto r = weak.lock())
                                                           r->touch(ids);
                                                   },
                                               .pickFiles = pickFilesIn(deps.dialogs),
                                               .baseUrl = baseUrlOf(deps),
                                               .importer = {},
                                               .readAsset = {}},
                                              anchor, intent, others);
    // The state is created without a parent and handed to QML; without this the QML engine could
    // collect it while it is still held here.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    QPointer<RelationshipPickerState> guard(state);
    QVariantMap properties;
    properties.insert(QStringLiteral("state"), QVariant::fromValue(state));
    auto asked = deps.dialogs->show(QStringLiteral("Quonta.AssetRelationships"), QStringLiteral("RelationshipPicker"), properties);
    const QVariant answer = co_await asked;
    // Deleted through the event loop, after calls still running in it have returned; the guard
    // covers a state that is already gone.
    if (guard)
        guard->deleteLater();
    // An invalid variant or an answer of another type counts as false instead of being converted.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

} // namespace

// The parameters are taken by value because the coroutine can outlive the call that started it.
QCoro::Task<bool> open(Dependencies deps, Asset anchor, RelationshipLinkIntent intent, QList<Asset> others)
{
    const QString baseUrl = baseUrlOf(deps);
    const bool bridgeReady = deps.scope && RuntimeScope::of(*deps.scope).bridgeInitializationProvider()->state();
    const QString libraryId = currentLibrary(deps);
    // Checked before a Run exists, so there is no store to close on this way out.
    if (!bridgeReady || baseUrl.isEmpty() || libraryId.isEmpty()) {
        toast(deps, deps.texts().linkFlowLabel(QStringLiteral("unavailable")));
        co_return false;
    }
    auto run = std::make_shared<Run>();
    run->deps = deps;
    run->libraryId = libraryId;
    run->store = std::make_unique<CanonicalRelationshipRepository>(baseUrl, libraryId, deps.engine);
    run->session = std::make_unique<RelationshipLinkSession>(run->store.get());
    // The anchor and the given assets are refreshed later, together with the targets the picker
    // reports through onTargets.
    run->touch({anchor.id});
    for (const Asset &o : std::as_const(others))
        run->touch({o.id});
    for (const Asset &o : std::as_const(others)) {
        // One asset that does not fit stops the whole flow before the picker opens.
        if (!intent.accepts(anchor, o)) {
            toast(deps, deps.texts().linkFlowLabel(QStringLiteral("incompatible")));
            run->close();
            co_return false;
        }
    }
    bool result = false;
    // Tells the handler below whether the timer and Undo have taken over closing the store.
    bool undoShown = false;
    bool picked = false;
    try {
        auto picking = pick(run, anchor, intent, others);
        result = co_await picking;
        picked = true;
        // Runs whatever the answer was, since a picker closed after a partial failure may still
        // have made links.
        run->refresh();
        // With the view gone there is nowhere to offer Undo, so the store can close at once.
        if (!mounted(deps)) {
            run->close();
            co_return result;
        }
        const qsizetype made = run->session->created().size();
        // Links made count even without full success: if 3 of 5 were made and the picker was then
        // closed, result is false and made is 3, and Undo is offered for those 3. A true result
        // with none made shows the text without Undo.
        if (result || made > 0) {
            const QString text = deps.texts().linkFlowResult(double(made));
            if (made > 0) {
                // The timer holds the run strongly and so keeps it alive for the 8 s; the snack
                // bar holds it weakly and does nothing once it is gone.
                std::weak_ptr<Run> weak = run;
                // The window ends with the store closed; Undo stops the clock first.
                later(deps, kUndoWindow, [run] {
                    if (run->expired)
                        return;
                    run->expired = true;
                    run->close();
                });
                SnackBarOptions options;
                options.duration = kUndoWindow;
                options.undoLabel = deps.texts().linkFlowLabel(QStringLiteral("undo"));
                options.onUndo = [weak] {
                    auto r = weak.lock();
                    if (!r || r->expired)
                        return;
                    // Set before the undo starts, so a second press is ignored and the timer does
                    // not close the store while links are being deleted.
                    r->expired = true;
                    undo(r);
                };
                toast(deps, text, std::move(options));
                undoShown = true;
                // Leaves the store open: the timer or undo() closes it.
                co_return result;
            }
            toast(deps, text);
        }
    } catch (const std::exception &e) {
        run->refresh();
        toast(deps, deps.texts().select(QStringLiteral("linkFlowFailedMessage"), QStringLiteral("other"),
                                        {{QStringLiteral("error"), errorText(e)}}));
        if (!undoShown)
            run->close();
        // A failure before the picker answered gives false; a later one keeps the answer, since
        // the links were already made or not.
        co_return picked ? result : false;
    }
    run->close();
    co_return result;
}

QList<ContextMenuItem> dropMenuItems(const AppLocalizations &texts, const Asset &anchor, const QList<Asset> &dropped)
{
    QList<ContextMenuItem> items;
    for (const RelationshipLinkIntent &intent : RelationshipLinkIntent::available(anchor, dropped)) {
        ContextMenuItem item;
        // chooseForDrop turns this id back into the intent with fromAction, so the two forms must
        // match.
        item.id = intent.actionId();
        item.label = texts.linkDropAction(double(dropped.size()), presetName(intent.preset()));
        item.icon = intent.definition().icon;
        item.multiline = true;
        items.append(item);
    }
    return items;
}

QCoro::Task<bool> chooseForDrop(Dependencies deps, Asset anchor, QList<Asset> dropped, QPointF position)
{
    if (dropped.isEmpty() || !deps.dialogs)
        co_return false;
    const QString libraryId = currentLibrary(deps);
    const QList<ContextMenuItem> items = dropMenuItems(deps.texts(), anchor, dropped);
    if (items.isEmpty()) {
        toast(deps, deps.texts().linkFlowLabel(QStringLiteral("incompatible")));
        co_return false;
    }
    auto showing = ContextMenuManager::showMenu(*deps.dialogs, position, items);
    const std::optional<QString> picked = co_await showing;
    // The library may have been switched while the menu was open, and the assets belong to the
    // former one.
    if (!mounted(deps) || !picked || currentLibrary(deps) != libraryId)
        co_return false;
    const auto intent = RelationshipLinkIntent::fromAction(*picked);
    if (!intent)
        co_return false;
    auto opening = open(deps, anchor, *intent, dropped);
    co_return co_await opening;
}

QCoro::Task<bool> linkSelectionToOne(Dependencies deps, QList<Asset> assets, QStringList ids, QPointF menuPosition)
{
    QHash<QString, Asset> known;
    for (const Asset &a : std::as_const(assets))
        known.insert(a.id, a);
    QList<Asset> resolved;
    QSet<QString> seen;
    for (const QString &id : std::as_const(ids)) {
        // The order of the ids is kept and repeats are dropped: for the ids a, b, a with only a in
        // `assets`, a is taken from there, b is read through the API and the last a is skipped.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        std::optional<Asset> asset;
        if (known.contains(id)) {
            asset = known.value(id);
        } else {
            auto reading = api::getAssetById(id);
            asset = co_await reading;
        }
        // One missing or deleted asset ends the whole action; the error reaches whoever awaits the
        // task.
        if (!asset || asset->deletedAt)
            throw StateError(deps.texts().select(QStringLiteral("linkDropText"), QStringLiteral("unresolved")));
        resolved.append(*asset);
    }
    if (resolved.isEmpty() || !mounted(deps))
        co_return false;
    // `seen` now holds every selected id and is passed along so that the target is not one of the
    // assets being linked.
    auto choosing = AssetPickerDialog::show({.scope = deps.scope.data(), .dialogs = deps.dialogs, .engine = {}}, QSet<QString>(seen.begin(), seen.end()),
                                            deps.texts().select(QStringLiteral("linkBatchSelection"), QStringLiteral("chooseTarget")));
    const std::optional<Asset> target = co_await choosing;
    if (!target || !mounted(deps))
        co_return false;
    // The roles turn here: the chosen target becomes the anchor, and the selection is treated as
    // dropped onto it.
    auto offering = chooseForDrop(deps, *target, resolved, menuPosition);
    co_return co_await offering;
}

QCoro::Task<void> linkSelectionAsReferences(Dependencies deps, QStringList ids)
{
    // Distinct ids are counted: a given twice makes one, and a pair needs two.
    const QSet<QString> selection(ids.begin(), ids.end());
    if (selection.size() < 2)
        co_return;
    const QString baseUrl = baseUrlOf(deps);
    const QString libraryId = currentLibrary(deps);
    const auto say = [&](const QString &key, int count = 0) {
        toast(deps, deps.texts().select(QStringLiteral("linkReferencesText"), key, {{QStringLiteral("count"), QString::number(count)}}));
    };
    if (baseUrl.isEmpty() || libraryId.isEmpty()) {
        toast(deps, deps.texts().linkFlowLabel(QStringLiteral("unavailable")));
        co_return;
    }
    auto store = std::make_shared<CanonicalRelationshipRepository>(baseUrl, libraryId, deps.engine);
    QSet<ReferenceAssetPair> existing;
    try {
        for (const QString &id : selection) {
            auto reading = store->relationships(id);
            const QList<AssetRelation> links = co_await reading;
            // The type and role are those given to attach() below. A link of another kind, or one
            // leading out of the selection, does not count as existing.
            for (const AssetRelation &r : links)
                if (r.relationshipType == QLatin1String("related") && r.role == QStringLiteral("reference") &&
                    selection.contains(r.sourceAssetId) && selection.contains(r.targetAssetId))
                    existing.insert(ReferenceAssetPair::of(r.sourceAssetId, r.targetAssetId));
        }
    } catch (const std::exception &e) {
        // With the existing links only partly known, a pair could be linked twice, so nothing is
        // written.
        qCWarning(lcLinkFlow).noquote() << "[Relationships] Reading the selection's links failed:" << errorText(e);
        say(QStringLiteral("failed"));
        co_return;
    }
    // For a, b and c with a and b already linked, the pairs a with c and b with c remain.
    const QList<ReferenceAssetPair> missing = ReferenceLinkPlan::missingPairs(selection, existing);
    if (missing.isEmpty()) {
        say(QStringLiteral("already"));
        co_return;
    }
    int created = 0;
    for (const ReferenceAssetPair &pair : missing) {
        try {
            auto linking = store->attach(pair.first, pair.second, QStringLiteral("related"), QStringLiteral("reference"));
            co_await linking;
            ++created;
        } catch (const std::exception &e) {
            // The first failure ends the loop and earlier links stay: failing at the third of five
            // pairs reports "partial" with 2, failing at the first reports "failed" with 0.
            qCWarning(lcLinkFlow).noquote() << "[Relationships] A reference link failed:" << errorText(e);
            if (created > 0 && deps.scope)
                RelationshipRefresh::of(*deps.scope).bumpAssetRelationshipRefresh(ids);
            say(created > 0 ? QStringLiteral("partial") : QStringLiteral("failed"), created);
            co_return;
        }
    }
    if (deps.scope)
        RelationshipRefresh::of(*deps.scope).bumpAssetRelationshipRefresh(ids);
    say(QStringLiteral("created"), created);
}

} // namespace RelationshipLinkFlow
