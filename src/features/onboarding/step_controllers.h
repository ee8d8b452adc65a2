// What the create, open and migrate screens do, apart from how they look. Each screen makes its
// own controller, so a step starts fresh on every visit and its work stops mattering once the
// screen is gone.
#pragma once

#include <QCoroQmlTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "core/utils/property_notifier.h"
#include "onboarding_coordinator.h"

class AppLocalizations;
class DialogHost;

class OnboardingStepController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(OnboardingCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    using QObject::QObject;
    OnboardingCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(OnboardingCoordinator *coordinator);
    const QString &errorText() const { return m_error; }

signals:
    void coordinatorChanged();
    void errorTextChanged();

protected:
    // Tells QML the properties of the step (its own and this base's) whose values changed
    // since it was last told.
    void publish() { m_notifier.publish(*this); }
    void setError(const QString &text);
    // The window's language: the coordinator's.
    const AppLocalizations &texts() const;
    // The window's dialogs: the coordinator's; null without one.
    DialogHost *dialogs() const;
    // The window's folder chooser titled `title`; nothing when cancelled or without dialogs.
    QCoro::Task<std::optional<QString>> chooseFolder(QString title) const;

    QPointer<OnboardingCoordinator> m_coordinator;
    QString m_error;

private:
    PropertyNotifier m_notifier;
};

// The create step: the parent folder, then the engine makes the library with the chosen look.
class CreateLibraryController : public OnboardingStepController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString parentFolder READ parentFolder NOTIFY parentFolderChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    // What the user asked for last, so a form made anew after a failure keeps it.
    Q_PROPERTY(QString typedName READ typedName NOTIFY typedNameChanged)
    Q_PROPERTY(QString chosenThemeId READ chosenThemeId NOTIFY chosenThemeIdChanged)

signals:
    void parentFolderChanged();
    void creatingChanged();
    void typedNameChanged();
    void chosenThemeIdChanged();

public:
    using OnboardingStepController::OnboardingStepController;

    const QString &parentFolder() const { return m_parentFolder; }
    bool creating() const { return m_creating; }
    const QString &typedName() const { return m_typedName; }
    const QString &chosenThemeId() const { return m_chosenThemeId; }

    // The folder chooser; a chosen folder becomes the parent and clears the error.
    QCoro::Task<void> pickFolder();
    // Asks for a parent folder first when none was chosen; `name` is trimmed.
    QCoro::Task<void> create(QString name, QString themeId);
    Q_INVOKABLE QCoro::QmlTask choosePlace() { return pickFolder(); }
    Q_INVOKABLE QCoro::QmlTask createLibrary(const QString &name, const QString &themeId) { return create(name, themeId); }

private:
    QString m_parentFolder;
    QString m_typedName;
    QString m_chosenThemeId;
    bool m_creating = false;
};

// The open step: the folder chooser at once, then the engine opens the chosen library.
class OpenLibraryController : public OnboardingStepController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

signals:
    void loadingChanged();

public:
    using OnboardingStepController::OnboardingStepController;

    bool loading() const { return m_loading; }

    // Cancelled: back to the welcome screen. A folder not ending in ".quonta" shows the panel's
    // message; a library database file stands for its folder.
    QCoro::Task<void> pickFolder();
    QCoro::Task<void> loadLibrary(QString path);
    Q_INVOKABLE QCoro::QmlTask browse() { return pickFolder(); }

    // The folder a chosen path stands for.
    static QString libraryFolderFor(const QString &chosen);

private:
    bool m_loading = false;
};

namespace MigrateStepNs {
Q_NAMESPACE
enum class MigrateStep { selectApp, loading };
Q_ENUM_NS(MigrateStep)
} // namespace MigrateStepNs
using MigrateStepNs::MigrateStep;
QString toString(MigrateStep step); // "MigrateStep.selectApp", …

// The migrate step: a qimport manifest chosen, or one converted from an Eagle library, is left
// for import after onboarding together with a suggested library name.
class MigrateLibraryController : public OnboardingStepController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MigrateStepNs::MigrateStep step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

signals:
    void stepChanged();
    void loadingChanged();

public:
    using OnboardingStepController::OnboardingStepController;

    MigrateStep step() const { return m_step; }
    bool loading() const { return m_step == MigrateStep::loading; }

    QCoro::Task<void> importManifest();
    QCoro::Task<void> importEagleLibrary();
    Q_INVOKABLE QCoro::QmlTask chooseManifest() { return importManifest(); }
    Q_INVOKABLE QCoro::QmlTask chooseEagleLibrary() { return importEagleLibrary(); }

    // "Travel.library" suggests "Travel"; every ".library" goes.
    static QString suggestedNameForEagleFolder(const QString &folder);
    // "archive.qimport" suggests "archive".
    static QString suggestedNameForManifest(const QString &manifest);

signals:
    // A failure, already in the user's language, for the step's toast.
    void failed(const QString &message);

private:
    void setStep(MigrateStep step);
    void fail(const std::exception &error);

    MigrateStep m_step = MigrateStep::selectApp;
};
