/*
 * Runs the grid's key actions over a set of callbacks, so the handlers hold only decisions and the
 * effects belong to whoever filled the slots. A key press reaches an action on the item, which
 * calls the matching handler here, and the handler reads the selection and view state before it
 * acts. Delete and select all are coroutines: they copy the callbacks and keep a guarded pointer
 * to this object, because either can resume after it is destroyed. The permanent-delete question
 * stands apart as a free function that turns a dialog's answer into a plain bool.
 */
#include "grid_key_actions.h"

#include "core/shortcuts/actions.h"
#include "core/utils/app_exception.h"
#include "localization/app_localizations.h"
#include "widgets/qml_dialog.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcGridKeys, "quonta.grid.keys")

namespace {

// A key action that hands its intent to one handler of the grid.
class GridShortcutAction : public ShortcutAction {
public:
    GridShortcutAction(IntentType type, std::function<void()> run, QObject *parent)
        : ShortcutAction(parent), m_type(type), m_run(std::move(run))
    {
    }
    IntentType intentType() const override { return m_type; }
    void invoke(const Intent &) override { m_run(); }

private:
    IntentType m_type;
    std::function<void()> m_run;
};

} // namespace

QCoro::Task<bool> confirmBatchPermanentDelete(DialogHost *dialogs, const AppLocalizations &texts, int count)
{
    if (!dialogs)
        co_return false;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), texts.gridPermanentDeleteTitle());
    properties.insert(QStringLiteral("message"),
                      fillMessage(texts.gridPermanentDeleteMessage(), {{QStringLiteral("count"), QString::number(count)}}));
    properties.insert(QStringLiteral("confirmLabel"), texts.gridPermanentDeleteConfirm());
    properties.insert(QStringLiteral("cancelLabel"), texts.gridPermanentDeleteCancel());
    properties.insert(QStringLiteral("isDestructive"), true);
    properties.insert(QStringLiteral("preferredWidth"), 430);
    auto ask = dialogs->show(QStringLiteral("Quonta.Widgets"), QStringLiteral("GlassConfirmationDialog"), properties);
    const QVariant answer = co_await ask;
    // The type is checked first because QVariant converts other values too: a non-empty string
    // such as "yes" would read as true. Only a real bool true confirms, so an invalid answer
    // counts as a refusal.
    co_return answer.typeId() == QMetaType::Bool && answer.toBool();
}

GridKeyActions::GridKeyActions(Dependencies dependencies, QObject *parent) : QObject(parent), m_deps(std::move(dependencies)) {}

QCoro::Task<void> GridKeyActions::handleDelete()
{
    if (m_deps.isEditingText())
        co_return;
    // A selection of only a folder card is not empty and gets past this check with no ids. Outside
    // the Trash the delete call is then skipped, but the selection is still cleared below.
    const Selection selection = m_deps.selection();
    if (selection.isEmpty())
        co_return;
    // The ids and the kind of view are fixed before the first co_await. If the selection changes
    // while the question is open, the assets deleted are still the ones that were counted in it.
    const QStringList ids = selection.assetIds;
    const bool inTrash = m_deps.isTrashView();
    QPointer<GridKeyActions> self(this);
    const Dependencies deps = m_deps; // the handler may outlive the grid
    QString failure;
    try {
        if (inTrash) {
            if (!deps.confirmPermanentDelete)
                co_return;
            auto ask = deps.confirmPermanentDelete(int(ids.size()));
            if (!co_await ask)
                co_return;
            if (deps.permanentlyDelete) {
                auto remove = deps.permanentlyDelete(ids);
                co_await remove;
            }
        } else if (deps.deleteAssetsWithContext && !ids.isEmpty()) {
            auto remove = deps.deleteAssetsWithContext(ids);
            co_await remove;
        }
        // The members may be gone after a co_await, so the code from here on uses the copied
        // callbacks and touches the grid's selection only while the object lives.
        if (!self)
            co_return;
        deps.deselectAll();
        deps.clearSelectedAsset();
        co_return;
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // A failure leaves the selection as it was, since the deselect calls come after the awaited
    // delete. The same assets can be tried again.
    qCWarning(lcGridKeys).noquote() << "Delete failed:" << failure;
    if (self)
        deps.showToast(QString::fromLatin1(kGridDeleteFailedMessage));
}

QCoro::Task<void> GridKeyActions::handleSelectAll()
{
    QPointer<GridKeyActions> self(this);
    const Dependencies deps = m_deps;
    QStringList ids;
    try {
        auto fetch = deps.allAssetIdsForSelection();
        ids = co_await fetch;
    } catch (const std::exception &e) {
        qCWarning(lcGridKeys).noquote() << "Select all failed to fetch all asset ids:" << errorText(e);
        // A failed fetch is made to look like an empty one, so both continue into the fallback
        // below.
        ids.clear();
    }
    if (!self)
        co_return;
    // With no ids from the fetch, the assets already loaded are selected instead. Before the first
    // load there are none and the selection stays untouched.
    if (ids.isEmpty()) {
        const auto loaded = deps.loadedAssets();
        if (!loaded)
            co_return;
        for (const Asset &asset : *loaded)
            ids.append(asset.id);
    }
    deps.selectAll(ids);
}

void GridKeyActions::handleOpenSelection()
{
    if (m_deps.isEditingText())
        return;
    const Selection selection = m_deps.selection();
    const auto loaded = m_deps.loadedAssets();
    if (selection.isEmpty() || !loaded)
        return;
    // The anchor wins over selection order: with ids a, b, c and anchor c, c is opened. Without an
    // anchor it is a, and a selection of only folders without an anchor yields nothing.
    const std::optional<QString> target =
        selection.lastSelectedId ? selection.lastSelectedId
                                 : (selection.assetIds.isEmpty() ? std::nullopt : std::optional(selection.assetIds.first()));
    if (!target)
        return;
    // The panel needs the whole asset, not just its id, so a target outside the loaded assets
    // cannot be opened and the key does nothing.
    const auto found = std::find_if(loaded->cbegin(), loaded->cend(), [&](const Asset &a) { return a.id == *target; });
    if (found == loaded->cend())
        return;
    if (m_deps.selectedAssetId() != *target)
        m_deps.selectAsset(*found);
}

void GridKeyActions::handleDeselectAll()
{
    m_deps.deselectAll();
    m_deps.clearSelectedAsset();
}

void GridKeyActions::handleGoBack()
{
    // One press does one thing: with a selection it only clears it, and going back takes a press
    // made with nothing selected. At history index 0 there is no earlier entry, so nothing
    // happens.
    if (m_deps.selection().isEmpty()) {
        if (m_deps.historyIndex() > 0)
            m_deps.goBack();
        return;
    }
    handleDeselectAll();
}

void GridKeyActions::handlePaste()
{
    if (m_deps.pasteImport)
        m_deps.pasteImport();
}

GridKeyActions::~GridKeyActions()
{
    // The actions were created with the item as parent, so they may already have been destroyed
    // along with it. Their pointers then read null, and deleting null does nothing.
    for (const QPointer<QObject> &action : std::as_const(m_installed))
        delete action.data();
}

void GridKeyActions::installOn(QQuickItem *item)
{
    QPointer<GridKeyActions> self(this);
    // `run`: a plain handler, or a coroutine one whose task is left to finish on its own.
    const auto add = [&](IntentType type, auto run) {
        m_installed << new GridShortcutAction(type, [self, run] { if (self) (self.data()->*run)(); }, item);
    };
    // Without an import to start, Ctrl+V is left to whoever else takes it.
    if (m_deps.pasteImport)
        add(intentType<PasteTextIntent>(), &GridKeyActions::handlePaste);
    add(intentType<DeleteSelectionIntent>(), &GridKeyActions::handleDelete);
    add(intentType<SelectAllIntent>(), &GridKeyActions::handleSelectAll);
    add(intentType<OpenSelectionIntent>(), &GridKeyActions::handleOpenSelection);
    add(intentType<DeselectAllIntent>(), &GridKeyActions::handleDeselectAll);
    add(intentType<GoBackIntent>(), &GridKeyActions::handleGoBack);
}
