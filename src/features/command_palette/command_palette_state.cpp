/*
 * Serves the palette's rows as a Qt list model: commands come from a registry or from a supplied
 * function, pass through searchQuontaCommands with the typed query, and one row of the outcome is
 * selected. QML sets scope, router and window through the setters, and makeRegistry() builds the
 * registry from them once the component is complete. A registry change, a new query and reset()
 * lead to refresh(), which swaps the results inside a model reset. Running a row starts a
 * coroutine that asks for the palette to close when the command succeeds.
 */
#include "command_palette_state.h"

#include "core/navigation/navigation_scope.h"
#include "core/navigation/search_focus_node.h"
#include "features/command_palette/registry/command_search.h"
#include "features/settings/ui/settings_window.h"
#include "core/providers/app_scope.h"

CommandPaletteState::CommandPaletteState(QObject *parent) : QAbstractListModel(parent) {}

// A supplied function makes makeRegistry() return early, so a later scope, router or window leaves
// this list alone. The rows are filled here, without waiting for componentComplete().
CommandPaletteState::CommandPaletteState(std::function<QList<QuontaCommandDescriptor>()> commands, QObject *parent)
    : QAbstractListModel(parent), m_complete(true), m_commands(std::move(commands))
{
    refresh();
}

int CommandPaletteState::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant CommandPaletteState::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const QuontaCommandDescriptor &c = m_results.at(index.row());
    switch (role) {
    case TitleRole:
        return c.title;
    case CategoryRole:
        return c.category;
    case IconRole:
        return c.icon.value_or(QString());
    case ShortcutRole:
        return c.shortcut.value_or(QString());
    case CanRunRole:
        // Asked of the command on each read, so the row reflects its state at that moment and not
        // at the last refresh.
        return c.canExecute();
    case DisabledReasonRole:
        return c.canExecute() ? QString() : c.disabledReason.value_or(QString());
    case SelectedRole:
        return index.row() == m_selected;
    }
    return {};
}

QHash<int, QByteArray> CommandPaletteState::roleNames() const
{
    return {{TitleRole, "title"},   {CategoryRole, "category"},           {IconRole, "icon"},
            {ShortcutRole, "shortcut"}, {CanRunRole, "canRun"}, {DisabledReasonRole, "disabledReason"},
            {SelectedRole, "selected"}};
}

void CommandPaletteState::componentComplete()
{
    // QML assigns scope, router and window in no promised order. The setters' makeRegistry() calls
    // do nothing until this flag is set, so the registry is first built here, with the initial
    // values in place.
    m_complete = true;
    makeRegistry();
}

void CommandPaletteState::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    makeRegistry();
    m_notifier.publish(*this);
}

void CommandPaletteState::setRouter(AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    makeRegistry();
    m_notifier.publish(*this);
}

void CommandPaletteState::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    m_window = window;
    makeRegistry();
    m_notifier.publish(*this);
}

void CommandPaletteState::setCommands(std::function<QList<QuontaCommandDescriptor>()> commands)
{
    // The registry goes first, so its changed signal can no longer refresh a list that now comes
    // from the function.
    m_registry.reset();
    m_commands = std::move(commands);
    refresh();
}

void CommandPaletteState::makeRegistry()
{
    if (!m_complete || m_commands)
        return;
    // Replaces the registry instead of updating it, since its dependencies are fixed at
    // construction. Without a scope or a router none is made, and the refresh below empties the
    // list.
    m_registry.reset();
    if (m_scope && m_router) {
        // "Search Library" focuses whatever search field holds the window's search focus target.
        QPointer<SearchFocusNode> node(NavigationScope::of(*m_scope).searchFocusNodeProvider());
        // The target is looked up at each call, so the command finds the field that holds it when
        // it runs. A vanished node, or a target that is not a QQuickItem, gives null.
        const auto searchField = [node]() -> QQuickItem * { return node ? qobject_cast<QQuickItem *>(node->target()) : nullptr; };
        // "Open Settings" opens the settings window of the palette's window.
        QPointer<QQuickWindow> window(m_window);
        const auto openSettings = [window](QString category) {
            SettingsWindow::openTo(SettingsWindow::contextOf(window.data()), std::move(category));
        };
        m_registry = std::make_unique<QuontaCommandRegistry>(
            QuontaCommandRegistry::Dependencies{m_scope, m_router, m_window, searchField, openSettings});
        connect(m_registry.get(), &QuontaCommandRegistry::changed, this, &CommandPaletteState::refresh);
    }
    refresh();
}

QString CommandPaletteState::emptyText() const
{
    const QString trimmed = m_query.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("No commands are available.");
    return QStringLiteral("No commands match \u201C%1\u201D.").arg(trimmed);
}

void CommandPaletteState::refresh()
{
    // The commands are gathered before the model reset begins, so a source that signals a change
    // while being read cannot start a second reset inside this one.
    QList<QuontaCommandDescriptor> commands;
    if (m_commands)
        commands = m_commands();
    else if (m_registry)
        commands = m_registry->build();
    beginResetModel();
    m_results = searchQuontaCommands(commands, m_query);
    // With row 5 selected and 3 results left, the selection becomes row 2, the last one.
    const int before = m_selected;
    // The list can change under the user (a selection or a release switch changed): the
    // selection stays within it.
    if (m_results.isEmpty())
        m_selected = 0;
    else if (m_selected >= m_results.size())
        m_selected = int(m_results.size()) - 1;
    endResetModel();
    m_notifier.publish(*this);
    if (before != m_selected)
        m_notifier.publish(*this);
}

void CommandPaletteState::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    // A new query starts at its best match, which the search puts in row 0.
    m_selected = 0;
    m_notifier.publish(*this);
    refresh();
}

void CommandPaletteState::reset()
{
    m_query.clear();
    m_selected = 0;
    m_notifier.publish(*this);
    refresh();
    emit scrollRequested(0);
}

void CommandPaletteState::setSelected(int index)
{
    // The index is not checked against the results here: moveSelection() and hover() pass only
    // rows that exist.
    if (index == m_selected)
        return;
    const int before = m_selected;
    m_selected = index;
    const QList<int> roles{SelectedRole};
    // m_selected has already changed, so views that read the two rows now get the old one
    // unselected and the new one selected. Naming the role spares them the other columns.
    emit dataChanged(this->index(before), this->index(before), roles);
    emit dataChanged(this->index(index), this->index(index), roles);
    m_notifier.publish(*this);
}

void CommandPaletteState::moveSelection(int delta)
{
    const int n = int(m_results.size());
    if (n == 0)
        return;
    // The second modulo is needed because C++ keeps the sign of a negative remainder. With 5 rows,
    // Up from row 0 gives -1 % 5 = -1, then +5 = 4, the last row; Down from row 4 gives 5 % 5 = 0.
    setSelected(((m_selected + delta) % n + n) % n);
    emit scrollRequested(m_selected);
}

void CommandPaletteState::hover(int index)
{
    if (index >= 0 && index < m_results.size())
        setSelected(index);
}

void CommandPaletteState::executeSelected()
{
    executeAt(m_selected);
}

void CommandPaletteState::executeAt(int index)
{
    // Checked again at the moment of running, as the command's state may differ from what the row
    // last showed.
    if (index < 0 || index >= m_results.size() || !m_results.at(index).canExecute())
        return;
    run(m_results.at(index));
}

// The command is taken by value, so the coroutine keeps its own copy while suspended; a refresh in
// the meantime may replace m_results.
QCoro::Task<void> CommandPaletteState::run(QuontaCommandDescriptor command)
{
    QPointer<CommandPaletteState> self(this);
    auto ran = command.execute(this);
    const bool succeeded = co_await ran;
    // The palette may have gone while the command ran; a failed command keeps it open.
    if (self && succeeded)
        emit self->closeRequested();
}

AppScope *CommandPaletteState::scope() const { return m_scope; }
