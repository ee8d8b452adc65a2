// Which protected folders this process has unlocked, and the exchange that unlocks or locks one.
#pragma once

#include "core/services/library_scoped_request.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QProperty>

class AppScope;

class FolderUnlockState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the application scope")
    Q_PROPERTY(QStringList unlockedFolderIds READ unlockedFolderIds NOTIFY stateChanged)
    Q_PROPERTY(int folderUnlockGeneration READ folderUnlockGeneration NOTIFY folderUnlockGenerationChanged BINDABLE bindableFolderUnlockGeneration)

public:
    explicit FolderUnlockState(AppScope &scope, QObject *parent = nullptr);

    Q_INVOKABLE bool isUnlocked(const QString &folderId) const { return m_passwords.contains(folderId); }
    QStringList unlockedFolderIds() const { return m_passwords.keys(); }
    // The password a folder was unlocked with, for engine calls into that folder. Never logged.
    std::optional<QString> passwordFor(const QString &folderId) const;

    // Raised after every successful unlock and lock; never goes down while the library is open
    // (the next library gets an unlock state of its own).
    int folderUnlockGeneration() const { return m_generation.value(); }
    QBindable<int> bindableFolderUnlockGeneration() { return &m_generation; }

    QCoro::Task<void> unlock(QString folderId, QString password);
    QCoro::Task<void> lock(QString folderId);

    // Forgets every password without raising the generation (the library switch).
    void forgetAll();

    // Where the library headers come from; the default asks the engine for the session.
    void setLibraryHeadersSource(LibraryHeadersSource source) { m_headers = std::move(source); }

signals:
    void stateChanged();
    void folderUnlockGenerationChanged();

private:
    QCoro::Task<void> securityExchange(QString action, QString folderId, std::optional<QString> password);

    AppScope &m_scope;
    QHash<QString, QString> m_passwords;
    LibraryHeadersSource m_headers = desktopLibraryHeaders;
    Q_OBJECT_BINDABLE_PROPERTY(FolderUnlockState, int, m_generation, &FolderUnlockState::folderUnlockGenerationChanged)
};
