// The window roles on an offscreen window, set up the way start-up does, for tests that need
// this process's window registry.
#pragma once

#include "core/lifecycle/desktop_lifecycle_authority.h"
#include "core/services/desktop_lifecycle_channel.h"
#include "core/services/window_service.h"
#include "bridge/wait_for.h"
#include "support/failures.h"

#include <QTemporaryDir>
#include <QWindow>
#include <memory>

namespace quonta_test {

class SilentRunner : public DesktopLifecycleChannel {
public:
    QCoro::Task<void> reportReady() override { co_return; }
    QCoro::Task<bool> broadcastGlobalQuit(DesktopShutdownReason) override { co_return true; }
    QCoro::Task<void> completeProcessTermination() override { co_return; }
};

struct TestWindow {
    QTemporaryDir dir;
    DesktopLifecycleAuthority authority;
    SilentRunner runner;
    QWindow window;
    // The window's app-wide preferences, for the scope a test makes beside it.
    std::shared_ptr<PreferencesStore> preferences = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("prefs.json")));
    std::unique_ptr<WindowService> service;

    // `handoff` answers the engine's owner hand-off; empty: the real engine's.
    explicit TestWindow(std::function<QCoro::Task<bool>(QString)> handoff = [](QString) -> QCoro::Task<bool> { co_return true; })
    {
        WindowService::Dependencies deps;
        deps.authority = &authority;
        deps.channel = &runner;
        deps.preferences = preferences;
        deps.hasOtherApplicationProcess = [] { return false; };
        deps.availableScreens = [] { return QList<QRect>{QRect(0, 0, 1920, 1080)}; };
        deps.beginRuntimeShutdown = [] {};
        deps.finishRuntimeShutdown = []() -> QCoro::Task<void> { co_return; };
        deps.handoffLibraryOwner = std::move(handoff);
        deps.destroyWindowFallback = [] {};
        service = std::make_unique<WindowService>(deps);
        service->setWindow(&window);
        quonta::waitFor(service->initialize(false, true));
    }

    std::optional<QString> library() const { return authority.primaryWindow()->canonicalLibraryId; }
};

} // namespace quonta_test
