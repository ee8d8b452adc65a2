#include "grid_cell_actions.h"

#include "asset_hover_provider.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_selection.h"
#include "core/grid/grid_state.h"
#include "core/selection/selection_providers.h"
#include "core/selection/selection_scope.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcGridCards)

GridCellActions::GridCellActions(QObject *parent)
    : QObject(parent)
{
}

void GridCellActions::setScope(AppScope *scope)
{
    if (scope == m_scope)
        return;
    disconnect(m_selection);
    m_scope = scope;
    if (m_scope)
        m_selection = connect(GridScope::of(*m_scope).gridSelectionProvider(), &GridSelectionNotifier::stateChanged, this, [this] {
            ++m_revision;
            emit selectionRevisionChanged();
        });
    emit scopeChanged();
}

bool GridCellActions::isSelected(const QString &assetId) const
{
    if (!m_scope)
        return false;
    bool selected = false;
    QMetaObject::invokeMethod(GridScope::of(*m_scope).gridSelectionProvider(), "isSelected",
                              Q_RETURN_ARG(bool, selected), Q_ARG(QString, assetId));
    return selected;
}

bool GridCellActions::isRenaming(const QString &assetId) const
{
    return m_scope && !assetId.isEmpty() && AssetHoverScope::of(*m_scope).assetRenameIdProvider()->assetId() == assetId;
}

bool GridCellActions::click(const CardAsset &asset, const QStringList &orderedIds, int modifiers)
{
    if (!m_scope || !asset.isValid())
        return false;
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // The selection's own mapping decides what a modifier does (toggle, range, add a range).
    if (!QMetaObject::invokeMethod(GridScope::of(*m_scope).gridSelectionProvider(), "click", Q_ARG(QString, asset.id()),
                                   Q_ARG(QStringList, orderedIds), Q_ARG(Qt::KeyboardModifiers, mods)))
        qCWarning(lcGridCards) << "The grid selection has no click mapping yet";
    return !(mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier));
}

Asset GridCellActions::freshest(const Asset &asset) const
{
    if (auto loaded = GridScope::of(*m_scope).assetGridProvider()->loadedAsset(asset.id))
        return *loaded;
    return asset;
}

void GridCellActions::followClick(const CardAsset &asset)
{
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
    QMetaObject::invokeMethod(GridScope::of(*m_scope).gridSelectionProvider(), "select", Q_ARG(QString, shown.id), Q_ARG(bool, false));
    SelectedAsset *details = SelectionScope::of(*m_scope).selectedAssetProvider();
    if (!details->isSelected(shown.id))
        details->selectAsset(shown);
    emit openRequested(shown.id);
}
