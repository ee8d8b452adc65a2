/*
 * Keeps the list of boards and the currently open workspace for the create page. `load` fills
 * `m_all` from the repository, and `showRows` derives the visible rows from it by query and sort
 * order, so typing a query reads nothing anew. Opening a board replaces the workspace, and closing
 * it reloads the list. The loading and creating coroutines check after their await that the object
 * still exists and that the answer is still wanted, because a library switch can happen meanwhile.
 */
#include "ui/create_page_model.h"

#include "app/shell/shell.h"
#include "core/grid/grid_scope.h"
#include "core/grid/grid_state.h"
#include "core/providers/app_scope.h"
#include "localization/localization.h"
#include "logic/board_repository_provider.h"
#include "logic/create_landing.h"
#include "ui/board_workspace_factory.h"
#include "widgets/qml_dialog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCreatePage, "quonta.create")

RecentBoardRows::RecentBoardRows(QObject *parent)
    : ListModel<RecentBoardRow>({{"boardId", [](const RecentBoardRow &r) { return QVariant(r.boardId); }},
                                 {"title", [](const RecentBoardRow &r) { return QVariant(r.title); }},
                                 {"itemCount", [](const RecentBoardRow &r) { return QVariant(r.itemCount); }},
                                 {"date", [](const RecentBoardRow &r) { return QVariant(r.date); }},
                                 {"itemRects", [](const RecentBoardRow &r) { return QVariant::fromValue(r.itemRects); }}},
                                [](const RecentBoardRow &r) { return r.boardId; }, parent)
{
}

CreatePageModel::CreatePageModel(QObject *parent) : QObject(parent)
{
    // The `boards` property is constant: this one model stays for the page's life and just its
    // items are replaced.
    m_rows = new RecentBoardRows(this);
    m_notifier.prime(*this);
}

CreatePageModel::CreatePageModel(Dependencies dependencies, QObject *parent) : CreatePageModel(parent)
{
    m_deps = std::move(dependencies);
    start();
}

CreatePageModel::~CreatePageModel() = default;

// The QML route into `start`. A model built with dependencies has already started, and `m_bound`
// keeps this call from starting it twice. Without a shell there is no scope, hence no repository,
// and the first load ends as Failed.
void CreatePageModel::classBegin()
{
    if (m_bound)
        return;
    if (Shell *shell = Shell::of(this)) {
        m_deps.scope = shell->scope();
        m_deps.dialogs = shell->dialogs();
    }
    start();
}

// Fills just the dependencies that were left empty, so given ones win.
void CreatePageModel::start()
{
    m_bound = true;
    if (m_deps.untitled.isEmpty())
        m_deps.untitled = Localization::textsFor(this).boardUntitled();
    if (m_deps.scope) {
        // The default callbacks hold a guarded pointer: once the scope is gone they return null or
        // do nothing.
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
        connect(m_deps.scope, &AppScope::librarySwitched, this, &CreatePageModel::libraryChanged);
    }
    load();
}

// The repository is looked up once and kept until the library changes. A failed lookup is logged
// and leaves it null, so the next call tries again.
std::shared_ptr<BoardRepository> CreatePageModel::currentRepository()
{
    if (!m_repository && m_deps.repository) {
        try {
            m_repository = m_deps.repository();
        } catch (const std::exception &e) {
            qCWarning(lcCreatePage) << "No board repository:" << e.what();
        }
    }
    return m_repository;
}

void CreatePageModel::libraryChanged()
{
    // A new library: its own repository; the open board closes at once (saves already queued
    // still run) and the landing lists the new library's boards.
    m_repository.reset();
    closeBoard();
    refresh();
}

void CreatePageModel::refresh()
{
    load();
}

QCoro::Task<void> CreatePageModel::load()
{
    QPointer<CreatePageModel> self(this);
    // Numbers the loads so that the latest wins. If load 1 answers after load 2 has begun, 1
    // differs from the current 2 and its result is dropped, whether it succeeded or failed.
    const quint64 generation = ++m_loadGeneration;
    m_status = Status::Loading;
    m_notifier.publish(*this);
    auto repository = currentRepository();
    try {
        // Thrown inside the try so that a missing repository ends as Failed, just like a listing
        // that fails.
        if (!repository)
            throw std::runtime_error("Boards unavailable");
        auto listing = repository->recentBoards();
        QList<Board> boards = co_await listing;
        if (!self || generation != self->m_loadGeneration)
            co_return;
        self->m_all = std::move(boards);
        self->m_status = Status::Ready;
    } catch (const std::exception &e) {
        if (!self || generation != self->m_loadGeneration)
            co_return;
        // Drops the earlier boards, so a failed load after a library switch does not leave the old
        // library's list on show.
        self->m_all.clear();
        self->m_status = Status::Failed;
    }
    // The rows are replaced before the status is published, so whoever reacts to Ready finds them
    // in place.
    self->showRows();
    self->m_notifier.publish(*self);
}

void CreatePageModel::showRows()
{
    QList<RecentBoardRow> rows;
    for (const auto &b : create_landing::matchingBoards(m_all, m_query, m_sortByName))
        rows.append({b.id(), b.title(), int(b.items().size()), create_landing::localDate(b.updatedAt()), create_landing::itemRects(b)});
    m_rows->setItems(std::move(rows));
}

void CreatePageModel::setQuery(const QString &query)
{
    m_query = query;
    showRows();
    m_notifier.publish(*this);
}

void CreatePageModel::setSortByName(bool byName)
{
    m_sortByName = byName;
    showRows();
    m_notifier.publish(*this);
}

void CreatePageModel::setListView(bool list)
{
    m_listView = list;
    // The rows are the same in both layouts, so they are not rebuilt.
    m_notifier.publish(*this);
}

QString CreatePageModel::openTitle() const
{
    return m_workspace ? m_workspace->title() : QString();
}

void CreatePageModel::newBoard()
{
    // A second request is ignored while the first still waits for its reply.
    if (m_creating)
        return;
    create();
}

QCoro::Task<void> CreatePageModel::create()
{
    QPointer<CreatePageModel> self(this);
    m_creating = true;
    m_notifier.publish(*this);
    // This copy keeps the repository alive during the await, even if a library switch resets the
    // member, and serves below to tell whether the page still shows the same library.
    auto repository = currentRepository();
    try {
        if (!repository)
            throw std::runtime_error("no board repository");
        auto creating = repository->createBoard(m_deps.untitled);
        const Board board = co_await creating;
        if (!self)
            co_return;
        // A reply for a library the page no longer shows is dropped.
        if (self->m_repository == repository) {
            if (self->m_deps.refreshGrid)
                self->m_deps.refreshGrid();
            self->open(board);
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // A failure for a library that has been left is not reported. With no repository at all
        // both sides are null, so the failure is reported.
        if (self->m_repository == repository) {
            qCWarning(lcCreatePage).noquote() << "Failed to create Board:" << e.what();
            emit self->creationFailed();
        }
    }
    // Also reached when the reply was dropped; otherwise `newBoard` would stay blocked.
    self->m_creating = false;
    self->m_notifier.publish(*self);
}

void CreatePageModel::openBoard(const QString &boardId)
{
    // Searches all loaded boards, not just those matching the query; an unknown id does nothing.
    for (const auto &b : m_all)
        if (b.id() == boardId) {
            open(b);
            return;
        }
}

void CreatePageModel::open(const Board &board)
{
    // At most one workspace is open, so the previous one goes first.
    closeBoard();
    auto *workspace = makeBoardWorkspace(m_deps.scope, m_deps.dialogs, m_repository, board, this);
    m_workspace = workspace;
    connect(workspace, &BoardWorkspaceModel::titleChanged, this, [this] { m_notifier.publish(*this); });
    connect(workspace, &BoardWorkspaceModel::closed, this, [this] {
        if (m_deps.refreshGrid)
            m_deps.refreshGrid();
        closeBoard();
        // The landing starts afresh and shows the board's new title, items and date.
        m_query.clear();
        m_sortByName = false;
        m_listView = false;
        refresh();
    });
    m_notifier.publish(*this);
}

void CreatePageModel::closeBoard()
{
    if (!m_workspace)
        return;
    // This also runs from the workspace's own `closed` signal, so deletion has to wait until
    // control is back in the event loop.
    m_workspace->deleteLater();
    m_workspace = nullptr;
    m_notifier.publish(*this);
}

int CreatePageModel::columnsFor(double width)
{
    return create_landing::columnsFor(width);
}

double CreatePageModel::cardWidthFor(double width)
{
    // Uses the same column count as `columnsFor`, so the cards fill the row that the view lays
    // out.
    return create_landing::cardWidth(width, create_landing::columnsFor(width));
}
