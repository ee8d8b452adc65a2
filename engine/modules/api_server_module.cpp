// The loopback API, the event feed, window-process ownership of libraries and process shutdown.
#include "http/api_server.h"
#include "core/app_state.h"
#include "http/desktop_sessions.h"
#include "core/events.h"
#include "import/importer.h"
#include "handlers/api_server.h"
#include "handlers/init.h"
#include "core/failure.h"
#include "core/log.h"
#include "http/mobile_pairing.h"
#include "http/window_registry.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qe {

namespace {

// A child window process is started for one library; its main() passes the library id here
// before initApp, because the call table has no argument for it.
constexpr const char *kOpenLibraryIdVariable = "QUONTA_LIBRARY_ID";

std::atomic<bool> g_shuttingDown{false};
std::mutex g_finishMutex;
bool g_finished = false;

std::string trimmed(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

void claimOpenLibrary(AppState &app)
{
    auto lib = app.libraryOrNull();
    if (!lib)
        return;
    try {
        WindowRegistry::instance().claim(*lib);
    } catch (const std::exception &e) {
        // Ownership only coordinates windows; the library itself is open and usable.
        logWarning(lcApiServer, "cannot record library ownership: ", e.what());
    }
}

std::optional<std::string> takeRequestedLibraryId()
{
    static std::once_flag once;
    std::optional<std::string> id;
    std::call_once(once, [&] {
        if (const char *v = std::getenv(kOpenLibraryIdVariable); v && *v)
            id = trimmed(v);
        // Not inherited by the windows this process starts.
        ::unsetenv(kOpenLibraryIdVariable);
    });
    return id;
}

void finishRuntimeShutdown(AppState &app)
{
    std::lock_guard lock(g_finishMutex);
    if (g_finished)
        return;
    g_shuttingDown = true;
    cancelRunningImports();
    stopMobileAccess();
    ApiServer::instance().stop();
    // A library opened later in a window that closed before this one must not be what the
    // next start opens: the window still on screen at the end decides.
    try {
        if (!WindowRegistry::instance().anotherWindowHoldsALibrary())
            app.rememberCurrentAsLast();
    } catch (const std::exception &e) {
        logWarning(lcApiServer, "cannot record the last library: ", e.what());
    }
    WindowRegistry::instance().releaseAll();
    if (auto lib = app.libraryOrNull()) {
        try {
            lib->db().checkpoint();
        } catch (const std::exception &e) {
            // Closing the database below checkpoints what a busy reader held back here.
            logWarning(lcApiServer, "checkpoint at shutdown: ", e.what());
        }
    }
    app.closeLibrary();
    g_finished = true;
}

} // namespace

void shutdownApiServerModule()
{
    try {
        stopMobileAccess();
        ApiServer::instance().stop();
        WindowRegistry::instance().shutdown();
    } catch (const std::exception &) {
    }
}

void registerApiServerModule(ModuleHandlers<ApiServerHandlers, InitHandlers> &h, AppState &app)
{
    // The phones' server serves the open library only, and only while its access is on; the
    // pairing streams of the library before end with it.
    app.onLibraryChanged([](const std::shared_ptr<Library> &lib) {
        endPairingStreams();
        syncMobileAccess(lib);
    });

    h.registerEventStream = [](StreamSink sink) {
        Events::instance().subscribe(sink);
        // A process that hears the engine's events is a window process: it hears the others too.
        try {
            WindowRegistry::instance().listen();
        } catch (const std::exception &e) {
            logWarning(lcApiServer, "cannot hear other windows: ", e.what());
        }
    };

    h.startApiServer = [](uint16_t preferredPort, std::string clientVersion, std::string platform) {
        (void)clientVersion;
        (void)platform;
        if (g_shuttingDown)
            throw Failure("The engine is shutting down");
        const uint16_t port = ApiServer::instance().start(preferredPort);
        WindowRegistry::instance().setApiPort(port);
        return port;
    };
    h.desktopLibrarySession = [](std::string libraryId) {
        const std::string id = trimmed(libraryId);
        if (id.empty())
            throw Failure("Invalid argument(s) (libraryId): must not be empty");
        return DesktopSessions::instance().tokenFor(id);
    };
    h.handoffLibraryOwnerToUi = [](std::string libraryId) {
        const std::string id = trimmed(libraryId);
        if (id.empty())
            throw Failure("Invalid argument(s) (libraryId): must not be empty");
        return WindowRegistry::instance().handoffToUi(id);
    };
    h.broadcastGlobalQuit = [](std::string reason) { return uint32_t(WindowRegistry::instance().broadcastGlobalQuit(reason)); };
    h.beginProcessRuntimeShutdown = [] {
        g_shuttingDown = true;
        cancelRunningImports();
        return true;
    };
    h.finishProcessRuntimeShutdown = [&app] { finishRuntimeShutdown(app); };

    // Whichever call opens a library, this process then owns it. The init module registered
    // these first; ownership is added around them here.
    if (auto base = h.initApp) {
        h.initApp = [base, &app] {
            if (auto id = takeRequestedLibraryId(); id && !id->empty()) {
                const auto path = findKnownLibraryPath(*id);
                if (!path)
                    throw Failure("LibraryNotFound: no known library has the id " + *id, EngineErrorCode::libraryNotFound);
                app.loadLibrary(*path);
            } else {
                base();
            }
            claimOpenLibrary(app);
        };
    }
    if (auto base = h.loadLibrary) {
        h.loadLibrary = [base, &app](std::string path) {
            base(std::move(path));
            claimOpenLibrary(app);
        };
    }
    if (auto base = h.createLibrary) {
        h.createLibrary = [base, &app](std::string parent, std::string name) {
            auto path = base(std::move(parent), std::move(name));
            claimOpenLibrary(app);
            return path;
        };
    }
}

} // namespace qe
