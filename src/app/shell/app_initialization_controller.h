// The root of a window's views: decides between the start-up status, the first-launch
// onboarding and the routed application, chooses the language, keeps the window title in step
// with the open library, finishes onboarding and imports a pack named on the command line once
// the routed application is on screen.
#pragma once

#include "core/utils/property_notifier.h"
#include "app/shell/frame_scheduler.h"

#include <QCoroQmlTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppRouter;
class AppScope;
class FirstLaunch;
class Localization;
class QuontaSnackBar;
class QQuickItem;
class WindowService;

class AppInitializationController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made once by start-up")
    Q_PROPERTY(Gate gate READ gate NOTIFY gateChanged)
    Q_PROPERTY(QString packPath READ packPath CONSTANT)
    Q_PROPERTY(bool onboardingCompleted READ onboardingCompleted NOTIFY onboardingCompletedChanged)
    // Left by the migrate step of onboarding for the steps after it.
    Q_PROPERTY(QString suggestedLibraryName READ suggestedLibraryName WRITE setSuggestedLibraryName NOTIFY suggestedLibraryNameChanged)
    Q_PROPERTY(QString pendingManifestPath READ pendingManifestPath WRITE setPendingManifestPath NOTIFY pendingManifestPathChanged)

public:
    enum class Gate { Loading, Failed, Onboarding, Routed };
    Q_ENUM(Gate)

    struct Dependencies {
        AppScope *scope = nullptr;
        FirstLaunch *firstLaunch = nullptr;
        WindowService *windowService = nullptr;
        AppRouter *router = nullptr;
        // The window's language (set from the library's setting) and toasts; none: untouched, none shown.
        Localization *localization = nullptr;
        QuontaSnackBar *snackBar = nullptr;
        FrameScheduler afterNextFrame; // the primary window's when empty
        // Reads one setting of the open library; the engine's when empty.
        std::function<QCoro::Task<std::optional<QString>>(QString)> readSetting;
        QString packPath;
        // Features outside the shell: the pack import (of `packPath`) and the review of an
        // import manifest left by onboarding, each shown in the router's root overlay. Without
        // one the request is logged, and a manifest nothing can import is reported to the user.
        std::function<void(QQuickItem *overlay, const QString &packPath)> importQuontaPackFromPath;
        std::function<void(QQuickItem *overlay, const QString &manifestPath)> openManifestReview;
    };

    explicit AppInitializationController(Dependencies dependencies, QObject *parent = nullptr);

    // Starts watching: the first-launch answer, the language and the library path.
    void start();

    Gate gate() const { return m_gate; }
    const QString &packPath() const { return m_deps.packPath; }
    bool onboardingCompleted() const { return m_onboardingCompleted; }
    QString suggestedLibraryName() const { return m_suggestedLibraryName.value_or(QString()); }
    void setSuggestedLibraryName(const QString &name);
    QString pendingManifestPath() const { return m_pendingManifestPath.value_or(QString()); }
    void setPendingManifestPath(const QString &path);

    // The first-launch test again (the status shell's Retry).
    Q_INVOKABLE void retry();
    // Onboarding has finished, whichever way it was shown: records it, goes to the routed
    // application and opens a manifest that onboarding left for review.
    QCoro::Task<void> completeOnboarding();
    Q_INVOKABLE QCoro::QmlTask finishOnboarding();
    // Reads the language setting of the open library again.
    Q_INVOKABLE void refreshLocale();

    // The window title for a library path: "Quonta", or its display name and " — Quonta".
    static QString windowTitleFor(const QString &libraryPath);

signals:
    void gateChanged();
    void onboardingCompletedChanged();
    void suggestedLibraryNameChanged();
    void pendingManifestPathChanged();

private:
    // Emits the NOTIFY of each property whose value changed since the last publish.
    void publish() { m_notifier.publish(*this); }
    void recompute();
    void reportStandaloneStartupReady();
    void libraryPathChanged();
    QCoro::Task<void> readLocale();

    Dependencies m_deps;
    Gate m_gate = Gate::Loading;
    bool m_onboardingCompleted = false;
    bool m_commandLinePackScheduled = false;
    bool m_startupReadyReported = false;
    std::optional<QString> m_suggestedLibraryName;
    std::optional<QString> m_pendingManifestPath;
    quint64 m_localeGeneration = 0;
    PropertyNotifier m_notifier;
};
