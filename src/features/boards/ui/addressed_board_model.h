// A board shown in the detail view: the library item of the board type whose id is the board's.
// It loads the board from the open library's repository (again after a library switch or a
// retry) and opens it in a workspace; leaving the board refreshes the grid and says `closed`.
#pragma once

#include "ui/board_workspace_model.h"

#include <QQmlParserStatus>

class DialogHost;

class AddressedBoardModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString boardId READ boardId WRITE setBoardId NOTIFY boardIdChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(BoardWorkspaceModel *workspace READ workspace NOTIFY workspaceChanged)

public:
    enum class Status { Loading, Unavailable, Ready };
    Q_ENUM(Status)

    struct Dependencies {
        AppScope *scope = nullptr;
        QPointer<DialogHost> dialogs;
        // Empty: BoardRepositoryProvider's and the grid's refresh.
        std::function<std::shared_ptr<BoardRepository>()> repository;
        std::function<void()> refreshGrid;
    };

    explicit AddressedBoardModel(QObject *parent = nullptr);
    AddressedBoardModel(Dependencies dependencies, QObject *parent = nullptr);
    ~AddressedBoardModel() override;

    void classBegin() override;
    void componentComplete() override;

    QString boardId() const { return m_boardId; }
    void setBoardId(const QString &id);
    Status status() const { return m_status; }
    BoardWorkspaceModel *workspace() const { return m_workspace; }

    // Loads the board again from the open library's repository.
    Q_INVOKABLE void retry();

signals:
    void boardIdChanged();
    void statusChanged();
    void workspaceChanged();
    // The user left the board after every save succeeded; the grid was refreshed.
    void closed();

private:
    void start();
    QCoro::Task<void> load();
    void setStatus(Status status);
    void dropWorkspace();

    Dependencies m_deps;
    bool m_started = false;
    QString m_boardId;
    Status m_status = Status::Loading;
    quint64 m_generation = 0;
    QPointer<BoardWorkspaceModel> m_workspace;
};
