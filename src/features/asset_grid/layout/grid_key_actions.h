// What the grid's keys do while focus is inside the grid: paste imports from the clipboard,
// Delete trashes the selection (or, in the Trash, deletes it for good after asking), Ctrl/Meta+A
// selects the whole result, Enter shows the selection's anchor in the details panel, Escape
// leaves the selection or goes back. The handlers are plain logic over the calls they make;
// `installOn` puts one key action per intent on the grid's item for the key layer to find.
#pragma once

#include "engine_types_assets.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

class AppLocalizations;
class DialogHost;
class QQuickItem;

// The one delete-failure text, English in both languages.
inline constexpr auto kGridDeleteFailedMessage = "Couldn't delete selected assets. Please try again.";

// The Trash's question before `count` assets are deleted for good, in the window's dialogs and in
// `texts` (the language of the moment Delete was pressed). True only for "Delete Forever"; Cancel,
// a dismissed dialog and a window without dialogs answer false.
QCoro::Task<bool> confirmBatchPermanentDelete(DialogHost *dialogs, const AppLocalizations &texts, int count);

class GridKeyActions : public QObject {
    Q_OBJECT

public:
    struct Selection {
        QStringList assetIds;               // in selection order
        std::optional<QString> lastSelectedId; // the range anchor
        bool hasFolder = false;             // a folder card is selected
        bool isEmpty() const { return assetIds.isEmpty() && !hasFolder; }
    };
    // The calls the handlers make. A slot left empty is a step whose owner has not landed yet:
    // the handler does everything else and skips that step.
    struct Dependencies {
        // Focus is in an editable text field: Delete and Enter belong to it.
        std::function<bool()> isEditingText;
        std::function<Selection()> selection;
        std::function<bool()> isTrashView;
        // The grid's loaded assets in display order; none before the first load.
        std::function<std::optional<QList<Asset>>()> loadedAssets;
        // Every id of the whole result, fetched page by page when it is only partly loaded.
        std::function<QCoro::Task<QStringList>()> allAssetIdsForSelection;
        std::function<void(const QStringList &ids)> selectAll;
        std::function<void()> deselectAll;
        // The details panel.
        std::function<std::optional<QString>()> selectedAssetId;
        std::function<void(const Asset &asset)> selectAsset;
        std::function<void()> clearSelectedAsset;
        // The navigation history.
        std::function<int()> historyIndex;
        std::function<void()> goBack;
        // Asks "Permanently Delete" for `count` assets; true only for "Delete Forever".
        std::function<QCoro::Task<bool>(int count)> confirmPermanentDelete;
        std::function<QCoro::Task<void>(QStringList ids)> permanentlyDelete;
        // Outside the Trash: a folder view asks how to remove, elsewhere the assets go to the Trash.
        std::function<QCoro::Task<void>(QStringList ids)> deleteAssetsWithContext;
        // The clipboard import; without it the grid does not answer paste.
        std::function<void()> pasteImport;
        std::function<void(const QString &message)> showToast;
    };

    explicit GridKeyActions(Dependencies dependencies, QObject *parent = nullptr);
    // Takes its actions off the item: a newer set replaces them.
    ~GridKeyActions() override;

    QCoro::Task<void> handleDelete();
    QCoro::Task<void> handleSelectAll();
    void handleOpenSelection();
    void handleDeselectAll();
    void handleGoBack();
    void handlePaste();

    // One action per intent on `item` (paste, delete, select all, open, deselect, back); the
    // arrow intents stay without action, so arrows move nothing in the grid.
    void installOn(QQuickItem *item);

private:
    Dependencies m_deps;
    QList<QPointer<QObject>> m_installed;
};
