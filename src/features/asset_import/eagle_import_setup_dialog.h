// The first step of bringing in another application's library: the user picks that library
// and, when a new library is made for it, the new library's name and parent folder; on
// "Continue" the engine writes the library's manifest and the step answers its plan. The
// review and the import of that manifest are the next step's.
#pragma once

#include "core/utils/property_notifier.h"
#include "core/library/eagle_import_plan.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppLocalizations;
class DialogHost;

// The step's state, shown and driven by its QML view (EagleImportSetupDialog.qml).
class EagleImportSetup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by EagleImportSetupDialog::show")
    Q_PROPERTY(bool createNewLibrary READ createNewLibrary CONSTANT)
    Q_PROPERTY(QString sourcePath READ sourcePath NOTIFY sourcePathChanged)
    Q_PROPERTY(QString destinationParentPath READ destinationParentPath NOTIFY destinationParentPathChanged)
    Q_PROPERTY(QString libraryName READ libraryName WRITE setLibraryName NOTIFY libraryNameChanged)
    Q_PROPERTY(bool analyzing READ analyzing NOTIFY analyzingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    struct Dependencies {
        // The desktop folder chooser with a title; nothing when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QString title)> pickFolder;
        // Writes the manifest of the library at the first path to the second.
        std::function<QCoro::Task<void>(QString source, QString manifest)> convert;
        // A fresh path for a manifest no other account can read; throws when none can be made.
        std::function<QString()> newManifestPath;
        // The texts of the window's language.
        std::function<const AppLocalizations &()> texts;
    };

    EagleImportSetup(Dependencies dependencies, bool createNewLibrary, std::optional<EagleImportPlan> initialPlan,
                     QObject *parent = nullptr);

    bool createNewLibrary() const { return m_createNew; }
    QString sourcePath() const { return m_source; }
    QString destinationParentPath() const { return m_destination; }
    QString libraryName() const { return m_name; }
    void setLibraryName(const QString &name);
    bool analyzing() const { return m_analyzing; }
    QString errorText() const { return m_error; }
    // Set once the step succeeded.
    const std::optional<EagleImportPlan> &plan() const { return m_plan; }

    Q_INVOKABLE void selectSource();
    Q_INVOKABLE void selectDestination();
    Q_INVOKABLE void continueSetup();

    // The last component of `path` without one final ".library" (an empty text for none).
    static QString suggestedName(const QString &path);

    // Each step, awaitable (the invokables start them).
    QCoro::Task<void> chooseSource();
    QCoro::Task<void> chooseDestination();
    QCoro::Task<void> finishSetup();

signals:
    void sourcePathChanged();
    void destinationParentPathChanged();
    void libraryNameChanged();
    void analyzingChanged();
    void errorTextChanged();
    // The plan is ready: the view closes with it.
    void finished();

private:
    // The chosen folder; nothing when cancelled, while converting, or once the step is gone.
    QCoro::Task<std::optional<QString>> pickFolder(QString title);

    Dependencies m_deps;
    bool m_createNew;
    std::optional<EagleImportPlan> m_initial;
    QString m_source, m_destination, m_name, m_error;
    bool m_analyzing = false;
    std::optional<EagleImportPlan> m_plan;
    PropertyNotifier m_notifier;
};

namespace EagleImportSetupDialog {

// Shows the step in the window's dialogs and answers its plan; nothing when it was closed or
// cancelled. Empty `pickFolder`, `convert` and `texts` use the window's chooser, the engine and
// the window's language.
QCoro::Task<std::optional<EagleImportPlan>> show(DialogHost *dialogs, EagleImportSetup::Dependencies dependencies,
                                                 bool createNewLibrary, std::optional<EagleImportPlan> initialPlan);

} // namespace EagleImportSetupDialog
