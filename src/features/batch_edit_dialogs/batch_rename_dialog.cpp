/*
 * Keeps the rename settings, asks for a preview of them and lets the user apply what was
 * previewed. A changed setting goes through `schedulePreview`, which drops the old preview, raises
 * the generation and publishes; after the debounce `loadPreview` asks for a new one and keeps the
 * answer only if the generation still matches. The areas, hints and status text are derived from
 * the mode, `m_loading`, `m_preview` and `m_apply`, so a change to these must be followed by a
 * publish. `showBatchRenameDialog` ties the state to a `BatchEditApi` and hands both to the shared
 * dialog code.
 */
#include "batch_rename_dialog.h"

#include "batch_dialog_opening.h"
#include "core/utils/app_exception.h"
#include "features/batch_editing/logic/batch_rules.h"
#include "localization/app_localizations.h"

#include <QJsonArray>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

// The key is the row's place, so two assets with the same original filename still get different
// keys.
BatchRenameRows::BatchRenameRows(QObject *parent)
    : ListModel<BatchRenameRow>({{"originalFilename", [](const BatchRenameRow &r) { return QVariant(r.originalFilename); }},
                                 {"newFilename", [](const BatchRenameRow &r) { return QVariant(r.newFilename); }},
                                 {"changed", [](const BatchRenameRow &r) { return QVariant(r.changed); }},
                                 {"error", [](const BatchRenameRow &r) { return QVariant(r.error); }}},
                                [](const BatchRenameRow &r) { return QString::number(r.place); },
                                parent)
{
}

void BatchRenameRows::show(const QList<BatchRenameRow> &rows)
{
    setItems(rows);
}

BatchRenameDialogState::BatchRenameDialogState(QStringList assetIds, Dependencies dependencies, QObject *parent)
    : QObject(parent), m_ids(std::move(assetIds)), m_deps(std::move(dependencies))
{
    // An injected `later` takes the place of the real timer. The default one has this object as
    // its context, so destroying the object drops a pending callback.
    if (!m_deps.later) {
        m_deps.later = [this](int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); };
    }
    m_notifier.prime(*this);
}

BatchRenameDialogState::~BatchRenameDialogState() = default;

const AppLocalizations &BatchRenameDialogState::texts() const { return m_deps.texts(); }

// Text and pattern are trimmed first, so blanks alone ask for nothing, but `m_find` is not: a
// single space is a valid text to look for. An unknown or empty mode gives false, which leaves the
// dialog without a preview and so without an apply.
bool BatchRenameDialogState::canPreview() const
{
    if (m_mode == QLatin1String("add"))
        return !m_text.trimmed().isEmpty();
    if (m_mode == QLatin1String("replace"))
        return !m_find.isEmpty();
    if (m_mode == QLatin1String("pattern"))
        return !m_pattern.trimmed().isEmpty();
    return false;
}

// Since `schedulePreview` resets `m_preview` on a changed setting, a present preview belongs to
// the current settings. One bad filename blocks the whole batch: a preview with 9 changes and
// `hasErrors` set cannot be applied.
bool BatchRenameDialogState::canApply() const
{
    return !m_loading && !m_apply.applying && m_preview && !m_preview->hasErrors && m_preview->changed > 0;
}

QString BatchRenameDialogState::previewHint() const
{
    if (m_mode == QLatin1String("add"))
        return texts().batchRenamePreviewAddHint();
    if (m_mode == QLatin1String("replace"))
        return texts().batchRenamePreviewReplaceHint();
    if (m_mode == QLatin1String("pattern"))
        return texts().batchRenamePreviewPatternHint();
    return texts().batchRenamePreviewDefaultHint();
}

// The order decides: an error hides everything else, and a preview without items counts as empty
// rather than as a table with no rows.
QString BatchRenameDialogState::previewArea() const
{
    if (!m_apply.error.isEmpty())
        return QStringLiteral("error");
    if (m_loading && !m_preview)
        return QStringLiteral("loading");
    if (!m_preview || m_preview->items.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("table");
}

// The first match wins, from the most urgent down. A preview with errors and 3 changes is
// "attention", not "ready"; one with neither errors nor changes falls through to "none".
QString BatchRenameDialogState::statusKind() const
{
    if (!m_apply.error.isEmpty())
        return QStringLiteral("error");
    if (m_loading)
        return QStringLiteral("loading");
    if (m_preview && m_preview->hasErrors)
        return QStringLiteral("attention");
    if (!m_preview)
        return QStringLiteral("setup");
    if (m_preview->changed != 0)
        return QStringLiteral("ready");
    return QStringLiteral("none");
}

QString BatchRenameDialogState::statusText() const
{
    const QString kind = statusKind();
    if (kind == QLatin1String("error"))
        return texts().batchRenamePreviewUnavailable();
    if (kind == QLatin1String("loading"))
        return texts().batchRenameCheckingFilenamesEllipsis();
    if (kind == QLatin1String("attention"))
        return texts().batchRenameNeedsAttention();
    if (kind == QLatin1String("setup"))
        return texts().batchRenameSetUpToPreview();
    // `m_preview` has a value here, because `statusKind` answers "ready" only after ruling out a
    // missing preview.
    if (kind == QLatin1String("ready"))
        return fillMessage(texts().batchRenameChangesReady(), {{QStringLiteral("count"), QString::number(m_preview->changed)}});
    return texts().batchRenameNoChangesForSettings();
}

// The fields of every mode are sent whatever the mode is, so a pattern left over from before still
// goes along with "add". Preview and apply both build their request here, which keeps the two
// alike.
QJsonObject BatchRenameDialogState::payload() const
{
    return QJsonObject{{QStringLiteral("asset_ids"), QJsonArray::fromStringList(m_ids)},
                       {QStringLiteral("mode"), m_mode},
                       {QStringLiteral("text"), m_text},
                       {QStringLiteral("placement"), m_placement},
                       {QStringLiteral("find"), m_find},
                       {QStringLiteral("replace_with"), m_replaceWith},
                       {QStringLiteral("pattern"), m_pattern},
                       {QStringLiteral("start_number"), m_startNumber},
                       {QStringLiteral("padding"), m_padding},
                       {QStringLiteral("letter_case"), m_letterCase}};
}

void BatchRenameDialogState::set(const std::function<void()> &update)
{
    // The update must run before `schedulePreview`, which reads the new values to decide whether a
    // preview is wanted.
    update();
    m_apply.error.clear();
    schedulePreview();
}

void BatchRenameDialogState::setMode(const QString &mode)
{
    set([&] { m_mode = mode; });
}

void BatchRenameDialogState::setPlacement(const QString &placement)
{
    set([&] { m_placement = placement.isEmpty() ? QStringLiteral("after") : placement; });
}

void BatchRenameDialogState::setLetterCase(const QString &letterCase)
{
    set([&] { m_letterCase = letterCase.isEmpty() ? QStringLiteral("none") : letterCase; });
}

// Text that is empty, not a whole number or too large for an int gives 1: "12" is 12, "1a" is 1.
// Zero and negative numbers parse and are kept as they are.
void BatchRenameDialogState::setStartNumberText(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    set([&] { m_startNumber = ok ? n : 1; });
}

// A width outside 1 to 3 falls back to 1 and is not clamped to the nearest bound, so 4 gives 1.
void BatchRenameDialogState::setPadding(int padding)
{
    set([&] { m_padding = padding >= 1 && padding <= 3 ? padding : 1; });
}

void BatchRenameDialogState::setText(const QString &text)
{
    m_text = text;
    schedulePreview();
}

void BatchRenameDialogState::setFind(const QString &find)
{
    m_find = find;
    schedulePreview();
}

void BatchRenameDialogState::setReplaceWith(const QString &replaceWith)
{
    m_replaceWith = replaceWith;
    schedulePreview();
}

void BatchRenameDialogState::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    schedulePreview();
}

// With the default pattern "{name}-{n}" (10 characters), selecting 7 to 10 and inserting a
// six-character token replaces "{n}" and answers 13, the position just after the token.
int BatchRenameDialogState::insertToken(const QString &token, int selectionStart, int selectionEnd)
{
    const int length = int(m_pattern.size());
    // A selection made backwards has its start after its end, so the bounds are put in order
    // first.
    int start = std::min(selectionStart, selectionEnd);
    int end = std::max(selectionStart, selectionEnd);
    // One bound out of range discards the whole selection, and the token is then appended with
    // nothing replaced.
    if (start < 0 || end < 0 || end > length)
        start = end = length;
    m_pattern = m_pattern.left(start) + token + m_pattern.mid(end);
    schedulePreview();
    return start + int(token.size());
}

void BatchRenameDialogState::schedulePreview()
{
    // Raising the generation disowns both a waiting timer and a request already under way. It
    // happens even when no preview is wanted, so emptying the text also stops an older answer from
    // appearing.
    const int generation = ++m_generation;
    const bool wanted = canPreview();
    // The old preview goes at once, not when the new one arrives. This turns `canApply` false
    // during the debounce, so settings that were never previewed cannot be applied.
    m_preview.reset();
    m_apply.error.clear();
    // Loading is already shown during the debounce, before a request is sent.
    m_loading = wanted;
    showRows();
    m_notifier.publish(*this);
    if (!wanted)
        return;
    // An injected `later` may call back after this object is gone, so the callback holds a guarded
    // pointer.
    QPointer<BatchRenameDialogState> self(this);
    m_deps.later(kDebounceMs, [self, generation] {
        if (self)
            self->loadPreview(generation);
    });
}

// Typing three letters quickly starts three timers with generations 1, 2 and 3; the first two
// return here without a request, and only the third asks.
QCoro::Task<void> BatchRenameDialogState::loadPreview(int generation)
{
    if (m_apply.dismissed || generation != m_generation || !canPreview())
        co_return;
    QPointer<BatchRenameDialogState> self(this);
    try {
        auto asking = m_deps.calls.preview(payload());
        BatchRenamePreview preview = co_await asking;
        // The dialog may have been destroyed, closed or changed during the wait. `self` is tested
        // first because no member can be read once the object is gone.
        if (!self || self->m_apply.dismissed || generation != self->m_generation)
            co_return;
        m_preview = std::move(preview);
        m_loading = false;
    } catch (const std::exception &e) {
        // A failure is held to the same test, so an outdated request cannot put its error over
        // newer settings.
        if (!self || self->m_apply.dismissed || generation != self->m_generation)
            co_return;
        m_loading = false;
        m_preview.reset();
        // The `::` is needed: the member `errorText()` would otherwise hide the free function that
        // takes the exception.
        m_apply.error = batch::localizeBatchEditError(texts(), ::errorText(e));
    }
    showRows();
    m_notifier.publish(*this);
}

// Rebuilds the whole table from `m_preview`; without a preview it empties it. The place is the
// list's size before the append, so rows count from 0.
void BatchRenameDialogState::showRows()
{
    QList<BatchRenameRow> rows;
    if (m_preview) {
        rows.reserve(m_preview->items.size());
        for (const BatchRenamePreviewItem &item : std::as_const(m_preview->items))
            rows.append({int(rows.size()), item.originalFilename, item.newFilename, item.changed,
                         item.error ? batch::batchRenamePreviewError(texts(), *item.error) : QString()});
    }
    m_rows.show(rows);
}

void BatchRenameDialogState::apply()
{
    if (!canApply())
        return;
    // The settings are copied now, and the call below captures that copy and the apply function
    // instead of this object, so later edits don't alter the request.
    const QJsonObject settings = payload();
    runBatchApply(this, &BatchRenameDialogState::m_apply, [apply = m_deps.calls.apply, settings] { return apply(settings); }, m_deps.texts);
}

void BatchRenameDialogState::dismiss()
{
    // This only sets a flag: a running preview isn't cancelled, but `loadPreview` checks the flag
    // and ignores its result.
    m_apply.dismissed = true;
}

QCoro::Task<void> showBatchRenameDialog(BatchDialogContext context, QStringList assetIds)
{
    auto opening = openBatchDialog(context);
    const std::optional<BatchDialogEndpoint> endpoint = co_await opening;
    if (!endpoint)
        co_return;
    // Both calls hold the client by shared pointer, so it lives at least as long as they do. It is
    // also passed to `showBatchDialog`.
    auto api = std::make_shared<BatchEditApi>(endpoint->baseUrl, endpoint->libraryPath);
    BatchRenameDialogState::Dependencies deps;
    deps.texts = context.texts;
    deps.calls.preview = [api](QJsonObject payload) { return api->previewRename(std::move(payload)); };
    deps.calls.apply = [api](QJsonObject payload) { return api->applyRename(std::move(payload)); };
    auto *state = new BatchRenameDialogState(assetIds, std::move(deps));
    // The context is captured by value because the message is built later, once the number of
    // renamed files is known.
    auto showing = showBatchDialog(context, state, QStringLiteral("BatchRenameDialog"), api, [context](int changed) {
        return changed != 0 ? fillMessage(context.texts().batchRenameRenamedAssets(), {{QStringLiteral("count"), QString::number(changed)}})
                            : context.texts().batchRenameNoFilenamesChanged();
    });
    co_await showing;
}
