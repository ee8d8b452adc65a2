/*
 * Carries out what grid cells ask for by passing it to the notifiers of the current scope, which
 * hold the selection, the details asset and the sub-folder switch. Changes come back through two
 * connections made in setScope(), and publish() then raises the property signals. For a click,
 * click() updates the selection first and followClick() later brings the details panel along.
 * Without a scope the queries return false or empty and the actions do nothing.
 */
#include "grid_cell_actions.h"

#include "asset_hover_provider.h"
#include "card_reaction_picker.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"
#include "features/asset_grid/rules/grid_shared.h"
#include "widgets/qml_dialog.h"
#include "widgets/unlock_folder_dialog.h"
#include "core/providers/app_scope.h"


GridCellActions::GridCellActions(QObject *parent)
    : QObject(parent)
{
    m_notifier.prime(*this);
}

void GridCellActions::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    // The old scope's connections go first, or its notifiers would keep raising the revision and
    // publishing for a grid that now shows another scope.
    disconnect(m_selection);
    disconnect(m_subfolders);
    m_scope = scope;
    if (m_scope) {
        m_selection = connect(GridScope::of(*m_scope).gridSelectionProvider(), &GridSelectionNotifier::stateChanged, this, [this] {
            // isSelected() is a plain function with no change signal of its own. The counter has
            // to rise before publish(), which announces only values that differ from the last
            // ones.
            ++m_revision;
            publish();
        });
        m_subfolders = connect(GridSharedScope::of(*m_scope).includeSubfoldersProvider(), &IncludeSubfolders::stateChanged,
                               this, &GridCellActions::publish);
    }
    publish();
}

bool GridCellActions::isSelected(const QString &assetId) const
{
    if (!m_scope)
        return false;
    return GridScope::of(*m_scope).gridSelectionProvider()->isSelected(assetId);
}

bool GridCellActions::isRenaming(const QString &assetId) const
{
    // An empty id is ruled out first, so a cell without an asset does not match an empty rename
    // id.
    return m_scope && !assetId.isEmpty() && AssetHoverScope::of(*m_scope).assetRenameIdProvider()->assetId() == assetId;
}

bool GridCellActions::click(const CardAsset &asset, const QStringList &orderedIds, int modifiers)
{
    if (!m_scope || !asset.isValid())
        return false;
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // The selection's own mapping decides what a modifier does (toggle, range, add a range).
    GridScope::of(*m_scope).gridSelectionProvider()->click(asset.id(), orderedIds, mods);
    // Only Ctrl, Meta and Shift make a click special; one with Alt alone still returns true. False
    // also stands for a click that was ignored above.
    return !(mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier));
}

// Prefers the grid's loaded copy over the one the cell holds, and falls back to the cell's when
// the grid has none under that id. It dereferences the scope unchecked, so callers test m_scope
// first.
Asset GridCellActions::freshest(const Asset &asset) const
{
    if (auto loaded = GridScope::of(*m_scope).assetGridProvider()->loadedAsset(asset.id))
        return *loaded;
    return asset;
}

void GridCellActions::followClick(const CardAsset &asset)
{
    // The selection is read again because a Ctrl click may just have removed this asset from it;
    // the details panel then stays as it is.
    if (!m_scope || !asset.isValid() || !isSelected(asset.id()))
        return;
    SelectedAsset *details = SelectionScope::of(*m_scope).selectedAssetProvider();
    if (!details->isSelected(asset.id()))
        details->selectAsset(freshest(*asset.asset()));
}

void GridCellActions::open(const CardAsset &asset)
{
    if (!m_scope || !asset.isValid())
        return;
    const Asset shown = freshest(*asset.asset());
    // Selection and details are set before the signal, so a directly connected receiver already
    // finds both on this asset.
    GridScope::of(*m_scope).gridSelectionProvider()->select(shown.id, false);
    SelectedAsset *details = SelectionScope::of(*m_scope).selectedAssetProvider();
    if (!details->isSelected(shown.id))
        details->selectAsset(shown);
    emit openRequested(shown.id);
}

QString GridCellActions::selectedFolderId() const
{
    return m_scope ? GridScope::of(*m_scope).gridSelectionProvider()->state().selectedFolderId().value_or(QString()) : QString();
}

bool GridCellActions::includeSubfolders() const
{
    return m_scope && GridSharedScope::of(*m_scope).includeSubfoldersProvider()->state();
}

void GridCellActions::setIncludeSubfolders(bool on)
{
    // Nothing is published here: the notifier's stateChanged, connected in setScope(), does that,
    // so a change made elsewhere takes the same path.
    if (m_scope)
        GridSharedScope::of(*m_scope).includeSubfoldersProvider()->setState(on);
}

void GridCellActions::selectFolder(const QString &folderId)
{
    if (m_scope)
        GridScope::of(*m_scope).gridSelectionProvider()->selectFolder(folderId);
}

void GridCellActions::setDialogs(DialogHost *dialogs)
{
    if (dialogs == m_dialogs)
        return;
    m_dialogs = dialogs;
    publish();
}

void GridCellActions::openFolder(const QString &folderId, bool skipDialog)
{
    if (!m_scope)
        return;
    // The password is asked in the window's dialogs and checked by the engine while the dialog
    // stays open; the folder opens only once it is unlocked for the session.
    QPointer<AppScope> scope = m_scope;
    // Guarded pointers are captured by value because any of these objects may be destroyed before
    // the callback runs or while its dialog is open; they then read as null instead of dangling.
    QPointer<DialogHost> dialogs = m_dialogs;
    QPointer<QObject> view(this);
    auto unlock = [scope, dialogs, view](const FolderWithCount &folder) {
        return UnlockFolderDialog::askAndUnlock(dialogs.data(), scope, view, folder.id, folder.name,
                                                folder.securityLevel.value_or(QString()));
    };
    // The callback is handed over rather than called here, so the navigation helper decides
    // whether a password is needed.
    FolderNavigationHelper::navigateToFolder(*m_scope, folderId, skipDialog, unlock);
}

void GridCellActions::pickReaction(const QString &assetId)
{
    // All three are needed; without a dialog host there is nowhere to show the picker, and the
    // request is dropped.
    if (m_scope && m_dialogs && !assetId.isEmpty())
        pickCardReaction(*m_scope, *m_dialogs, assetId, this);
}

AppScope *GridCellActions::scope() const { return m_scope; }
