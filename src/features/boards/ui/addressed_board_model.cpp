/*
 * Loads the board named by the id and opens it in a workspace, reporting progress through the
 * status. In QML, classBegin takes the scope and dialogs from the shell and componentComplete
 * starts the model; the constructor that takes dependencies starts it directly. Starting fills in
 * empty dependencies, watches for library switches and runs the first load. Every load drops the
 * current workspace first and takes a new generation number, so a slower, older load cannot
 * replace a newer one.
 */
#include "ui/addressed_board_model.h"

#include "app/shell/shell.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "logic/board_repository_provider.h"
#include "ui/board_workspace_factory.h"
#include "widgets/qml_dialog.h"

AddressedBoardModel::AddressedBoardModel(QObject *parent) : QObject(parent) {}

AddressedBoardModel::AddressedBoardModel(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    start();
}

AddressedBoardModel::~AddressedBoardModel() = default;

void AddressedBoardModel::classBegin()
{
    if (Shell *shell = Shell::of(this)) {
        m_deps.scope = shell->scope();
        m_deps.dialogs = shell->dialogs();
    }
}

void AddressedBoardModel::componentComplete()
{
    start();
}

void AddressedBoardModel::start()
{
    m_started = true;
    // The default calls capture this guarded pointer, so once the scope is destroyed they give no
    // repository and refresh nothing.
    QPointer<AppScope> scope = m_deps.scope;
    if (!m_deps.repository)
        m_deps.repository = [scope]() -> std::shared_ptr<BoardRepository> {
            return scope ? BoardRepositoryProvider::of(*scope).repository() : nullptr;
        };
    if (!m_deps.refreshGrid)
        m_deps.refreshGrid = [scope] {
            if (scope)
                GridScope::of(*scope).assetGridProvider()->refreshAssets();
        };
    // Another library: the board of that id from its repository.
    if (m_deps.scope)
        connect(m_deps.scope, &AppScope::librarySwitched, this, &AddressedBoardModel::retry);
    load();
}

void AddressedBoardModel::setBoardId(const QString &id)
{
    if (id == m_boardId)
        return;
    m_boardId = id;
    emit boardIdChanged();
    // Before the start only the id is kept, as the repository call may still be empty; start()
    // loads that id itself.
    if (m_started)
        load();
}

void AddressedBoardModel::retry()
{
    load();
}

void AddressedBoardModel::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void AddressedBoardModel::dropWorkspace()
{
    if (!m_workspace)
        return;
    // Deletion waits for the event loop, so a workspace with its own code still on the stack is
    // not destroyed under it.
    m_workspace->deleteLater();
    m_workspace = nullptr;
    emit workspaceChanged();
}

QCoro::Task<void> AddressedBoardModel::load()
{
    QPointer<AddressedBoardModel> self(this);
    const quint64 generation = ++m_generation;
    dropWorkspace();
    setStatus(Status::Loading);
    // The status stays Loading without an id, but the new generation already shuts out any load
    // still waiting.
    if (m_boardId.isEmpty())
        co_return;
    std::shared_ptr<BoardRepository> repository;
    std::optional<Board> board;
    try {
        repository = m_deps.repository();
        if (repository) {
            auto loading = repository->getBoard(m_boardId);
            board = co_await loading;
        }
    } catch (const std::exception &) {
        board.reset(); // a failed load looks like an unknown board
    }
    // The model may have been destroyed during the wait, so self is tested before any member is
    // read.
    if (!self || generation != self->m_generation)
        co_return;
    // A null repository ends here too, since the board was never set.
    if (!board) {
        self->setStatus(Status::Unavailable);
        co_return;
    }
    auto *workspace = makeBoardWorkspace(self->m_deps.scope, self->m_deps.dialogs, repository, *board, self);
    connect(workspace, &BoardWorkspaceModel::closed, self, [this] {
        if (m_deps.refreshGrid)
            m_deps.refreshGrid();
        emit closed();
    });
    self->m_workspace = workspace;
    emit self->workspaceChanged();
    self->setStatus(Status::Ready);
}
