#include "folder_dialogs.h"

#include "api/assets/write.h"
#include "api/folders.h"
#include "app/shell/user_errors.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "features/asset_import/duplicate_alert.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "widgets/trash_dialogs.h"

#include <QLoggingCategory>
#include <QQuickItem>
#include <functional>

Q_LOGGING_CATEGORY(lcFolderDialogs, "quonta.sidebar.dialogs")

TrashContext windowTrashContextWithConflicts(DialogHost *dialogs, QPointer<AppScope> scope, QObject *view)
{
    TrashContext context = windowTrashContext(dialogs, scope, view);
    QPointer<DialogHost> host(dialogs);
    if (!host)
        return context;
    context.askRestoreConflict = [host, scope](RestoreConflict conflict) -> QCoro::Task<std::optional<RestoreChoice>> {
        if (!host)
            co_return std::nullopt;
        DuplicateAlertState::Inputs inputs;
        inputs.existingAsset = conflict.activeAsset;
        inputs.trashedAsset = conflict.trashedAsset;
        inputs.isRestoreConflict = true;
        inputs.scope = scope;
        if (scope)
            if (const auto *tree = FoldersScope::of(*scope).foldersProvider()->peek().valueOrNull())
                inputs.folderTree = *tree;
        QPointer<DialogHost> anchor(host);
        auto state = std::shared_ptr<DuplicateAlertState>(
            new DuplicateAlertState(std::move(inputs),
                                    [anchor]() -> const AppLocalizations & {
                                        return Localization::textsFor(anchor && anchor->overlay() ? static_cast<QObject *>(anchor->overlay()) : nullptr);
                                    }),
            [](DuplicateAlertState *s) { s->deleteLater(); });
        QVariantMap properties{{QStringLiteral("question"), QVariant::fromValue<QObject *>(state.get())}};
        auto showing = host->show(QStringLiteral("Quonta.AssetImport"), QStringLiteral("DuplicateAlertDialog"), properties);
        const QVariant answer = co_await showing;
        switch (duplicateAnswerFrom(answer, conflict.activeAsset.id).resolution) {
        case DuplicateResolution::replaceExisting:
            co_return RestoreChoice::replaceExisting;
        case DuplicateResolution::keepBoth:
            co_return RestoreChoice::keepBoth;
        case DuplicateResolution::useExisting:
            co_return RestoreChoice::useExisting;
        case DuplicateResolution::cancel:
            break;
        }
        co_return std::nullopt;
    };
    return context;
}

MoveDestinationRows::MoveDestinationRows(QObject *parent)
    : ListModel<FolderTree::Destination>(
          {
              {"folderId", [](const FolderTree::Destination &d) { return QVariant(d.id); }},
              {"name", [](const FolderTree::Destination &d) { return QVariant(d.name); }},
              {"depth", [](const FolderTree::Destination &d) { return QVariant(d.depth); }},
          },
          [](const FolderTree::Destination &d) { return d.id; }, parent)
{
}

MoveFolderPickerModel::MoveFolderPickerModel(AppScope &scope, QString folderId, QString folderName, QObject *parent)
    : QObject(parent), m_scope(&scope), m_folderId(std::move(folderId)), m_folderName(std::move(folderName)),
      m_rows(new MoveDestinationRows(this))
{
    connect(FoldersScope::of(scope).foldersWithCountsProvider(), &AsyncProviderBase::stateChanged, this, &MoveFolderPickerModel::refresh);
    FoldersScope::of(scope).foldersWithCountsProvider()->read();
    refresh();
}

void MoveFolderPickerModel::setSearch(const QString &text)
{
    m_lowerQuery = text.toLower();
    refresh();
}

void MoveFolderPickerModel::refresh()
{
    if (!m_scope)
        return;
    const auto &forest = FoldersScope::of(*m_scope).foldersWithCountsProvider()->peek();
    const QString status = forest.hasValue() ? QStringLiteral("data") : forest.hasError() ? QStringLiteral("error") : QStringLiteral("loading");
    if (forest.hasValue())
        m_rows->setItems(FolderTree::moveDestinations(forest.value(), m_folderId, m_lowerQuery));
    const QString error = forest.hasError() ? forest.errorMessage() : QString();
    if (status != m_status || error != m_error) {
        m_status = status;
        m_error = error;
        emit statusChanged();
    }
}

namespace MoveFolderPicker {

QCoro::Task<std::optional<QString>> show(DialogHost *dialogs, QPointer<AppScope> scope, QString folderId, QString folderName)
{
    if (!dialogs || !scope)
        co_return std::nullopt;
    auto model = std::shared_ptr<MoveFolderPickerModel>(new MoveFolderPickerModel(*scope, folderId, folderName),
                                                        [](MoveFolderPickerModel *m) { m->deleteLater(); });
    QVariantMap properties{{QStringLiteral("picker"), QVariant::fromValue<QObject *>(model.get())}};
    auto showing = dialogs->show(QStringLiteral("Quonta.LibraryPanel"), QStringLiteral("MoveFolderPicker"), properties);
    const QVariant answer = co_await showing;
    if (answer.typeId() != QMetaType::QString || answer.toString().isEmpty())
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace MoveFolderPicker

FolderAssetCount::FolderAssetCount(Load load, QObject *parent) : QObject(parent), m_load(std::move(load))
{
    reload();
}

void FolderAssetCount::reload()
{
    m_status = QStringLiteral("loading");
    m_error.clear();
    emit changed();
    run(++m_generation);
}

QCoro::Task<void> FolderAssetCount::run(quint64 generation)
{
    QPointer<FolderAssetCount> self(this);
    try {
        auto loading = m_load();
        const qint64 count = co_await loading;
        if (!self || generation != m_generation)
            co_return;
        m_count = int(std::clamp<qint64>(count, 0, INT32_MAX));
        m_status = QStringLiteral("data");
    } catch (const std::exception &e) {
        if (!self || generation != m_generation)
            co_return;
        m_error = userErrorMessage(Localization::textsFor(this), e);
        m_status = QStringLiteral("error");
    }
    emit changed();
}

namespace FolderDeleteAction {

namespace {

QStringList subtreeIds(const FolderWithCount &folder)
{
    QStringList ids{folder.id};
    for (const FolderWithCount &child : folder.children)
        ids += subtreeIds(child);
    return ids;
}

} // namespace

QCoro::Task<bool> confirmAndDeleteFolder(QPointer<AppScope> scope, DialogHost *dialogs, QString folderId)
{
    QPointer<DialogHost> host(dialogs);
    if (!scope || !host)
        co_return false;
    const auto *forest = FoldersScope::of(*scope).foldersWithCountsProvider()->peek().valueOrNull();
    const FolderWithCount *found = forest ? FolderWithCount::findInTree(*forest, folderId) : nullptr;
    if (!found)
        co_return false;
    const FolderWithCount folder = *found;
    const bool isProtected = folder.securityLevel && !folder.securityLevel->isEmpty()
        && *folder.securityLevel != QLatin1String("ui_only") && *folder.securityLevel != QLatin1String("none");
    auto counter = std::shared_ptr<FolderAssetCount>(new FolderAssetCount([folderId]() -> QCoro::Task<qint64> {
                                                         auto counting = api::getRecursiveAssetCounts(folderId);
                                                         const FolderAssetCounts counts = co_await counting;
                                                         co_return counts.managedCount + counts.referencedCount;
                                                     }),
                                                     [](FolderAssetCount *c) { c->deleteLater(); });
    QVariantMap properties{{QStringLiteral("folderId"), folderId},
                           {QStringLiteral("folderName"), folder.name},
                           {QStringLiteral("isProtected"), isProtected},
                           {QStringLiteral("assetCount"), QVariant::fromValue<QObject *>(counter.get())}};
    auto asking = host->show(QStringLiteral("Quonta.LibraryPanel"), QStringLiteral("DeleteFolderDialog"), properties);
    const QVariant answer = co_await asking;
    const QString choice = answer.toMap().value(QStringLiteral("strategy")).toString();
    std::optional<FolderDeletionStrategy> strategy;
    if (choice == QLatin1String("deleteFolderOnly"))
        strategy = FolderDeletionStrategy::deleteFolderOnly;
    else if (choice == QLatin1String("moveAssetsToTrash"))
        strategy = FolderDeletionStrategy::moveAssetsToTrash;
    else if (choice == QLatin1String("deleteAssetsPermanently"))
        strategy = FolderDeletionStrategy::deleteAssetsPermanently;
    if (!strategy || !scope)
        co_return false;
    switch (*strategy) {
    case FolderDeletionStrategy::deleteFolderOnly:
        break;
    case FolderDeletionStrategy::moveAssetsToTrash: {
        auto trashing = api::trashAssetsInFolderRecursive(folderId);
        co_await trashing;
        break;
    }
    case FolderDeletionStrategy::deleteAssetsPermanently: {
        QStringList assetIds;
        for (const QString &id : subtreeIds(folder)) {
            auto listing = api::getAssetsInFolder(id);
            const QList<Asset> assets = co_await listing;
            for (const Asset &a : assets)
                if (!assetIds.contains(a.id))
                    assetIds.append(a.id);
        }
        if (!assetIds.isEmpty() && scope) {
            auto erasing = AssetActions::permanentlyDelete(*scope, assetIds);
            co_await erasing;
        }
        break;
    }
    }
    auto deleting = api::deleteFolder(folderId);
    co_await deleting;
    qCDebug(lcFolderDialogs) << "Deleted folder" << folderId;
    if (!scope)
        co_return true;
    AssetActions::handleFolderDeleted(*scope, folderId);
    FoldersScope::of(*scope).foldersProvider()->invalidate();
    GridScope::of(*scope).assetGridProvider()->refreshSidebarCounts();
    if (*strategy == FolderDeletionStrategy::moveAssetsToTrash)
        GridScope::of(*scope).assetGridProvider()->refreshAssets();
    co_return true;
}

} // namespace FolderDeleteAction
