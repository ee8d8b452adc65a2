/*
 * Sums up a selection of several assets for display and runs the bulk actions on it. setDetails()
 * leads to follow(), which connects to the panel and the scope's services and then calls
 * refreshLayout() and refresh(). refresh() takes the panel's selection into m_batch, which the
 * getters read; when the ids differ it also renews the per-asset social controllers, whose values
 * refreshSocial() merges into one favorite and reaction state. The actions copy the ids at the
 * click and finish in coroutines holding guarded pointers, since the panel or the scope may go
 * during a wait.
 */
#include "batch_panel_state.h"

#include "asset_details_panel_state.h"
#include "batch_social_actions.h"
#include "features/batch_edit_dialogs/batch_rename_dialog.h"
#include "features/batch_edit_dialogs/batch_text_edit_dialog.h"
#include "batch_thumbnail_regeneration.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/app_settings/settings_repository.h"
#include "core/services/asset_actions.h"
#include "core/settings/settings_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/qml_facade.h"
#include "core/utils/user_errors.h"
#include "features/asset_grid/asset_deletion.h"
#include "features/asset_grid/cards/asset_social_metadata.h"
#include "features/asset_grid/cards/card_reaction_picker.h"
#include "features/asset_grid/layout/grid_key_actions.h"
#include "features/library_panel/folder_dialogs.h"
#include "localization/localization.h"
#include "logic/batch_rules.h"
#include "features/export_conversion/ui/export_flow.h"
#include "widgets/export_service.h"
#include "widgets/qml_dialog.h"
#include "widgets/quonta_snack_bar.h"
#include "widgets/thumbnails/asset_thumbnail_sources.h"
#include "widgets/trash_dialogs.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QSet>
#include <QTimer>

Q_LOGGING_CATEGORY(lcBatchEditing, "quonta.batch_editing")

namespace {

// Collects one optional per asset, in selection order, and leaves the judgement to
// batch::commonValue(). An unset field is passed on as nullopt and not skipped, so the list is as
// long as the selection.
batch::CommonValue common(const QList<Asset> &assets, const std::function<std::optional<QString>(const Asset &)> &field)
{
    QList<std::optional<QString>> values;
    values.reserve(assets.size());
    for (const Asset &a : assets)
        values.append(field(a));
    return batch::commonValue(values);
}

} // namespace

BatchPanelState::BatchPanelState(QObject *parent)
    : QObject(parent)
{
    m_notifier.prime(*this);
}

BatchPanelState::~BatchPanelState() = default;

void BatchPanelState::setDetails(AssetDetailsPanelState *details)
{
    if (details == m_details)
        return;
    // A null panel takes this way too: scope() is then null, and follow() ends by clearing the
    // info rows instead of leaving those of the panel before.
    m_details = details;
    follow();
    emit detailsChanged();
}

AppScope *BatchPanelState::scope() const { return m_details ? m_details->scope() : nullptr; }

// Can run many times over the object's life, so the stored connections go first; otherwise each
// run would add another set of the same slots.
void BatchPanelState::follow()
{
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (m_details) {
        m_connections << connect(m_details, &AssetDetailsPanelState::batchChanged, this, &BatchPanelState::refresh);
        m_connections << connect(m_details, &AssetDetailsPanelState::layoutChanged, this, &BatchPanelState::refreshLayout);
        // inTrash() reads through to the panel and nothing is stored here, so publishing is
        // enough.
        m_connections << connect(m_details, &AssetDetailsPanelState::inTrashChanged, this, [this] { m_notifier.publish(*this); });
        // The services below belong to the scope, so a change of scope has to repeat the whole
        // wiring.
        m_connections << connect(m_details, &AssetDetailsPanelState::scopeChanged, this, &BatchPanelState::follow);
    }
    if (AppScope *s = scope()) {
        auto &regeneration = BatchThumbnailRegenerationController::of(*s);
        // Capturing the controller by reference holds because it is also the sender: once it is
        // destroyed the connection is gone and the lambda cannot run. The flag is copied into
        // m_regenerating, which regenerateThumbnails() tests.
        m_connections << connect(&regeneration, &BatchThumbnailRegenerationController::stateChanged, this, [this, &regeneration] {
            m_regenerating = regeneration.state().isActive;
            m_notifier.publish(*this);
        });
        // A run already under way at this moment has sent its signal earlier, so the state is read
        // once by hand.
        m_regenerating = regeneration.state().isActive;
        m_connections << connect(SettingsScope::of(*s).detailsPanelSettingsProvider(), &AsyncProviderBase::stateChanged, this,
                                 &BatchPanelState::refreshLayout);
        // The ids may be the same after a switch, and refresh() would then keep the controllers of
        // the library before. followSocial() is therefore called directly.
        m_connections << connect(&AssetSocialScope::of(*s), &AssetSocialScope::librarySwitched, this, [this] {
            m_socialIds.clear();
            followSocial();
        });
    }
    refreshLayout();
    refresh();
}

void BatchPanelState::refreshLayout()
{
    AppScope *s = scope();
    std::optional<DetailsPanelSettingsState> settings;
    if (s) {
        const auto &state = SettingsScope::of(*s).detailsPanelSettingsProvider()->state();
        if (state.hasValue())
            settings = state.value();
    }
    // The actions section is appended after whatever the settings give, so it comes last and is
    // there even without settings.
    m_sections = batch::sectionKeys(settings) << QStringLiteral("batch_actions");
    // Both fields show while the settings load.
    m_showDescription = !settings || settings->showDescription;
    m_showNotes = !settings || settings->showNotes;
    m_notifier.publish(*this);
}

void BatchPanelState::refresh()
{
    // Holds a share of the selection, so the getters go on reading the same one until the next
    // refresh().
    m_batch = m_details ? m_details->batch() : nullptr;
    QList<InfoRow> rows;
    if (m_batch && !m_batch->selectedAssets.isEmpty()) {
        const QList<Asset> &assets = m_batch->selectedAssets;
        const QString n = QString::number(assets.size());
        qint64 bytes = 0;
        int managed = 0;
        int missing = 0;
        QStringList kinds;
        // Counts the assets per kind, while kinds keeps the order of first appearance, which a
        // QHash does not. For kinds A, B, A the list is A, B and the counts are 2 and 1.
        QHash<QString, int> perKind;
        for (const Asset &a : assets) {
            bytes += a.fileSize;
            managed += a.isManaged ? 1 : 0;
            missing += a.isMissing ? 1 : 0;
            const QString kind = batch::selectionTypeLabel(a.mimeType);
            if (!perKind.contains(kind))
                kinds << kind;
            perKind[kind] += 1;
        }
        rows << InfoRow{QStringLiteral("Items"), n} << InfoRow{QStringLiteral("Total size"), batch::formatSelectionBytes(bytes)}
             << InfoRow{QStringLiteral("Managed"), QString::number(managed) + QStringLiteral(" / ") + n};
        // Shown only when at least one asset is not managed. With 3 of 5 managed the rows read
        // Managed 3 / 5 and Referenced 2 / 5; with 5 of 5 the second row is left out.
        if (managed < assets.size())
            rows << InfoRow{QStringLiteral("Referenced"), QString::number(assets.size() - managed) + QStringLiteral(" / ") + n};
        if (missing > 0)
            rows << InfoRow{QStringLiteral("Missing"), QString::number(missing)};
        for (const QString &kind : std::as_const(kinds))
            rows << InfoRow{kind, QString::number(perKind.value(kind))};
    }
    m_infoRows.show(rows);
    // batchChanged can arrive with the same ids, for instance when only the assets' data differ.
    // The controllers and their connections are then kept.
    if (ids() != m_socialIds)
        followSocial();
    m_notifier.publish(*this);
}

// ---- what the header, the badge and the properties read

QString BatchPanelState::sizeText() const
{
    // A 64-bit sum, since the sizes of a selection together can pass what an int holds. Without a
    // selection it formats 0.
    qint64 bytes = 0;
    if (m_batch)
        for (const Asset &a : m_batch->selectedAssets)
            bytes += a.fileSize;
    return batch::formatSelectionBytes(bytes);
}

namespace {
// Lists each distinct type key once, in order of first appearance. The search through the list is
// linear, which suits a handful of kinds.
QStringList kindKeys(const std::shared_ptr<assignment::BatchSelectionState> &batch)
{
    QStringList keys;
    if (batch)
        for (const Asset &a : batch->selectedAssets)
            if (const QString k = batch::typeKey(a.mimeType); !keys.contains(k))
                keys << k;
    return keys;
}
} // namespace

QString BatchPanelState::kindKey() const
{
    const QStringList keys = kindKeys(m_batch);
    // Empty both for no selection and for several kinds; kindCount() tells the two apart with 0
    // against 2 or more.
    return keys.size() == 1 ? keys.first() : QString();
}

int BatchPanelState::kindCount() const { return int(kindKeys(m_batch).size()); }

QString BatchPanelState::storage() const
{
    // The switch has no default, so a compiler can warn when an enumerator is added. The mixed
    // case leaves the switch for the return below, which also gives the function an answer on
    // every path.
    switch (batch::storageOf(m_batch ? m_batch->selectedAssets : QList<Asset>{})) {
    case batch::Storage::managed:
        return QStringLiteral("managed");
    case batch::Storage::referenced:
        return QStringLiteral("referenced");
    case batch::Storage::mixed:
        break;
    }
    return QStringLiteral("mixed");
}

bool BatchPanelState::inTrash() const { return m_details && m_details->inTrash(); }

// Makes a pair of getters for one field: nameValue() and nameMultiple(). The expression is pasted
// into a lambda and must call its parameter a. Each read goes through the whole selection again,
// as nothing is cached.
#define QUONTA_BATCH_COMMON(name, expr)                                                                         \
    QString BatchPanelState::name##Value() const                                                                \
    {                                                                                                           \
        return m_batch ? common(m_batch->selectedAssets, [](const Asset &a) { return expr; }).value : QString(); \
    }                                                                                                           \
    bool BatchPanelState::name##Multiple() const                                                                \
    {                                                                                                           \
        return m_batch && common(m_batch->selectedAssets, [](const Asset &a) { return expr; }).multiple;        \
    }
QUONTA_BATCH_COMMON(title, a.title)
QUONTA_BATCH_COMMON(stem, std::optional<QString>(batch::stem(a.filename)))
QUONTA_BATCH_COMMON(description, a.description)
QUONTA_BATCH_COMMON(notes, a.notes)
#undef QUONTA_BATCH_COMMON

QString BatchPanelState::backdropId() const
{
    return m_batch && !m_batch->selectedAssets.isEmpty() ? m_batch->selectedAssets.first().id : QString();
}

QStringList BatchPanelState::stackIds() const
{
    QStringList out;
    // Takes at most the last four ids, in selection order. With 6 assets the loop starts at index
    // 2 and ends at 5; with 3 the difference is -1 and max() lifts it to 0, which works because
    // qsizetype is signed.
    if (m_batch)
        for (qsizetype i = std::max<qsizetype>(0, m_batch->selectedAssets.size() - 4); i < m_batch->selectedAssets.size(); ++i)
            out << m_batch->selectedAssets[i].id;
    return out;
}

QSizeF BatchPanelState::cardSize(const QString &assetId) const
{
    if (m_batch)
        for (const Asset &a : m_batch->selectedAssets)
            if (a.id == assetId) {
                // A missing or non-positive side would give a useless ratio or a division by zero.
                // The break leaves the loop for the fallback size at the end, which an unknown id
                // gets as well.
                if (!a.width || !a.height || *a.width <= 0 || *a.height <= 0)
                    break;
                const qreal ratio = qreal(*a.width) / *a.height;
                // The longer side becomes 220 and the other follows the ratio: 4000 x 2000 gives
                // ratio 2 and 220 x 110, 1000 x 2000 gives 0.5 and 110 x 220. The cast to qreal
                // above keeps the division from being cut to a whole number.
                return ratio >= 1 ? QSizeF(220, 220 / ratio) : QSizeF(220 * ratio, 220);
            }
    return {200, 150};
}

void BatchPanelState::showPicture(AssetThumbnailSources *sources, const QString &assetId) const
{
    if (!sources || !m_batch)
        return;
    // An id outside the selection leaves sources as it was, with neither scope nor asset set.
    for (const Asset &a : m_batch->selectedAssets)
        if (a.id == assetId) {
            sources->setScope(scope());
            sources->setAsset(a);
            return;
        }
}

// ---- the social metadata of every selected asset

void BatchPanelState::followSocial()
{
    for (const auto &c : std::as_const(m_socialConnections))
        disconnect(c);
    // The old connections are cut before the controllers are let go, and m_socialIds is set here
    // so that the next refresh() can tell whether the selection differs.
    m_socialConnections.clear();
    m_social.clear();
    m_socialIds = ids();
    if (AppScope *s = scope()) {
        auto &social = AssetSocialScope::of(*s);
        for (const QString &id : std::as_const(m_socialIds)) {
            // The list has one controller per id, in the same order, and holding it here keeps it
            // in use. refreshSocial() takes the list's length as the number of assets.
            m_social.append(social.assetSocialMetadataProvider(id));
            m_socialConnections << connect(m_social.last().get(), &AssetSocialMetadataController::changed, this,
                                           &BatchPanelState::scheduleSocial);
        }
    }
    // Called directly and not through scheduleSocial(), because some controllers may already have
    // their data and the former selection's state must not linger for a turn.
    refreshSocial();
}

void BatchPanelState::scheduleSocial()
{
    // Many assets' metadata arrive one after another: they are counted once per turn.
    if (m_socialScheduled)
        return;
    m_socialScheduled = true;
    // With this as the context, the timer's call is dropped if the panel is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the count, so a change that comes in during refreshSocial() can schedule
        // another one.
        m_socialScheduled = false;
        refreshSocial();
    });
}

void BatchPanelState::refreshSocial()
{
    // An empty selection is not ready; without this start value the loop would find nothing
    // against it.
    bool ready = !m_social.isEmpty();
    bool error = false;
    int favorites = 0;
    QStringList order;
    QHash<QString, int> carriers;
    for (const auto &c : std::as_const(m_social)) {
        if (c->status() == AssetSocialMetadataController::Status::Error)
            error = true;
        // One controller without data makes the whole selection not ready, since a count over part
        // of it would pass for the full one. The loop goes on all the same, because a later
        // controller may still report an error.
        if (c->status() != AssetSocialMetadataController::Status::Data) {
            ready = false;
            continue;
        }
        favorites += c->value().isFavorite ? 1 : 0;
        for (const QString &r : c->value().reactions) {
            // order keeps the reactions as first met, carriers how many assets have each.
            if (!carriers.contains(r))
                order << r;
            carriers[r] += 1;
        }
    }
    ready = ready && !error;
    const int n = int(m_social.size());
    m_socialReady = ready;
    m_socialError = error;
    // For 3 assets, 3 favorites set m_allFavorite and 1 or 2 set m_mixedFavorite, while 0 sets
    // neither. Likewise a reaction carried by 2 of the 3 goes into m_partialReactions. Both flags
    // stay false until the data are ready.
    m_allFavorite = ready && favorites == n;
    m_mixedFavorite = ready && favorites > 0 && favorites < n;
    m_reactions = ready ? order : QStringList{};
    m_partialReactions.clear();
    if (ready)
        for (const QString &r : std::as_const(order))
            if (carriers.value(r) < n)
                m_partialReactions << r;
    m_notifier.publish(*this);
}

// ---- feedback

const AppLocalizations &BatchPanelState::texts() const { return Localization::textsFor(this); }

QuontaSnackBar *BatchPanelState::snackBar() const
{
    // An object that QML did not create has no engine; the bar is then null, and the toast methods
    // do nothing.
    const QQmlEngine *engine = qmlEngine(this);
    return engine ? quonta::providedToQml<QuontaSnackBar>(engine) : nullptr;
}

void BatchPanelState::toast(const QString &message)
{
    if (auto *bar = snackBar())
        bar->showMessage(message);
}

void BatchPanelState::toastCount(const QString &message, int count, std::function<void()> undo)
{
    SnackBarOptions options;
    options.undoLabel = texts().assetsMovedToTrashUndo();
    // The undo function is kept by the bar and may be called long after the action, so callers
    // must give it guarded pointers and its own copies.
    options.onUndo = std::move(undo);
    if (auto *bar = snackBar())
        bar->showMessage(fillMessage(message, {{QStringLiteral("count"), QString::number(count)}}), std::move(options));
}

// Logs the error with the name of the action and shows the user a message made for reading. It is
// a member, so a coroutine has to test its guarded pointer before calling it.
void BatchPanelState::failed(const char *what, const std::exception &error)
{
    qCWarning(lcBatchEditing).noquote() << "[BatchEditing]" << what << "failed:" << errorText(error);
    toast(userErrorMessage(texts(), error, "[BatchEditing]"));
}

// ---- the action row

QCoro::Task<void> BatchPanelState::runSocial(QString failureMessage, std::function<QCoro::Task<void>()> run)
{
    // run is taken by value on purpose: its coroutine reads the lambda's captures after each
    // resume, and they live in this parameter for as long as this frame does. Passed by reference,
    // they could be gone at the first suspension.
    QPointer<BatchPanelState> self(this);
    try {
        auto running = run();
        co_await running;
    } catch (const std::exception &e) {
        // Logged even when the panel has gone; only the toast needs it.
        qCWarning(lcBatchEditing).noquote() << "[BatchEditing]" << errorText(e);
        if (self)
            self->toast(failureMessage);
    }
}

void BatchPanelState::toggleFavorite()
{
    AppScope *s = scope();
    // Until the metadata of the whole selection are there, m_allFavorite is false by default and
    // would give the wrong target.
    if (!s || !m_socialReady)
        return;
    // A mixed selection counts as not favorite, so the first click marks the whole of it and the
    // next one unmarks it.
    const bool target = !m_allFavorite;
    QPointer<AppScope> guard(s);
    const QStringList selected = ids();
    runSocial(texts().batchFavoriteUpdateFailed(), [guard, selected, target]() -> QCoro::Task<void> {
        if (!guard)
            co_return;
        auto set = BatchSocialActions::of(*guard).setFavoriteForAssets(selected, target);
        co_await set;
    });
}

void BatchPanelState::tapReaction(const QString &emoji)
{
    AppScope *s = scope();
    if (!s || !m_socialReady)
        return;
    // A reaction that only some have is given to the whole selection; any other is taken away.
    // With 3 assets, a tap on one carried by 2 adds it, and the next tap, when all 3 have it,
    // removes it.
    const bool partial = m_partialReactions.contains(emoji);
    QPointer<AppScope> guard(s);
    const QStringList selected = ids();
    runSocial(texts().batchReactionUpdateFailed(), [guard, selected, emoji, partial]() -> QCoro::Task<void> {
        if (!guard)
            co_return;
        auto &actions = BatchSocialActions::of(*guard);
        auto change = partial ? actions.addReactionForAssets(selected, emoji) : actions.removeReactionForAssets(selected, emoji);
        co_await change;
    });
}

void BatchPanelState::clearReactions()
{
    AppScope *s = scope();
    if (!s || !m_socialReady)
        return;
    QPointer<AppScope> guard(s);
    // Copied at the click, so a selection changed during the wait does not redirect the action.
    const QStringList selected = ids();
    runSocial(texts().batchReactionUpdateFailed(), [guard, selected]() -> QCoro::Task<void> {
        if (!guard)
            co_return;
        auto clear = BatchSocialActions::of(*guard).clearReactionsForAssets(selected);
        co_await clear;
    });
}

void BatchPanelState::pickReaction() { doPickReaction(); }

QCoro::Task<void> BatchPanelState::doPickReaction()
{
    AppScope *s = scope();
    DialogHost *dialogs = m_details ? m_details->dialogs() : nullptr;
    // Unlike the taps on the row, the picker does not wait for the metadata: it only adds, and
    // until they are ready the marks it gets are simply empty.
    if (!s || !dialogs || ids().isEmpty())
        co_return;
    QPointer<BatchPanelState> self(this);
    QPointer<AppScope> guard(s);
    const QStringList selected = ids();
    RecentReactions recent(AppSettingsScope::of(*s).globalSettingsRepositoryProvider().preferences());
    // What all of the selection carries and what only part of it does, marked in the picker.
    QStringList all;
    // m_reactions holds each reaction found in the selection, so leaving out the partial ones
    // gives those that all the assets carry.
    for (const QString &r : std::as_const(m_reactions))
        if (!m_partialReactions.contains(r))
            all << r;
    auto showing = dialogs->show(QStringLiteral("Quonta.AssetGrid"), QStringLiteral("CardReactionPicker"),
                                 {{QStringLiteral("recent"), recent.values()},
                                  {QStringLiteral("selectedValues"), all},
                                  {QStringLiteral("partialValues"), m_partialReactions}});
    const QVariant answer = co_await showing;
    // A choice comes back as a non-empty string; anything else counts as closed without one. Panel
    // and scope are tested here because the picker may stay open for any length of time.
    if (!self || !guard || answer.typeId() != QMetaType::QString || answer.toString().isEmpty())
        co_return;
    const QString emoji = answer.toString();
    // Recorded before the write, so the choice joins the recent ones even if adding it fails.
    recent.record(emoji);
    auto adding = self->runSocial(self->texts().batchReactionUpdateFailed(), [guard, selected, emoji]() -> QCoro::Task<void> {
        if (!guard)
            co_return;
        auto add = BatchSocialActions::of(*guard).addReactionForAssets(selected, emoji);
        co_await add;
    });
    co_await adding;
}

void BatchPanelState::tapStar(int value)
{
    // The range is tested before value is used as a rating, so the narrowing to quint8 in rate()
    // starts from 1 to 5.
    if (!m_batch || value < 1 || value > 5)
        return;
    // batch::starClick() decides from the common rating, the mixed flag and the clicked star. Its
    // answer is optional, and an empty one is passed on as no rating.
    rate(ids(), batch::starClick(m_batch->commonRating, m_batch->hasMixedRatings, value));
}

QCoro::Task<void> BatchPanelState::rate(QStringList selected, std::optional<quint8> rating)
{
    AppScope *s = scope();
    if (!s)
        co_return;
    QPointer<BatchPanelState> self(this);
    try {
        // QCoro starts a task at once, so *s is used here before the first suspension, right after
        // the null test. After the wait, only the guarded self is touched.
        auto call = AssetActions::updateRatingForAssets(*s, selected, rating);
        co_await call;
    } catch (const std::exception &e) {
        if (self)
            self->failed("A batch rating", e);
    }
}

void BatchPanelState::exportPack()
{
    DialogHost *dialogs = m_details ? m_details->dialogs() : nullptr;
    if (!dialogs || ids().isEmpty())
        return;
    ExportService::exportAsQuontaPack(ExportConversion::viewContext(this, scope(), dialogs, snackBar()), ids());
}

void BatchPanelState::exportToDisk()
{
    DialogHost *dialogs = m_details ? m_details->dialogs() : nullptr;
    if (!dialogs || ids().isEmpty())
        return;
    // Passes the loaded assets along with the ids, which exportPack() does not. Without a
    // selection object the list is empty.
    ExportService::exportToDisk(ExportConversion::viewContext(this, scope(), dialogs, snackBar()), ids(),
                                m_batch ? m_batch->selectedAssets : QList<Asset>{});
}

// ---- the bulk actions

namespace {

// Builds what the batch dialogs need from the panel without tying their life to it: texts and
// mounted go through a guarded pointer, so a dialog can ask mounted whether the panel still
// exists. The toast function comes from the caller and must guard itself.
BatchDialogContext batchDialogContext(BatchPanelState *panel, AppScope *scope, DialogHost *dialogs,
                                      std::function<void(const QString &)> toast)
{
    QPointer<BatchPanelState> guard(panel);
    return BatchDialogContext{.scope = scope,
                              .dialogs = dialogs,
                              .texts = [guard]() -> const AppLocalizations & { return Localization::textsFor(guard.data()); },
                              .toast = std::move(toast),
                              .mounted = [guard] { return !guard.isNull(); }};
}

} // namespace

void BatchPanelState::renameSelection()
{
    AppScope *s = scope();
    if (!s || ids().isEmpty())
        return;
    QPointer<BatchPanelState> guard(this);
    // The toast lambda tests its own guarded pointer, because the dialog's work may end after the
    // panel has gone. The ids are those of this moment.
    showBatchRenameDialog(batchDialogContext(this, s, m_details ? m_details->dialogs() : nullptr,
                                             [guard](const QString &message) {
                                                 if (guard)
                                                     guard->toast(message);
                                             }),
                          ids());
}

void BatchPanelState::editText(const QString &field)
{
    AppScope *s = scope();
    if (!s || ids().isEmpty())
        return;
    QPointer<BatchPanelState> guard(this);
    // field is passed on as it came; which values are valid is up to the dialog.
    showBatchTextEditDialog(batchDialogContext(this, s, m_details ? m_details->dialogs() : nullptr,
                                               [guard](const QString &message) {
                                                   if (guard)
                                                       guard->toast(message);
                                               }),
                            ids(), field);
}

void BatchPanelState::regenerateThumbnails()
{
    // The request is ignored while a run is active, as m_regenerating mirrors the controller's
    // state. It covers the loaded assets of the selection, not the bare ids.
    if (AppScope *s = scope(); s && m_batch && !m_regenerating)
        BatchThumbnailRegenerationController::of(*s).start(m_batch->selectedAssets);
}

void BatchPanelState::moveToTrash()
{
    // Both lists are handed over by value, because moving assets away can change the selection
    // while the coroutine still needs them.
    if (m_batch && !ids().isEmpty())
        doMoveToTrash(ids(), m_batch->selectedAssets);
}

QCoro::Task<void> BatchPanelState::doMoveToTrash(QStringList selected, QList<Asset> loaded)
{
    AppScope *s = scope();
    if (!s)
        co_return;
    QPointer<BatchPanelState> self(this);
    QPointer<AppScope> guard(s);
    DialogHost *dialogs = m_details ? m_details->dialogs() : nullptr;
    try {
        auto trashing = AssetActions::moveToTrash(*s, windowTrashContext(dialogs, guard, this), selected, loaded);
        const DeleteOutcome outcome = co_await trashing;
        // Only what went is told and offered back; nothing moved, nothing said.
        if (!self || outcome.trashed.isEmpty())
            co_return;
        // A copy for the undo, which must bring back exactly what this call moved. outcome ends
        // with the coroutine, while the undo may be clicked much later.
        const QStringList trashed = outcome.trashed;
        self->toastCount(self->texts().batchMovedToTrash(), int(trashed.size()), [guard, trashed] {
            if (guard)
                restoreFromTrash(*guard, trashed);
        });
    } catch (const std::exception &e) {
        if (self)
            self->failed("A move to the Trash", e);
    }
}

void BatchPanelState::restoreAll()
{
    // Restoring works from ids alone, so unlike moveToTrash() it passes no loaded assets.
    if (!ids().isEmpty())
        doRestore(ids());
}

QCoro::Task<void> BatchPanelState::doRestore(QStringList selected)
{
    AppScope *s = scope();
    if (!s)
        co_return;
    QPointer<BatchPanelState> self(this);
    QPointer<AppScope> guard(s);
    DialogHost *dialogs = m_details ? m_details->dialogs() : nullptr;
    try {
        // The mirror of doMoveToTrash(), but its context also covers conflicts, and the answer
        // lists what was really restored.
        auto restoring = AssetActions::restoreFromTrash(*s, windowTrashContextWithConflicts(dialogs, guard, this), selected);
        const QStringList restored = co_await restoring;
        // A conflict left in the Trash is not counted.
        if (!self || restored.isEmpty())
            co_return;
        // The undo goes the other way and moves the restored assets back to the Trash. With 5
        // selected and 1 left behind, the toast counts 4 and the undo moves those 4.
        self->toastCount(self->texts().batchRestoredFromTrash(), int(restored.size()), [guard, restored] {
            if (guard)
                moveAssetsToTrash(*guard, restored);
        });
    } catch (const std::exception &e) {
        if (self)
            self->failed("A restore from the Trash", e);
    }
}

void BatchPanelState::deleteForever()
{
    if (!ids().isEmpty())
        doDeleteForever(ids());
}

QCoro::Task<void> BatchPanelState::doDeleteForever(QStringList selected)
{
    AppScope *s = scope();
    DialogHost *dialogs = m_details ? m_details->dialogs() : nullptr;
    // Without a dialog host the question cannot be asked, so nothing is deleted.
    if (!s || !dialogs)
        co_return;
    QPointer<BatchPanelState> self(this);
    QPointer<AppScope> guard(s);
    try {
        auto ask = confirmBatchPermanentDelete(dialogs, texts(), int(selected.size()));
        // The ! applies to the awaited answer. The scope is tested only after it, since it may
        // have gone while the question was open.
        if (!co_await ask || !guard)
            co_return;
        // Uses the ids from before the question, so what is deleted matches the number the user
        // confirmed. There is no undo to offer, and a success shows no toast from here.
        auto erasing = AssetActions::permanentlyDelete(*guard, selected);
        co_await erasing;
    } catch (const std::exception &e) {
        if (self)
            self->failed("A permanent deletion", e);
    }
}
