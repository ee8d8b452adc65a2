// Loading the engine library once per process, checking it was built from the same
// interface description, and wiring it to the host runtime's ports.
#pragma once

#include "bridge/engine_call.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class EngineApiImpl; // engine_generated.h: only the wrappers need the whole call surface

// The opened native library and how it was found (shown in lookup errors).
struct EngineLibraryHandle {
    void *handle = nullptr;
    QString debugText;

    // Opens the engine: the one in $ENGINE_NATIVE_LIB_DIR, else the one beside the executable;
    // when that file is missing, the plain name through the system loader; and only in a
    // development build, when all of that fails, the development folder. Throws the loader's
    // error.
    static EngineLibraryHandle open();
    static EngineLibraryHandle openFrom(const QString &candidatePath);
    // Whether this build may fall back to the development folder (QUONTA_DEVELOPMENT_BUILD).
    static bool developmentFolderAllowed();
};

class EngineNativeBinding {
public:
    explicit EngineNativeBinding(EngineLibraryHandle handle);

    void storePostObject(QuontaPostFn post);
    intptr_t initHostApi(void *data);
    int32_t contentHash();
    QuontaShutdownFn createShutdownCallback();
    void dispatchPrimary(int32_t functionId, int64_t port, uint8_t *args, int32_t capacity, int32_t length);
    EngineSyncResult dispatchSync(int32_t functionId, uint8_t *args, int32_t capacity, int32_t length);
    void freeSyncResult(EngineSyncResult result);
    EngineBufferFunctions bufferFunctions();

    const EngineLibraryHandle &handle() const { return m_handle; }
    static QString stackTrace();

private:
    template<class Fn> Fn resolve(const char *name, Fn &cache, bool enrich = false);

    EngineLibraryHandle m_handle;
    void (*m_storePostObject)(QuontaPostFn) = nullptr;
    intptr_t (*m_initHostApi)(void *) = nullptr;
    int32_t (*m_contentHash)() = nullptr;
    QuontaShutdownFn (*m_createShutdownCallback)() = nullptr;
    void (*m_dispatchPrimary)(int32_t, int64_t, uint8_t *, int32_t, int32_t) = nullptr;
    EngineSyncResult (*m_dispatchSync)(int32_t, uint8_t *, int32_t, int32_t) = nullptr;
    void (*m_freeSyncResult)(EngineSyncResult) = nullptr;
    uint8_t *(*m_bufferNew)(int32_t) = nullptr;
    uint8_t *(*m_bufferResize)(uint8_t *, int32_t, int32_t) = nullptr;
};

// Runs the engine's shutdown callback exactly once, when the process tears down.
class EngineShutdownWatcher {
public:
    static bool exists();
    static void install(QuontaShutdownFn callback);
    // Stops the engine now (once); later calls and the watcher's destruction do nothing.
    static void runNow();

private:
    explicit EngineShutdownWatcher(QuontaShutdownFn callback) : m_callback(callback) {}
    void run();

public:
    ~EngineShutdownWatcher();

private:
    QuontaShutdownFn m_callback;
};

class EngineLib {
public:
    // The process-wide entry object every top-level wrapper reads.
    static EngineLib &instance();

    EngineLib();
    ~EngineLib();

    // Loads the engine; must be awaited once before any engine call.
    QCoro::Task<void> init();
    bool isInitialized() const { return m_state != nullptr; }

    // Throws the not-initialised state error when `init` has not completed.
    EngineApiImpl &api();
    EngineNativeBinding &binding();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
