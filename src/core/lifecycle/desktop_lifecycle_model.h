// The values the window service, the orchestrator and the coordinator client exchange, and
// the payload rules of the lifecycle channel. Pure and synchronous: nothing here does I/O.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

enum class DesktopProcessLifecycleState { starting, foreground, background, shuttingDown, terminated };
enum class DesktopWindowKind { application };
enum class DesktopWindowHealth { viable, closing };
enum class DesktopShutdownReason { explicitQuit, finalWindowClose, windowsSessionEnd, osSessionEnd, crashCleanup };
enum class DesktopActivationAction { restoreExistingWindow, launchLibraryWindow, launchStartupFlow, rejectedDuringShutdown };
enum class DesktopCloseAction { ignored, closeWindow, enterBackground, beginShutdown };
enum class DesktopCoordinatorRestoreOutcome { restored, launchRequired, unavailable };
enum class DesktopLibraryRestoreOutcome { activated, launched, busy, unavailable };

// The value's own name ("explicitQuit"): what crosses the lifecycle channel.
QString name(DesktopProcessLifecycleState v);
QString name(DesktopWindowKind v);
QString name(DesktopWindowHealth v);
QString name(DesktopShutdownReason v);
QString name(DesktopActivationAction v);
QString name(DesktopCloseAction v);
QString name(DesktopCoordinatorRestoreOutcome v);
QString name(DesktopLibraryRestoreOutcome v);
// The type's name, a point and the value's name ("DesktopCloseAction.ignored").
QString toString(DesktopProcessLifecycleState v);
QString toString(DesktopWindowKind v);
QString toString(DesktopWindowHealth v);
QString toString(DesktopShutdownReason v);
QString toString(DesktopActivationAction v);
QString toString(DesktopCloseAction v);
QString toString(DesktopCoordinatorRestoreOutcome v);
QString toString(DesktopLibraryRestoreOutcome v);

struct DesktopWindowRegistrationChanges {
    std::optional<bool> visible;
    std::optional<DesktopWindowHealth> health;
    std::optional<QString> canonicalLibraryId;
    bool clearLibraryId = false;
    std::optional<qint64> activationOrder;
};

// A process registers only its own window, so the ids and the kind never change.
struct DesktopWindowRegistration {
    static inline const QString kPrimaryWindowId = QStringLiteral("primary-application-window");
    static inline const QString kRuntimeId = QStringLiteral("local-application-runtime");

    QString windowId = kPrimaryWindowId;
    QString runtimeId = kRuntimeId;
    DesktopWindowKind kind = DesktopWindowKind::application;
    std::optional<QString> canonicalLibraryId;
    bool visible = false;
    DesktopWindowHealth health = DesktopWindowHealth::viable;
    qint64 activationOrder = 0;

    bool isViable() const { return health == DesktopWindowHealth::viable; }
    DesktopWindowRegistration copyWith(const DesktopWindowRegistrationChanges &changes) const;
    friend bool operator==(const DesktopWindowRegistration &, const DesktopWindowRegistration &) = default;
};

struct DesktopActivationRequest {
    std::optional<QString> libraryId;
    bool forceNewWindow = false;
};

struct DesktopActivationResolution {
    DesktopActivationAction action = DesktopActivationAction::launchStartupFlow;
    std::optional<DesktopWindowRegistration> target;
    std::optional<QString> canonicalLibraryId;
};

struct DesktopCloseResolution {
    DesktopCloseAction action = DesktopCloseAction::ignored;
    std::optional<DesktopShutdownReason> shutdownReason; // only with beginShutdown
};

// Payloads of the channel "quonta/windows_lifecycle" and of the lifecycle callbacks.
namespace DesktopLifecycleContract {
inline const QString kLibraryIdKey = QStringLiteral("libraryId");
inline const QString kGenerationKey = QStringLiteral("generation");
inline const QString kReasonKey = QStringLiteral("reason");

// Trimmed, and only with 1 to 127 UTF-16 code units; anything else is no library.
std::optional<QString> normalizeLibraryId(const std::optional<QString> &id);
std::optional<QString> readCanonicalLibraryId(const QVariant &value);
QVariantMap libraryPayload(const std::optional<QString> &libraryId);
QVariantMap shutdownPayload(qint64 generation);
QVariantMap shutdownReasonPayload(DesktopShutdownReason reason);
std::optional<DesktopShutdownReason> readShutdownReason(const QVariant &value);
// Only an integer above 0; text, 0 and negative numbers read as none.
std::optional<qint64> readShutdownGeneration(const QVariant &value);
} // namespace DesktopLifecycleContract

// The window of this process as the lifecycle knows it: at most the primary window.
class DesktopWindowRegistry {
public:
    std::optional<DesktopWindowRegistration> lookup(const QString &windowId) const;
    std::optional<DesktopWindowRegistration> primary() const { return lookup(DesktopWindowRegistration::kPrimaryWindowId); }
    DesktopWindowRegistration registerWindow(const DesktopWindowRegistration &registration);
    struct Update {
        std::optional<bool> visible;
        std::optional<QString> canonicalLibraryId;
        bool clearLibraryId = false;
        bool markActive = false;
        std::optional<DesktopWindowHealth> health;
    };
    std::optional<DesktopWindowRegistration> update(const Update &update);
    bool beginClosing();
    bool unregisterDestroyed();
    int visibleApplicationWindowCount() const;
    // Every window lives in its own process, so there is never another one here.
    bool hasOtherViableApplicationWindow() const { return false; }
    // The most recently activated viable window, of that library when one is named.
    std::optional<DesktopWindowRegistration> resolveRestoreTarget(const std::optional<QString> &canonicalLibraryId) const;

    qint64 activationCounter() const { return m_activationCounter; }
    bool isEmpty() const { return m_windows.isEmpty(); }

private:
    void store(const DesktopWindowRegistration &registration);

    QList<DesktopWindowRegistration> m_windows; // in registration order
    qint64 m_activationCounter = 0;
};
