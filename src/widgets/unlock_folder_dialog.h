// The prompt for the library master password in front of a protected folder, and the step that
// unlocks the folder for this run with it.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
class DialogHost;

// What the dialog calls to check a typed password: the engine compares it with the library's
// master password. The dialog stays open while it runs and after a wrong answer.
class PasswordCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the unlock flow")
public:
    using Verify = std::function<QCoro::Task<bool>(QString password)>;
    explicit PasswordCheck(Verify verify, QObject *parent = nullptr);

    Q_INVOKABLE void verify(const QString &password);

signals:
    void verified(bool correct);
    // The check itself failed; `message` is the error's text.
    void failed(const QString &message);

private:
    QCoro::Task<void> run(QString password);
    Verify m_verify;
};

namespace UnlockFolderDialog {

// Shows the password dialog for `folderName` at its protection level and answers the password
// once the engine accepted it; nothing when it is dismissed or `view` went away meanwhile.
// `customTitle` and `customMessage`, when given, replace the default title and message.
QCoro::Task<std::optional<QString>> show(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view,
                                         QString folderName, QString securityLevel, QString customTitle = {},
                                         QString customMessage = {});

// Unlocks the folder for the rest of the run with `password`. True when it is unlocked and
// `view` is still there; on failure the user is told why (a toast) and the answer is false.
QCoro::Task<bool> unlockSession(QPointer<AppScope> scope, QPointer<QObject> view, QString folderId, QString password);

// Both steps for one folder: asks for its password, then unlocks it for the run. True when it
// is unlocked; false when the dialog was dismissed or the unlock failed (told by a toast).
QCoro::Task<bool> askAndUnlock(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view, QString folderId,
                               QString folderName, QString securityLevel);

} // namespace UnlockFolderDialog
