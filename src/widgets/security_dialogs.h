// The folder protection kit: the three levels as they are shown, the set-password dialog with
// its level chooser, and the question asked before encrypted items go to the Trash.
#pragma once

#include "core/services/asset_actions.h" // EncryptedTrashStrategy
#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppLocalizations;
class AppScope;
class DialogHost;

// How a protection level shows wherever a protected folder names it.
struct SecurityLevelInfo {
    QString icon; // a rounded Material icon
    QColor color;
    QString label;
    bool operator==(const SecurityLevelInfo &) const = default;

    // "fast_header" amber, "full_encryption" red accent, anything else (none, "ui_only")
    // `fallback` and "App Lock".
    static SecurityLevelInfo get(const QString &level, const QColor &fallback, const AppLocalizations &texts);
};

// The levels for QML: SecurityLevels.info(level, fallback) answers {icon, color, label}.
class SecurityLevels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap info(const QString &level, const QColor &fallback) const;
};

// The first failure of a new master password and its confirmation (lengths in UTF-16 units,
// the text taken as typed), or nothing when both may be used.
std::optional<QString> newMasterPasswordError(const QString &password, const QString &confirmation,
                                              const AppLocalizations &texts);
inline constexpr int kMinimumMasterPasswordLength = 8;

// The state behind SetPasswordDialog.qml.
class SetPasswordForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by SetPasswordDialog::show")
    Q_PROPERTY(bool hasMasterPassword READ hasMasterPassword NOTIFY changed)
    Q_PROPERTY(QString securityLevel READ securityLevel WRITE setSecurityLevel NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(int linkedFileCount READ linkedFileCount NOTIFY changed)
    Q_PROPERTY(bool countsLoading READ countsLoading NOTIFY changed)

public:
    struct Dependencies {
        // Whether the library has a master password; absent while it loads or when it failed.
        std::function<std::optional<bool>()> hasMasterPassword;
        // The same once a load that runs has settled, false when it failed: what Protect acts on.
        std::function<QCoro::Task<bool>()> settledMasterPassword;
        // Calls `changed` (while `context` lives) whenever that state changes.
        std::function<void(QObject *context, std::function<void()> changed)> watchMasterPassword;
        // The master password remembered for this run, and remembering one.
        std::function<std::optional<QString>()> sessionPassword;
        std::function<void(QString)> rememberPassword;
        // Sets the library's master password (the engine's text on failure).
        std::function<QCoro::Task<void>(QString)> setMasterPassword;
        // Asks for the master password to confirm encryption at the level given; nothing when
        // cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QString level)> confirmMasterPassword;
        // The folder's linked (referenced) files, its sub-folders included.
        std::function<QCoro::Task<qint64>()> linkedFileCount;
    };
    SetPasswordForm(Dependencies deps, const AppLocalizations &texts, QString initialLevel, QObject *parent = nullptr);

    bool hasMasterPassword() const;
    QString securityLevel() const { return m_level; }
    void setSecurityLevel(const QString &level);
    QString error() const { return m_error; }
    int linkedFileCount() const { return m_linked; }
    bool countsLoading() const { return m_countsLoading; }

    // Runs the dialog's Protect: validates, sets or confirms the master password, then answers
    // accepted(password, level). A failure is shown in `error`; a cancelled confirmation
    // changes nothing.
    Q_INVOKABLE void submit(const QString &password, const QString &confirmation);
    // The dialog went away: a submit still running answers nothing.
    Q_INVOKABLE void dismiss() { m_dismissed = true; }

    // The same as submit, awaitable (tests).
    QCoro::Task<void> run(QString password, QString confirmation);

signals:
    void changed();
    void accepted(const QString &password, const QString &securityLevel);

private:
    QCoro::Task<void> loadCounts();
    void fail(QString message);

    Dependencies m_deps;
    const AppLocalizations &m_texts;
    QString m_level;
    QString m_error;
    int m_linked = 0;
    bool m_countsLoading = true;
    bool m_dismissed = false;
};

struct SetPasswordResult {
    QString password;
    QString securityLevel;
};

namespace SetPasswordDialog {
// Protects `folderId` (or changes its protection when `isUpdate`): answers the password and
// the level chosen, or nothing when the dialog is closed.
QCoro::Task<std::optional<SetPasswordResult>> show(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view,
                                                   QString folderId, bool isUpdate, QString initialSecurityLevel = {});
// The form's engine side over the window's scope.
SetPasswordForm::Dependencies dependenciesFor(DialogHost *dialogs, QPointer<AppScope> scope, QPointer<QObject> view,
                                              QString folderId);
} // namespace SetPasswordDialog

QString toString(EncryptedTrashStrategy strategy); // "EncryptedTrashStrategy.decryptAndTrash"

namespace EncryptedTrashDialog {
// Asks what to do with `count` encrypted items about to go to the Trash; nothing when dismissed.
QCoro::Task<std::optional<EncryptedTrashStrategy>> show(DialogHost *dialogs, int count);
} // namespace EncryptedTrashDialog
