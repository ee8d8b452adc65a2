// The one way to open or switch this window's library: loads run one after another and every
// one is followed by the reset of the library's state and the reloads.
#pragma once

#include "core/providers/provider.h"

#include <QObject>
#include <QPointer>
#include <QCoroTask>
#include <functional>
#include <optional>

class AppScope;
class WindowService;

class LibraryController : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(QString pendingSwitchPath READ pendingSwitchPath NOTIFY pendingSwitchPathChanged)

public:
    enum class Status { Idle, Loading, Error };
    Q_ENUM(Status)

    struct Dependencies {
        // Opens the library in the engine; the engine's ownership checks run there.
        std::function<QCoro::Task<void>(QString)> load;
        // The id of the library the engine has open.
        std::function<QString()> currentLibraryId;
        // The window roles of this process; empty or nothing: no window (tests).
        std::function<WindowService *()> windowService;
        // Started in the background after a switch; failures are only logged.
        std::function<QCoro::Task<void>()> rebuildSearchIndex;
        int searchIndexDelayMs = 2000;
    };

    // Empty dependencies take the engine's and the process's own.
    explicit LibraryController(AppScope &scope, QObject *parent = nullptr);
    LibraryController(AppScope &scope, Dependencies dependencies, QObject *parent = nullptr);

    Status status() const { return m_status; }
    QString errorMessage() const { return m_error; }
    QString pendingSwitchPath() const { return m_pendingPath.value_or(QString()); }
    bool hasPendingSwitch() const { return m_pendingPath.has_value(); }

    // The library the engine reports as open in this window; a switch re-reads it.
    AsyncProvider<QString> *currentLibraryProvider() const { return m_currentLibrary; }

    // Switches run one after another in the order they were asked for, so two quick requests
    // never interleave their loads and resets. Fails with the engine's error.
    QCoro::Task<void> switchLibrary(QString path);
    QCoro::Task<void> removeLibrary(QString path);
    QCoro::Task<void> refreshLibraryState();

signals:
    void stateChanged();
    void pendingSwitchPathChanged();
    void switchFinished();

private:
    void setStatus(Status status, const QString &error = {});
    void setPending(std::optional<QString> path);
    void performFullInvalidation(bool timed);
    void startSearchIndexRebuild();

    AppScope &m_scope;
    Dependencies m_deps;
    Status m_status = Status::Idle;
    QString m_error;
    std::optional<QString> m_pendingPath;
    AsyncProvider<QString> *m_currentLibrary = nullptr;
    bool m_switching = false;
};
