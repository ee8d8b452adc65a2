/*
 * Runs the work behind the create, open and migrate screens as coroutines that wait for dialogs
 * and the engine. The controllers share a base that reaches language and dialogs through the
 * coordinator and publishes changed properties to QML. A screen can vanish during any wait, so
 * each coroutine holds a QPointer to its controller and checks it before touching members again.
 * On success the results are stored in the coordinator first, and only then is it told to move on.
 * On failure the step returns to a state where the user can try again.
 */
#include "step_controllers.h"

#include "api/eagle.h"
#include "widgets/library_picker_service.h"
#include "core/utils/user_errors.h"
#include "core/library/library_controller.h"
#include "core/utils/app_exception.h"
#include "localization/localization.h"
#include "library_operations.h"
#include "migration_manifests.h"
#include "widgets/qml_dialog.h"
#include "core/app_settings/app_settings_scope.h"
#include "core/runtime/runtime_scope.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaEnum>

Q_LOGGING_CATEGORY(lcOnboarding, "quonta.onboarding")

// ---- shared

void OnboardingStepController::setCoordinator(OnboardingCoordinator *coordinator)
{
    if (m_coordinator == coordinator)
        return;
    m_coordinator = coordinator;
    publish();
}

const AppLocalizations &OnboardingStepController::texts() const
{
    // Works without a coordinator too: the text then comes from the lookup made for this object.
    const Localization *localization = m_coordinator ? m_coordinator->localization() : nullptr;
    return localization ? localization->current() : Localization::textsFor(this);
}

DialogHost *OnboardingStepController::dialogs() const
{
    return m_coordinator ? m_coordinator->dialogs() : nullptr;
}

// The title is taken by value because the coroutine may still need it after the caller's string is
// gone.
QCoro::Task<std::optional<QString>> OnboardingStepController::chooseFolder(QString title) const
{
    const QPointer<DialogHost> host = dialogs();
    if (!host)
        co_return std::nullopt;
    co_return co_await host->pickFolder(title);
}

// Publishes as well, so callers reset their busy flag first and both changes reach QML together.
void OnboardingStepController::setError(const QString &text)
{
    m_error = text;
    publish();
}

// ---- create

QCoro::Task<void> CreateLibraryController::pickFolder()
{
    QPointer<CreateLibraryController> self(this);
    const std::optional<QString> folder = co_await chooseFolder(texts().onboardingSelectParentFolder());
    // Cancelling keeps the folder chosen earlier and any error on show.
    if (!self || !folder)
        co_return;
    m_parentFolder = *folder;
    m_error.clear();
    publish();
}

QCoro::Task<void> CreateLibraryController::create(QString name, QString themeId)
{
    QPointer<CreateLibraryController> self(this);
    // Cancelling this first chooser ends the call before the name and theme are remembered.
    if (m_parentFolder.isEmpty()) {
        co_await pickFolder();
        if (!self || m_parentFolder.isEmpty())
            co_return;
    }
    // Checked after the wait above, so of two calls that both sat in the chooser only the first
    // goes on.
    if (m_creating)
        co_return;
    m_typedName = name;
    m_chosenThemeId = themeId;
    m_creating = true;
    m_error.clear();
    publish();
    try {
        // Only the engine gets the trimmed name; m_typedName keeps what was typed for the form.
        const QString path = co_await LibraryOperations::createNewLibrary(themeId, name.trimmed(), m_parentFolder);
        if (!self)
            co_return;
        OnboardingCoordinator *coordinator = m_coordinator;
        if (!coordinator)
            co_return;
        // The path is set and the providers are invalidated before libraryReady, so whatever
        // reacts to that call finds the new library selected.
        coordinator->librarySelection()->setPath(path);
        if (AppScope *scope = coordinator->scope()) {
            AppSettingsScope::of(*scope).knownLibrariesProvider()->invalidate();
            RuntimeScope::of(*scope).libraryPathProvider()->invalidate();
        }
        // The spinner stays until the coordinator shows its completion card.
        coordinator->libraryReady();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // Ends the busy state so create can run again; the folder, name and theme stay for the
        // next attempt.
        m_creating = false;
        setError(userErrorMessage(texts(), e, "Creating a library failed"));
    }
}

// ---- open

QString OpenLibraryController::libraryFolderFor(const QString &chosen)
{
    return QuontaLibraryPickerService::libraryFolderOf(chosen);
}

QCoro::Task<void> OpenLibraryController::pickFolder()
{
    QPointer<OpenLibraryController> self(this);
    std::optional<QString> chosen;
    try {
        if (const QPointer<DialogHost> host = dialogs())
            chosen = co_await QuontaLibraryPickerService::pickExistingLibraryPath(*host, texts().libraryPickExistingTitle());
    } catch (const std::exception &e) {
        if (self)
            setError(userErrorMessage(texts(), e, "The folder chooser failed"));
        co_return;
    }
    if (!self)
        co_return;
    // Also reached without a dialog host, since chosen then stays empty.
    if (!chosen) {
        if (m_coordinator)
            m_coordinator->back();
        co_return;
    }
    // Resolved before the suffix test, so a database file inside a library is judged by its
    // folder. The test is case-sensitive: "Travel.quonta" passes, "Travel" does not.
    const QString path = libraryFolderFor(*chosen);
    if (!path.endsWith(QLatin1String(".quonta"))) {
        setError(texts().onboardingNotALibraryFolder());
        co_return;
    }
    // Started but not awaited: the browse task can finish while the library is still loading.
    // loadLibrary handles its own exceptions, and its path is a copy.
    loadLibrary(path);
}

QCoro::Task<void> OpenLibraryController::loadLibrary(QString path)
{
    QPointer<OpenLibraryController> self(this);
    m_loading = true;
    m_error.clear();
    publish();
    try {
        co_await LibraryOperations::loadExistingLibrary(m_coordinator ? m_coordinator->libraries() : nullptr, path);
        if (!self || !m_coordinator)
            co_return;
        m_coordinator->librarySelection()->setPath(path);
        // Same order as in create: selection, then providers, then libraryReady.
        if (AppScope *scope = m_coordinator->scope()) {
            AppSettingsScope::of(*scope).knownLibrariesProvider()->invalidate();
            RuntimeScope::of(*scope).libraryPathProvider()->invalidate();
        }
        m_coordinator->libraryReady();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        m_loading = false;
        setError(userErrorMessage(texts(), e, "Opening a library failed"));
    }
}

// ---- migrate

QString toString(MigrateStep step)
{
    // valueToKey gives the bare name, so "MigrateStep." is put in front.
    return QStringLiteral("MigrateStep.") + QString::fromLatin1(QMetaEnum::fromType<MigrateStep>().valueToKey(int(step)));
}

QString MigrateLibraryController::suggestedNameForEagleFolder(const QString &folder)
{
    // cleanPath drops a trailing slash; without that, "/pictures/Travel.library/" would have an
    // empty file name.
    return QFileInfo(QDir::cleanPath(folder)).fileName().remove(QStringLiteral(".library"));
}

QString MigrateLibraryController::suggestedNameForManifest(const QString &manifest)
{
    // Only the last suffix is cut: "trips.old.qimport" gives "trips.old".
    return QFileInfo(manifest).completeBaseName();
}

void MigrateLibraryController::setStep(MigrateStep step)
{
    if (m_step == step)
        return;
    m_step = step;
    // Covers loading as well, which is derived from m_step.
    publish();
}

void MigrateLibraryController::fail(const std::exception &error)
{
    // In the user's language; a folder the conversion cannot read as a library says so.
    const QString text = failureCode(error) == EngineErrorCode::notALibrary ? texts().eagleSetupNotALibrary()
                                                                            : userErrorMessage(texts(), error, "Migration failed");
    // The choice of apps is back before the message goes out, so the user can pick again while
    // reading it.
    setStep(MigrateStep::selectApp);
    emit failed(text);
}

QCoro::Task<void> MigrateLibraryController::importManifest()
{
    QPointer<MigrateLibraryController> self(this);
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), texts().onboardingSelectQimportFile());
    properties.insert(QStringLiteral("nameFilters"), QStringList{texts().fileFilterQimport()});
    const QPointer<DialogHost> host = dialogs();
    if (!host)
        co_return;
    const QString manifest =
        (co_await host->choosePath(QStringLiteral("Quonta.Onboarding"), QStringLiteral("QimportFileDialog"), properties, false)).value_or(QString());
    // A cancelled dialog arrives as an empty path and leaves the step unchanged.
    if (!self || manifest.isEmpty())
        co_return;
    setStep(MigrateStep::loading);
    if (!m_coordinator)
        co_return;
    // Neither read nor checked here: the review after onboarding does that.
    m_coordinator->manifests().release(m_coordinator->pendingManifestPath());
    // The name and manifest are handed over before continueToCreate, so the create step can find
    // both.
    m_coordinator->setSuggestedLibraryName(suggestedNameForManifest(manifest));
    m_coordinator->setPendingManifestPath(manifest);
    m_coordinator->continueToCreate();
}

QCoro::Task<void> MigrateLibraryController::importEagleLibrary()
{
    QPointer<MigrateLibraryController> self(this);
    const std::optional<QString> folder = co_await chooseFolder(texts().onboardingSelectEagleFolder());
    if (!self || !folder)
        co_return;
    setStep(MigrateStep::loading);
    if (!m_coordinator)
        co_return;
    // Held across the conversion: the set outlives this step when the coordinator goes.
    QPointer<MigrationManifests> manifests(&m_coordinator->manifests());
    // Declared outside the try so that the catch can release it.
    QString manifest;
    try {
        manifest = manifests->create();
        auto convert = api::generateEagleQimport({.eagleLibraryPath = *folder, .outputManifestPath = manifest});
        co_await convert;
    } catch (const std::exception &e) {
        // Released before looking at self, because the manifest has to go even when the screen has
        // gone.
        if (manifests)
            manifests->release(manifest);
        if (self)
            fail(e);
        co_return;
    }
    // The conversion worked, but nobody is left to take the manifest, so it is released.
    if (!self || !m_coordinator || !manifests) {
        if (manifests)
            manifests->release(manifest);
        co_return;
    }
    // A manifest converted earlier in this onboarding is replaced by this one.
    const QString previous = m_coordinator->pendingManifestPath();
    // Skipped when both paths are equal, as that would release the manifest just converted.
    if (previous != manifest)
        manifests->release(previous);
    m_coordinator->setSuggestedLibraryName(suggestedNameForEagleFolder(*folder));
    m_coordinator->setPendingManifestPath(manifest);
    m_coordinator->continueToCreate();
}
