// The window's answerer of duplicate questions. While the working frame shows it, it takes each
// question the duplicate channel offers, gathers the assets involved, shows the duplicate dialog
// and completes the question with the user's answer, so that the import waiting on it goes on.
// Jobs running side by side can ask at once: their questions wait their turn, one dialog at a
// time, and each dialog's answer completes only its own question.
#pragma once

#include "duplicate_alert.h"
#include "duplicate_resolver.h"
#include "widgets/qml_dialog.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AppLocalizations;
class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

class DuplicateQuestionHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(DialogHost *dialogs READ dialogs WRITE setDialogs NOTIFY dialogsChanged)

public:
    struct Dependencies {
        DuplicateResolverNotifier *duplicates = nullptr;
        // The engine's getAssetById: nothing when the asset is gone; throws on failure.
        std::function<QCoro::Task<std::optional<Asset>>(QString assetId)> fetchAsset;
        // Shows the dialog for `state`; answers its map, or an invalid value when it was closed.
        std::function<QCoro::Task<QVariant>(DuplicateAlertState *state)> showDialog;
        // The library's folder tree, folder and loopback address, read when a question comes.
        std::function<void(DuplicateAlertState::Inputs &)> libraryContext;
        // The library's folder tree as it is now, read when the tree at hand does not name a
        // requested folder (a folder import has just made it); throws on failure.
        std::function<QCoro::Task<QList<Folder>>()> folderTree;
        std::function<const AppLocalizations &()> texts;
    };

    // In QML: the window's scope and dialogs are set as properties.
    explicit DuplicateQuestionHost(QObject *parent = nullptr);
    DuplicateQuestionHost(Dependencies dependencies, QObject *parent = nullptr);
    // A question taken but not yet shown is answered cancel: the frame that would ask is gone.
    ~DuplicateQuestionHost() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    DialogHost *dialogs() const { return m_dialogs; }
    void setDialogs(DialogHost *dialogs);

    // Steps before the dialog: the existing asset (a placeholder when it is gone) and each
    // candidate that still exists, the existing asset reused rather than fetched twice.
    static QCoro::Task<DuplicateAlertState::Inputs> gather(DuplicateResolver resolver,
                                                           std::function<QCoro::Task<std::optional<Asset>>(QString)> fetchAsset);

signals:
    void scopeChanged();
    void dialogsChanged();

private:
    void subscribe(DuplicateResolverNotifier *duplicates);
    void takeOffered();
    // Starts the oldest waiting question unless one is being asked.
    void askNext();
    static QCoro::Task<void> ask(QPointer<DuplicateQuestionHost> self, Dependencies deps, DuplicateResolver resolver);
    Dependencies effectiveDependencies();

    Dependencies m_deps;
    bool m_fromQml = false;
    QPointer<AppScope> m_scope;
    QPointer<DialogHost> m_dialogs;
    QPointer<DuplicateResolverNotifier> m_subscribed;
    QMetaObject::Connection m_connection;
    // Questions taken whose dialog is not open yet.
    QList<std::shared_ptr<DuplicateAnswer>> m_taken;
    // Taken questions waiting for the one being asked, oldest first.
    QList<DuplicateResolver> m_waiting;
    // The question being gathered or shown; none between questions.
    std::shared_ptr<DuplicateAnswer> m_asking;
};
