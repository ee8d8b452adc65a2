// First-launch onboarding: which of its five steps is shown, the moves between them, and what
// the steps hand on to each other and to the application root. The screens are QML; they call
// the moves below and read the step.
#pragma once

#include "core/utils/property_notifier.h"
#include "app/shell/app_initialization_controller.h"
#include "library_selection.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

namespace OnboardingStepNs {
Q_NAMESPACE
QML_NAMED_ELEMENT(OnboardingStep)
// QML names enumeration values only from a capital letter: the views compare the capitalised
// aliases, while the texts ("OnboardingStep.welcome", ...) keep the first, lower-case names.
enum class OnboardingStep {
    welcome, create, open, migrate, complete,
    Welcome = welcome, Create = create, Open = open, Migrate = migrate, Complete = complete
};
Q_ENUM_NS(OnboardingStep)
} // namespace OnboardingStepNs
using OnboardingStepNs::OnboardingStep;

// "OnboardingStep.welcome", …
QString toString(OnboardingStep step);

// What the screens report. The welcome screen's three buttons, a back action of any step, a
// library that was created or opened, and a manifest that the migrate step left for import.
enum class OnboardingEvent { createLibrary, openLibrary, migrate, back, libraryReady, manifestReady };

class DialogHost;
class LibraryController;
class Localization;
class MigrationManifests;

class OnboardingCoordinator : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(OnboardingStepNs::OnboardingStep step READ step NOTIFY stepChanged)
    // "OnboardingStep.welcome", …, for logs and tests; views compare `step` itself.
    Q_PROPERTY(QString stepName READ stepName NOTIFY stepNameChanged)
    // The root that keeps the migrate step's hand-over for the steps after it and for itself.
    Q_PROPERTY(AppInitializationController *handOver READ handOver WRITE setHandOver NOTIFY handOverChanged)
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QString suggestedLibraryName READ suggestedLibraryName NOTIFY suggestedLibraryNameChanged)

public:
    static constexpr int kCompletionDelayMs = 500;

    // What onboarding reaches of its window.
    struct Dependencies {
        AppScope *scope = nullptr;
        // The root that keeps the migrate step's hand-over.
        AppInitializationController *handOver = nullptr;
        // The window's library switch, the only way onboarding opens a library.
        LibraryController *libraries = nullptr;
        // The window's dialogs: the folder and file choosers of the steps.
        DialogHost *dialogs = nullptr;
        Localization *localization = nullptr;
    };

    // Made by QML: takes the window's scope, root, library switch and dialogs from the shell
    // handed to its QML engine when it is made.
    explicit OnboardingCoordinator(QObject *parent = nullptr);
    OnboardingCoordinator(Dependencies dependencies, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    // The step an event leads to from `from`; nothing when the event means nothing there.
    static std::optional<OnboardingStep> next(OnboardingStep from, OnboardingEvent event);

    OnboardingStep step() const { return m_step; }
    QString stepName() const { return toString(m_step); }

    // Applies the event; false when it changed nothing. Entering `complete` runs the
    // completion once, 500 ms later.
    bool send(OnboardingEvent event);
    Q_INVOKABLE void createLibrary() { send(OnboardingEvent::createLibrary); }
    Q_INVOKABLE void openLibrary() { send(OnboardingEvent::openLibrary); }
    Q_INVOKABLE void migrate() { send(OnboardingEvent::migrate); }
    Q_INVOKABLE void back() { send(OnboardingEvent::back); }
    Q_INVOKABLE void libraryReady() { send(OnboardingEvent::libraryReady); }
    Q_INVOKABLE void continueToCreate() { send(OnboardingEvent::manifestReady); }

    // Run once onboarding has finished, before finished() is emitted.
    void setOnComplete(std::function<void()> onComplete) { m_onComplete = std::move(onComplete); }

    AppInitializationController *handOver() const;
    void setHandOver(AppInitializationController *root);
    AppScope *scope() const;
    void setScope(AppScope *scope);
    LibrarySelection *librarySelection() const { return m_librarySelection; }
    // Where converted manifests wait: the scope's set, or this onboarding's own without a scope.
    MigrationManifests &manifests();
    // The window's language: the one set, else the one handed to this object's QML engine.
    Localization *localization() const;
    void setLocalization(Localization *localization);
    // The window's library switch and dialogs; null when it has none.
    LibraryController *libraries() const;
    DialogHost *dialogs() const;

    // The hand-over of the migrate step; kept by the root, or here when there is none.
    QString suggestedLibraryName() const;
    void setSuggestedLibraryName(const QString &name);
    QString pendingManifestPath() const;
    void setPendingManifestPath(const QString &path);

signals:
    void stepNameChanged();
    void suggestedLibraryNameChanged();
    void stepChanged();
    void handOverChanged();
    void scopeChanged();
    void finished();

private:
    void finish();

    OnboardingStep m_step = OnboardingStep::welcome;
    QPointer<AppInitializationController> m_handOver;
    QPointer<AppScope> m_scope;
    LibrarySelection *m_librarySelection;
    MigrationManifests *m_ownManifests = nullptr;
    QPointer<Localization> m_localization;
    QPointer<LibraryController> m_libraries;
    QPointer<DialogHost> m_dialogs;
    std::function<void()> m_onComplete;
    bool m_finishing = false;
    QString m_localSuggestedName;
    QString m_localManifestPath;
    PropertyNotifier m_notifier;
};
