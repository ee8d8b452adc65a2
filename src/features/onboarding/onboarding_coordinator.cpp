/*
 * Drives onboarding as a small state machine: next() holds the table of moves, and send() applies
 * one, publishes the change and, on reaching the last step, schedules finish(). The window's
 * objects come from the constructor's dependencies or, for an instance made by QML, from the shell
 * in classBegin(). The suggested name and the pending manifest path live in the root when there is
 * one and in local members otherwise, and the getters and setters choose between the two.
 */
#include "onboarding_coordinator.h"

#include "app/shell/app_initialization_controller.h"
#include "app/shell/shell.h"
#include "core/library/library_controller.h"
#include "localization/localization.h"
#include "widgets/qml_dialog.h"
#include "migration_manifests.h"
#include "core/providers/app_scope.h"

#include <QMetaEnum>
#include <QQmlEngine>
#include <QTimer>

QString toString(OnboardingStep step)
{
    return QStringLiteral("OnboardingStep.") + QString::fromLatin1(QMetaEnum::fromType<OnboardingStep>().valueToKey(int(step)));
}

OnboardingCoordinator::OnboardingCoordinator(QObject *parent) : OnboardingCoordinator(Dependencies{}, parent) {}

OnboardingCoordinator::OnboardingCoordinator(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_scope(dependencies.scope)
    , m_librarySelection(new LibrarySelection(this))
    , m_localization(dependencies.localization)
    , m_libraries(dependencies.libraries)
    , m_dialogs(dependencies.dialogs)
{
    // Goes through the setter so that the root's change signals get connected.
    setHandOver(dependencies.handOver);
    m_librarySelection->setObjectName(QString::fromLatin1(LibrarySelection::kProviderName));
    m_notifier.prime(*this);
}

// QML calls this before it assigns the object's properties, so a scope or handOver set in QML
// replaces the one from the shell.
void OnboardingCoordinator::classBegin()
{
    Shell *shell = Shell::of(this);
    if (!shell)
        return;
    setScope(shell->scope());
    setHandOver(shell->root());
    m_libraries = shell->libraryController();
    m_dialogs = shell->dialogs();
}

// A pure lookup that changes no state. A migration runs welcome, migrate, create, complete,
// because the manifest still needs a library to go into; back from create leads to welcome even
// then.
std::optional<OnboardingStep> OnboardingCoordinator::next(OnboardingStep from, OnboardingEvent event)
{
    using S = OnboardingStep;
    using E = OnboardingEvent;
    switch (from) {
    case S::welcome:
        if (event == E::createLibrary)
            return S::create;
        if (event == E::openLibrary)
            return S::open;
        if (event == E::migrate)
            return S::migrate;
        break;
    case S::create:
    case S::open:
        if (event == E::back)
            return S::welcome;
        if (event == E::libraryReady)
            return S::complete;
        break;
    case S::migrate:
        if (event == E::back)
            return S::welcome;
        if (event == E::manifestReady)
            return S::create;
        break;
    case S::complete:
        break;
    }
    return std::nullopt;
}

bool OnboardingCoordinator::send(OnboardingEvent event)
{
    const std::optional<OnboardingStep> to = next(m_step, event);
    if (!to)
        return false;
    m_step = *to;
    m_notifier.publish(*this);
    // The flag is never reset, so the completion is scheduled at most once. As `this` is the
    // timer's context object, destroying the coordinator during the delay cancels the call.
    if (m_step == OnboardingStep::complete && !m_finishing) {
        m_finishing = true;
        // The completion card stays up a moment even when the engine answered at once.
        QTimer::singleShot(kCompletionDelayMs, this, &OnboardingCoordinator::finish);
    }
    return true;
}

void OnboardingCoordinator::finish()
{
    // A converted manifest that is no longer pending has nothing left to be imported into.
    manifests().keepOnly(pendingManifestPath());
    if (m_onComplete)
        m_onComplete();
    emit finished();
}

MigrationManifests &OnboardingCoordinator::manifests()
{
    // Manifests in the scope's set can outlive this object, while those in its own set are deleted
    // with it as its child.
    if (m_scope)
        return MigrationManifests::of(*m_scope);
    if (!m_ownManifests)
        m_ownManifests = new MigrationManifests(this);
    return *m_ownManifests;
}

Localization *OnboardingCoordinator::localization() const
{
    return m_localization ? m_localization.data() : quonta::providedToQml<Localization>(qmlEngine(this));
}

void OnboardingCoordinator::setLocalization(Localization *localization)
{
    m_localization = localization;
}

LibraryController *OnboardingCoordinator::libraries() const
{
    return m_libraries;
}

DialogHost *OnboardingCoordinator::dialogs() const
{
    return m_dialogs;
}

AppInitializationController *OnboardingCoordinator::handOver() const
{
    return m_handOver;
}

void OnboardingCoordinator::setHandOver(AppInitializationController *root)
{
    if (m_handOver == root)
        return;
    // Without this the previous root would go on triggering publishes here.
    if (m_handOver)
        disconnect(m_handOver, nullptr, this, nullptr);
    m_handOver = root;
    if (root) {
        connect(root, &AppInitializationController::suggestedLibraryNameChanged, this, [this] { m_notifier.publish(*this); });
        connect(root, &AppInitializationController::pendingManifestPathChanged, this, [this] { m_notifier.publish(*this); });
    }
    m_notifier.publish(*this);
}

void OnboardingCoordinator::setScope(AppScope *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    m_notifier.publish(*this);
}

QString OnboardingCoordinator::suggestedLibraryName() const
{
    // m_handOver becomes null when the root is destroyed, and the local value is then used.
    return m_handOver ? m_handOver->suggestedLibraryName() : m_localSuggestedName;
}

void OnboardingCoordinator::setSuggestedLibraryName(const QString &name)
{
    // No publish is needed in this branch: the root's change signal, connected in setHandOver(),
    // triggers it. The local branch has no such signal and publishes itself, only on a real
    // change.
    if (m_handOver) {
        m_handOver->setSuggestedLibraryName(name);
    } else if (m_localSuggestedName != name) {
        m_localSuggestedName = name;
        m_notifier.publish(*this);
    }
}

QString OnboardingCoordinator::pendingManifestPath() const
{
    return m_handOver ? m_handOver->pendingManifestPath() : m_localManifestPath;
}

void OnboardingCoordinator::setPendingManifestPath(const QString &path)
{
    if (m_handOver) {
        m_handOver->setPendingManifestPath(path);
    } else if (m_localManifestPath != path) {
        m_localManifestPath = path;
        m_notifier.publish(*this);
    }
}

AppScope *OnboardingCoordinator::scope() const { return m_scope; }
