/*
 * Holds the state behind the merge dialog and runs its operations as coroutines. Choosing a folder
 * clears the list and starts a listing, whose assets arrive all selected; a merge or import then
 * works from copies of that state. Changes are built as a whole new LibraryMergeState and go
 * through setState, which updates the asset model before it notifies the bindings. Selecting a
 * source or resetting raises m_generation, and a coroutine that resumes under an older number
 * leaves the state alone. Failed listings and copies end up as errorMessage in the state, not as
 * exceptions for the views.
 */
#include "library_merge_controller.h"

#include "api/cross_import.h"
#include "widgets/library_picker_service.h"
#include "core/library/library_utils.h"
#include "core/utils/app_exception.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcLibraryMerge, "quonta.library.merge")

namespace {
// The window's language, reached through the window its dialogs show in; English without one.
const AppLocalizations &textsOf(const DialogHost *dialogs)
{
    return Localization::textsFor(dialogs ? dialogs->overlay() : nullptr);
}
} // namespace

// ---- paths and sizes

QString LibraryMerge::databasePath(const QString &libraryFolder)
{
    return QDir(libraryFolder).filePath(QStringLiteral("quonta_library.db"));
}

QString LibraryMerge::assetsPath(const QString &libraryFolder)
{
    return QDir(libraryFolder).filePath(QStringLiteral("assets"));
}

QString LibraryMerge::formatSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    const double kilobytes = double(bytes) / 1024.0;
    if (kilobytes < 1024)
        return QString::number(kilobytes, 'f', 1) + QStringLiteral(" KB");
    // 5368709120 bytes are 5242880 kilobytes at this point and come out as "5120.0 MB".
    return QString::number(kilobytes / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

// ---- the asset list

int LibraryMergeAssetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_assets.size());
}

QVariant LibraryMergeAssetModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives an empty value instead of a read outside the list.
    if (!index.isValid() || index.row() >= m_assets.size())
        return {};
    const Asset &asset = m_assets.at(index.row());
    switch (role) {
    case AssetIdRole:
        return asset.id;
    // Plain Qt views ask for DisplayRole, so it shares the file name with the role that QML uses.
    case Qt::DisplayRole:
    case FilenameRole:
        return asset.filename;
    case DetailsRole:
        return asset.mimeType + QStringLiteral(" • ") + LibraryMerge::formatSize(asset.fileSize);
    case SelectedRole:
        return m_selected.contains(asset.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> LibraryMergeAssetModel::roleNames() const
{
    // This map replaces the one of the base class, so delegates see exactly these four names and
    // must use them as spelled here.
    return {{AssetIdRole, "assetId"}, {FilenameRole, "filename"}, {DetailsRole, "details"}, {SelectedRole, "selected"}};
}

void LibraryMergeAssetModel::setAssets(const QList<Asset> &assets, const QSet<QString> &selected)
{
    // Assets and selection change inside one reset, so a view never reads the new rows against the
    // old selection.
    beginResetModel();
    m_assets = assets;
    m_selected = selected;
    endResetModel();
}

void LibraryMergeAssetModel::setSelected(const QSet<QString> &selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The rows stay and just their selected role is reported, for the whole range, which spares
    // the view a reset. An empty list has no last row to name, hence the check.
    if (!m_assets.isEmpty())
        emit dataChanged(index(0), index(int(m_assets.size()) - 1), {SelectedRole});
}

// ---- the controller

LibraryMergeController::LibraryMergeController(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_assets(new LibraryMergeAssetModel(this)), m_deps(std::move(dependencies))
{
    m_notifier.prime(*this);
}

void LibraryMergeController::pickSource(const QString &title)
{
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine frame, while captures would die with the temporary closure at the first
    // suspension.
    [](QPointer<LibraryMergeController> self, QPointer<DialogHost> dialogs, QString title) -> QCoro::Task<void> {
        if (!dialogs)
            co_return;
        const std::optional<QString> path = co_await QuontaLibraryPickerService::pickExistingLibraryPath(*dialogs, title);
        // The controller may have been deleted while the chooser was open, and a cancelled chooser
        // gives no path.
        if (path && self)
            self->selectSourceLibrary(*path);
    }(this, m_deps.dialogs, title);
}

QString LibraryMergeController::sourceDisplayName() const
{
    return m_state.sourceLibraryPath ? LibraryUtils::beautifyName(*m_state.sourceLibraryPath) : QString();
}

void LibraryMergeController::setState(LibraryMergeState next)
{
    // An equal state ends here, so repeating a choice that changes nothing emits no signals.
    if (next == m_state)
        return;
    // Both comparisons need the old state, so they come before the move. The lookup set is rebuilt
    // next, because the model receives it, and the notifier goes last, when getters and model
    // agree.
    const bool assetsChanged = next.sourceAssets != m_state.sourceAssets;
    const bool selectionChanged = next.selectedAssetIds != m_state.selectedAssetIds;
    m_state = std::move(next);
    if (selectionChanged)
        m_selected = QSet<QString>(m_state.selectedAssetIds.cbegin(), m_state.selectedAssetIds.cend());
    if (assetsChanged)
        m_assets->setAssets(m_state.sourceAssets, m_selected);
    else if (selectionChanged)
        m_assets->setSelected(m_selected);
    m_notifier.publish(*this);
}

void LibraryMergeController::reset()
{
    // Makes a running listing or copy stale, so its result cannot reappear in the emptied state.
    ++m_generation;
    setState(LibraryMergeState());
}

void LibraryMergeController::selectSourceLibrary(const QString &libraryFolder)
{
    // Raised before the new listing starts, since loadSourceAssets remembers the number it finds.
    ++m_generation;
    LibraryMergeState next = m_state;
    next.sourceLibraryPath = libraryFolder;
    next.sourceAssets.clear();
    next.selectedAssetIds.clear();
    next.report.reset();
    next.errorMessage.reset();
    setState(std::move(next));
    startLoadingSourceAssets();
}

QCoro::Task<void> LibraryMergeController::loadSourceAssets()
{
    if (!m_state.sourceLibraryPath)
        co_return;
    // Compared again after the wait; a different number then means the source was replaced or
    // reset.
    const quint64 generation = m_generation;
    const QString databasePath = LibraryMerge::databasePath(*m_state.sourceLibraryPath);
    LibraryMergeState querying = m_state;
    querying.isQueryingAssets = true;
    querying.errorMessage.reset();
    setState(std::move(querying));

    QPointer<LibraryMergeController> self(this);
    QList<Asset> assets;
    std::optional<QString> failure;
    try {
        assets = co_await api::getSourceAssets(databasePath);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // Closed, reset or pointed at another library meanwhile: this listing is no longer wanted.
    if (!self || generation != m_generation)
        co_return;
    // Copied afresh after the wait, because the state may have changed since the querying copy was
    // made.
    LibraryMergeState next = m_state;
    next.isQueryingAssets = false;
    if (failure) {
        qCWarning(lcLibraryMerge).noquote() << "Listing the source library failed:" << *failure;
        next.errorMessage = textsOf(m_deps.dialogs).libraryMergeLoadFailed() + *failure;
    } else {
        // A successful listing selects everything, in the engine's order, whatever was selected
        // before. A failed one leaves list and selection as they are.
        next.selectedAssetIds.clear();
        for (const Asset &asset : assets)
            next.selectedAssetIds.append(asset.id);
        next.sourceAssets = std::move(assets);
    }
    setState(std::move(next));
}

void LibraryMergeController::toggleAssetSelection(const QString &assetId)
{
    LibraryMergeState next = m_state;
    // Taking an id out and adding it again moves it to the end: a, b, c with a toggled twice
    // becomes b, c, a, which is also the order an import sends.
    if (m_selected.contains(assetId))
        next.selectedAssetIds.removeAll(assetId);
    else
        next.selectedAssetIds.append(assetId);
    setState(std::move(next));
}

void LibraryMergeController::selectAllAssets()
{
    LibraryMergeState next = m_state;
    next.selectedAssetIds.clear();
    for (const Asset &asset : m_state.sourceAssets)
        next.selectedAssetIds.append(asset.id);
    setState(std::move(next));
}

void LibraryMergeController::deselectAllAssets()
{
    LibraryMergeState next = m_state;
    next.selectedAssetIds.clear();
    setState(std::move(next));
}

QCoro::Task<void> LibraryMergeController::executeMerge()
{
    co_await copyFromSource(true);
}

QCoro::Task<void> LibraryMergeController::executeImportSelected()
{
    // The message appears just when a source is chosen; without one, copyFromSource returns with
    // no change.
    if (m_state.sourceLibraryPath && m_state.selectedAssetIds.isEmpty()) {
        LibraryMergeState next = m_state;
        next.errorMessage = textsOf(m_deps.dialogs).libraryMergeNothingSelected();
        setState(std::move(next));
        co_return;
    }
    co_await copyFromSource(false);
}

QCoro::Task<void> LibraryMergeController::copyFromSource(bool wholeLibrary)
{
    if (!m_state.sourceLibraryPath)
        co_return;
    // Everything needed after the wait is copied into locals, as the controller may be gone by
    // then.
    const QString folder = *m_state.sourceLibraryPath;
    const QString databasePath = LibraryMerge::databasePath(folder);
    const QString assetsPath = LibraryMerge::assetsPath(folder);
    const QList<QString> ids = m_state.selectedAssetIds;
    // Taken now: the library is refreshed even when the dialog has closed in the meantime.
    const LibraryRefresh refresh = m_deps.refresh;
    const quint64 generation = m_generation;

    LibraryMergeState running = m_state;
    running.isLoading = true;
    running.errorMessage.reset();
    running.report.reset();
    setState(std::move(running));

    QPointer<LibraryMergeController> self(this);
    std::optional<CrossImportReport> report;
    std::optional<QString> failure;
    try {
        // A merge passes no ids, so the selection has no effect on it; an import sends the ids
        // copied above.
        auto run = wholeLibrary ? api::mergeLibrary({.sourceAssetsDir = assetsPath, .sourceDbPath = databasePath})
                                : api::crossLibraryImport({.assetIds = ids, .sourceAssetsDir = assetsPath, .sourceDbPath = databasePath});
        report = co_await run;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }

    if (failure)
        qCWarning(lcLibraryMerge).noquote() << (wholeLibrary ? "Merge failed:" : "Import failed:") << *failure;
    // A closed dialog or a newer source skips this block, but the refresh below still runs,
    // because the copy itself has happened.
    if (self && generation == m_generation) {
        LibraryMergeState next = m_state;
        next.isLoading = false;
        next.report = report;
        next.errorMessage = failure;
        setState(std::move(next));
    }
    // No report means the engine call threw, so there is nothing to reload for.
    if (!report)
        co_return;
    // The engine copied into the open library: every view of it reloads, whether or not the
    // dialog is still open.
    if (!refresh) {
        qCWarning(lcLibraryMerge) << "No library refresh is installed; the views catch up on the engine's events";
        co_return;
    }
    try {
        co_await refresh();
    } catch (const std::exception &e) {
        // A failed refresh is logged and leaves the report in place, since the copy succeeded.
        qCWarning(lcLibraryMerge).noquote() << "Refreshing the library after the copy failed:" << errorText(e);
    }
}

void LibraryMergeController::startLoadingSourceAssets()
{
    // The task is dropped without cancelling anything: a QCoro task starts at once and runs on by
    // itself.
    loadSourceAssets();
}

void LibraryMergeController::startMerge()
{
    executeMerge();
}

void LibraryMergeController::startImportSelected()
{
    executeImportSelected();
}
