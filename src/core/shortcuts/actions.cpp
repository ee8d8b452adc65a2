#include "core/shortcuts/actions.h"

#include "api/folders.h"
#include "core/commands/quonta_command.h"
#include "core/folders/folder_with_count.h"
#include "core/folders/folders_scope.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/navigation/current_filter_notifier.h"
#include "core/navigation/navigation_scope.h"
#include "core/providers/app_scope.h"
#include "core/utils/app_exception.h"
#include "core/utils/asset_filter_ext.h"
#include "core/utils/qml_facade.h"
#include "core/utils/user_errors.h"
#include "core/utils/window_messages.h"
#include "localization/localization.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcShortcutActions, "quonta.shortcuts.actions")

void GoBackAction::invoke(const Intent &)
{
    // At the first entry nothing at all happens; the history's back handlers are not asked.
    if (!m_history || m_history->currentIndex() <= 0)
        return;
    qCDebug(lcShortcutActions) << "ACTION: GoBackAction - Navigating back";
    m_history->goBack();
}

void GoBackAction::setHistory(FilterHistory *history)
{
    if (m_history == history)
        return;
    m_history = history;
    emit historyChanged();
}

void OpenSettingsAction::invoke(const Intent &intent)
{
    const auto *open = std::get_if<OpenSettingsIntent>(&intent);
    if (open && open->target == OpenSettingsTarget::commandPalette) {
        qCInfo(lcShortcutActions) << "SHORTCUT: Command Palette Invoked";
        emit commandPaletteRequested();
        return;
    }
    qCInfo(lcShortcutActions) << "SHORTCUT: Open Settings Invoked";
    emit settingsRequested();
}

// ---- search, new folder

void GlobalSearchAction::invoke(const Intent &)
{
    qCInfo(lcShortcutActions) << "SHORTCUT: Global Search Invoked";
    if (m_target)
        m_target->forceActiveFocus(Qt::ShortcutFocusReason);
}

void GlobalSearchAction::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
}

namespace {

// Until the window shows the folder tree, a new folder would be made out of sight: the toast
// says what it is called and where it went.
void announceFolder(const QObject *action, const Folder &made, const QList<Folder> &tree)
{
    // The window's toast: through the action's QML context, or the item it was installed on.
    const QObject *context = action;
    while (context && !qmlEngine(context))
        context = context->parent();
    auto *messages = context ? quonta::providedToQml<WindowMessages>(qmlEngine(context)) : nullptr;
    if (!messages)
        return;
    const AppLocalizations &texts = Localization::textsFor(context);
    const Folder *parent = made.parentId && !made.parentId->isEmpty() ? findFolderInTree(tree, *made.parentId) : nullptr;
    const QString message = parent ? fillMessage(texts.newFolderCreatedInside(), {{QStringLiteral("name"), made.name},
                                                                                   {QStringLiteral("parent"), parent->name}})
                                   : fillMessage(texts.newFolderCreatedAtTop(), {{QStringLiteral("name"), made.name}});
    messages->showText(message);
}

// Makes "New Folder" under `parentId` (at the top without one) and refreshes the folder lists.
// The failure is reported where the key was pressed: the action's window.
QCoro::Task<void> createFolder(QPointer<NewItemAction> action, QPointer<AppScope> scope, std::optional<QString> parentId)
{
    const quint64 epoch = scope->libraryEpoch();
    QString failure;
    try {
        auto creating = api::createFolderWithTree(parentId);
        const std::pair<Folder, QList<Folder>> made = co_await creating;
        // The folders belong to the library that was open when the key was pressed.
        if (!scope || scope->libraryEpoch() != epoch)
            co_return;
        FoldersScope::of(*scope).foldersWithCountsProvider()->invalidate();
        FoldersScope::of(*scope).foldersProvider()->invalidate();
        if (action) {
            emit action->folderCreated(made.first.id);
            announceFolder(action, made.first, made.second);
        }
        co_return;
    } catch (const std::exception &e) {
        // The engine's refusal (a folder too deep) in the window's language; its words go to the log.
        failure = userErrorMessage(Localization::textsFor(action.data()), e, "A new folder failed");
    }
    QObject *context = action ? static_cast<QObject *>(action.data()) : nullptr;
    reportCommandFailure(context, QStringLiteral("NewItemIntent"), failure, Localization::textsFor(context).shortcutFailed());
}

} // namespace

void NewItemAction::invoke(const Intent &)
{
    qCInfo(lcShortcutActions) << "SHORTCUT: New Item Invoked";
    if (!m_scope)
        return;
    const std::optional<QString> parent = AssetFilterExt::folderId(NavigationScope::of(*m_scope).filterProvider()->state());
    // Not awaited: two quick presses make two folders.
    createFolder(this, m_scope, parent);
}

void NewItemAction::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

// ---- the detail view

void StepAssetAction::invoke(const Intent &)
{
    qCDebug(lcShortcutActions) << (m_step > 0 ? "ACTION: NextAssetAction" : "ACTION: PreviousAssetAction");
    if (!m_scope)
        return;
    const std::optional<QList<Asset>> &loaded = GridScope::of(*m_scope).assetGridProvider()->state().assets;
    if (!loaded)
        return;
    FilterHistory *history = NavigationScope::of(*m_scope).filterHistoryProvider();
    const NavigationState current = history->currentState();
    const auto *detail = std::get_if<DetailViewState>(&current);
    if (!detail)
        return;
    qsizetype position = -1;
    for (qsizetype i = 0; i < loaded->size(); ++i)
        if (loaded->at(i).id == detail->assetId) {
            position = i;
            break;
        }
    if (position < 0)
        return;
    const qsizetype target = position + m_step;
    if (target < 0 || target >= loaded->size())
        return;
    history->updateDetailViewAsset(loaded->at(target).id);
}

void StepAssetAction::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    emit scopeChanged();
}

void DetailPlayerAction::setPlayer(DetailPlayerControl *player)
{
    if (m_player == player)
        return;
    m_player = player;
    emit playerChanged();
}

void PlayPauseAction::invoke(const Intent &)
{
    if (DetailPlayerControl *p = player())
        p->isPlaying() ? p->pause() : p->play();
}

void SeekForwardAction::invoke(const Intent &)
{
    if (DetailPlayerControl *p = player())
        p->seekUs(p->positionUs() + kDetailSeekStepUs);
}

void SeekBackwardAction::invoke(const Intent &)
{
    if (DetailPlayerControl *p = player())
        p->seekUs(p->positionUs() - kDetailSeekStepUs);
}

AppScope *NewItemAction::scope() const { return m_scope; }
AppScope *StepAssetAction::scope() const { return m_scope; }
