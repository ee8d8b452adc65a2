// The create page: the landing with the library's boards (searched, sorted, as a grid or a
// list) and, once the user creates or opens one, that board's workspace until it is closed.
// It follows the open library: a switch closes the board and lists the new library's boards.
#pragma once

#include "core/models/list_model.h"
#include "core/utils/property_notifier.h"
#include "data/board_repository.h"
#include "ui/board_workspace_model.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRectF>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppScope;
class DialogHost;
Q_MOC_INCLUDE("core/providers/app_scope.h")

struct RecentBoardRow {
    QString boardId;
    QString title;
    int itemCount = 0;
    QString date;
    QList<QRectF> itemRects;
    bool operator==(const RecentBoardRow &) const = default;
};

class RecentBoardRows : public ListModel<RecentBoardRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the create page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RecentBoardRows(QObject *parent);
};

class CreatePageModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasBoards READ hasBoards NOTIFY hasBoardsChanged)
    Q_PROPERTY(RecentBoardRows *boards READ boards CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool sortByName READ sortByName WRITE setSortByName NOTIFY sortByNameChanged)
    Q_PROPERTY(bool listView READ listView WRITE setListView NOTIFY listViewChanged)
    Q_PROPERTY(BoardWorkspaceModel *workspace READ workspace NOTIFY workspaceChanged)
    Q_PROPERTY(QString openTitle READ openTitle NOTIFY openTitleChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)

public:
    enum class Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    struct Dependencies {
        AppScope *scope = nullptr;
        QPointer<DialogHost> dialogs;
        // The open library's repository. Empty: BoardRepositoryProvider's.
        std::function<std::shared_ptr<BoardRepository>()> repository;
        // The main grid shows the new board. Empty: the grid's refresh.
        std::function<void()> refreshGrid;
        // The title of a new board. Empty: the window's "Untitled Board".
        QString untitled;
    };

    explicit CreatePageModel(QObject *parent = nullptr);
    CreatePageModel(Dependencies dependencies, QObject *parent = nullptr);
    ~CreatePageModel() override;

    void classBegin() override;
    void componentComplete() override {}

    Status status() const { return m_status; }
    bool hasBoards() const { return !m_all.isEmpty(); }
    RecentBoardRows *boards() const { return m_rows; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    bool sortByName() const { return m_sortByName; }
    void setSortByName(bool byName);
    bool listView() const { return m_listView; }
    void setListView(bool list);
    BoardWorkspaceModel *workspace() const { return m_workspace; }
    QString openTitle() const;
    bool creating() const { return m_creating; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void newBoard();
    Q_INVOKABLE void openBoard(const QString &boardId);
    Q_INVOKABLE static int columnsFor(double width);
    Q_INVOKABLE static double cardWidthFor(double width);

signals:
    void statusChanged();
    void hasBoardsChanged();
    void queryChanged();
    void sortByNameChanged();
    void listViewChanged();
    void workspaceChanged();
    void openTitleChanged();
    void creatingChanged();
    // A board could not be created (the page shows its toast).
    void creationFailed();

private:
    void start();
    void libraryChanged();
    QCoro::Task<void> load();
    QCoro::Task<void> create();
    void open(const Board &board);
    void closeBoard();
    void showRows();
    std::shared_ptr<BoardRepository> currentRepository();

    Dependencies m_deps;
    bool m_bound = false;
    std::shared_ptr<BoardRepository> m_repository;
    Status m_status = Status::Loading;
    QList<Board> m_all;
    quint64 m_loadGeneration = 0;
    RecentBoardRows *m_rows = nullptr;
    QString m_query;
    bool m_sortByName = false;
    bool m_listView = false;
    QPointer<BoardWorkspaceModel> m_workspace;
    bool m_creating = false;
    PropertyNotifier m_notifier;
};
