/*
 * Finds and opens the engine library, looks up its C functions on first use and starts it for the
 * process. EngineLib::init sets the order: open the library, compare content hashes, build the
 * binding, handler and API, pass the host's functions to the engine, arrange its shutdown, and
 * only then publish the state. Until that last step api() and binding() throw. The shutdown
 * watcher lives apart from that state, so it can stop the engine when the application ends.
 */
#include "bridge/engine_lib.h"
#include "engine_generated.h"
#include "engine_content_hash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <dlfcn.h>
#include <execinfo.h>

namespace {
constexpr const char *kLibraryName = "libbridge.so";
// Where a development build keeps the engine, relative to the folder of the running executable.
// An installed copy never looks there: whoever can write next to the installation folder could
// otherwise plant an engine that every start of the program runs.
constexpr const char *kDevelopmentDir = "../../backend/engine/bridge/target/release/";

// The folder of the running executable (never the working directory, which anyone who starts
// the program can choose).
QDir executableDir()
{
    // Resolves the link to the real executable, even when the program was started through a
    // symbolic link. The result is empty when the link cannot be resolved, and Qt's own answer is
    // used then.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QDir(QCoreApplication::applicationDirPath()) : QFileInfo(exe).dir();
}

uint8_t *unavailableBufferNew(int32_t)
{
    return nullptr;
}
} // namespace

bool EngineLibraryHandle::developmentFolderAllowed()
{
    return QUONTA_DEVELOPMENT_BUILD;
}

EngineLibraryHandle EngineLibraryHandle::open()
{
    const QByteArray env = qgetenv("ENGINE_NATIVE_LIB_DIR");
    const QDir exeDir = executableDir();
    // With the variable set to /opt/e the candidate is /opt/e/libbridge.so; when it is unset, the
    // executable's folder takes that place.
    const QString named = QDir(env.isNull() ? exeDir.path() : QString::fromLocal8Bit(env)).absoluteFilePath(QString::fromLatin1(kLibraryName));
    // The named folder (or the executable's own) first, then the loader's search (the run path
    // of the executable, the system folders).
    try {
        return openFrom(named);
    } catch (const EngineArgumentError &) {
        // For an executable in /p/build/bin this gives
        // /p/backend/engine/bridge/target/release/libbridge.so.
        const QString development =
            QDir::cleanPath(exeDir.absoluteFilePath(QString::fromLatin1(kDevelopmentDir) + QString::fromLatin1(kLibraryName)));
        // Rethrowing keeps the loader's error from the first attempt, which tells more than a
        // missing development file would.
        if (!developmentFolderAllowed() || !QFileInfo(development).isFile())
            throw;
        return openFrom(development);
    }
}

EngineLibraryHandle EngineLibraryHandle::openFrom(const QString &candidatePath)
{
    EngineLibraryHandle h;
    QString opened;
    QString note;
    if (QFileInfo(candidatePath).isFile()) {
        opened = candidatePath;
    } else {
        // A name without a slash makes dlopen search the loader's own paths, while a path with one
        // opens just that file.
        opened = QString::fromLatin1(kLibraryName);
        note = QStringLiteral("(after trying ") + candidatePath + QStringLiteral(" but it does not exist)");
    }
    // RTLD_NOW makes unresolved functions fail here instead of at some later call, and RTLD_LOCAL
    // keeps the engine's symbols from resolving references in libraries loaded afterwards.
    h.handle = dlopen(opened.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h.handle)
        throw EngineArgumentError(QString::fromLocal8Bit(dlerror()));
    h.debugText = QStringLiteral("by open(") + opened + QLatin1Char(')') + note;
    return h;
}

// The handle is a plain pointer that nothing here closes, so the library stays loaded and the
// cached function pointers and the shutdown callback stay valid.
EngineNativeBinding::EngineNativeBinding(EngineLibraryHandle handle) : m_handle(std::move(handle)) {}

QString EngineNativeBinding::stackTrace()
{
    void *frames[32];
    const int n = backtrace(frames, 32);
    char **symbols = backtrace_symbols(frames, n);
    QStringList lines;
    for (int i = 0; symbols && i < n; ++i)
        lines.append(QString::fromLocal8Bit(symbols[i]));
    // backtrace_symbols allocates one block for the array and its strings, so a single free
    // releases both. When it returns null, the trace is empty and free does nothing.
    free(symbols);
    return lines.join(QLatin1Char('\n'));
}

// Looks a function up once and keeps its address in the member passed as `cache`. A failure leaves
// the cache null, so the next call tries again. `enrich` adds how the library was opened and a
// stack trace to the error.
template<class Fn> Fn EngineNativeBinding::resolve(const char *name, Fn &cache, bool enrich)
{
    if (cache)
        return cache;
    // Clears any older loader error, so the text read after a failed dlsym belongs to this lookup.
    dlerror();
    void *sym = m_handle.handle ? dlsym(m_handle.handle, name) : nullptr;
    if (!sym) {
        const char *why = dlerror();
        QString message = QStringLiteral("Failed to lookup symbol '%1': %2")
                              .arg(QString::fromLatin1(name), why ? QString::fromLocal8Bit(why) : QStringLiteral("not found"));
        if (enrich) {
            message += QStringLiteral("\nThis usually means that the engine library was not loaded correctly.\n")
                       + QStringLiteral("The library was opened ") + m_handle.debugText + QLatin1Char('\n') + stackTrace();
        }
        throw EngineArgumentError(message);
    }
    cache = reinterpret_cast<Fn>(sym);
    return cache;
}

void EngineNativeBinding::storePostObject(QuontaPostFn post)
{
    resolve("engine_store_post_object", m_storePostObject, true)(post);
}

intptr_t EngineNativeBinding::initHostApi(void *data)
{
    return resolve("engine_init_host_api", m_initHostApi)(data);
}

int32_t EngineNativeBinding::contentHash()
{
    return resolve("engine_content_hash", m_contentHash, true)();
}

QuontaShutdownFn EngineNativeBinding::createShutdownCallback()
{
    return resolve("engine_create_shutdown_callback", m_createShutdownCallback)();
}

void EngineNativeBinding::dispatchPrimary(int32_t functionId, int64_t port, uint8_t *args, int32_t capacity, int32_t length)
{
    resolve("engine_dispatch_primary", m_dispatchPrimary)(functionId, port, args, capacity, length);
}

EngineSyncResult EngineNativeBinding::dispatchSync(int32_t functionId, uint8_t *args, int32_t capacity, int32_t length)
{
    return resolve("engine_dispatch_sync", m_dispatchSync)(functionId, args, capacity, length);
}

void EngineNativeBinding::freeSyncResult(EngineSyncResult result)
{
    resolve("engine_free_sync_result", m_freeSyncResult)(result);
}

EngineBufferFunctions EngineNativeBinding::bufferFunctions()
{
    EngineBufferFunctions fns;
    fns.create = resolve("engine_buffer_new", m_bufferNew);
    fns.resize = resolve("engine_buffer_resize", m_bufferResize);
    if (!fns.create)
        fns.create = unavailableBufferNew;
    return fns;
}

namespace {
// A function-local static: it is destroyed at process exit, and the watcher's destructor then runs
// the callback if nothing has run it before.
std::unique_ptr<EngineShutdownWatcher> &shutdownWatcher()
{
    static std::unique_ptr<EngineShutdownWatcher> watcher;
    return watcher;
}
} // namespace

bool EngineShutdownWatcher::exists()
{
    return shutdownWatcher() != nullptr;
}

// The first callback stays; later ones are ignored. Without an application object no post routine
// is added, and only the watcher's destructor stops the engine.
void EngineShutdownWatcher::install(QuontaShutdownFn callback)
{
    if (exists())
        return;
    shutdownWatcher().reset(new EngineShutdownWatcher(callback));
    // The engine's server and journal threads must stop while the statics they read still
    // stand: the application object goes before static destruction, the watcher only during it.
    if (QCoreApplication::instance())
        qAddPostRoutine(&EngineShutdownWatcher::runNow);
}

void EngineShutdownWatcher::runNow()
{
    if (auto &watcher = shutdownWatcher())
        watcher->run();
}

void EngineShutdownWatcher::run()
{
    // The callback is cleared before it is called, so the post routine and the destructor together
    // run it once, even if the callback leads back here.
    if (auto cb = std::exchange(m_callback, nullptr))
        cb(nullptr);
}

EngineShutdownWatcher::~EngineShutdownWatcher()
{
    run();
}

// Members are destroyed in reverse order, so the API goes before the handler it refers to, and the
// handler before its binding. Keep this order.
struct EngineLib::State {
    std::unique_ptr<EngineNativeBinding> binding;
    std::unique_ptr<EngineCallHandler> handler;
    std::unique_ptr<EngineApiImpl> api;
};

EngineLib &EngineLib::instance()
{
    // Never deleted, so the binding remains usable during static destruction.
    static EngineLib *lib = new EngineLib();
    return *lib;
}

EngineLib::EngineLib() = default;
// Defined here because the unique_ptr needs the complete State to delete it, and the header only
// declares that type.
EngineLib::~EngineLib() = default;

// Failures are kept in the returned task, so a caller that does not await it will not see them.
QCoro::Task<void> EngineLib::init()
{
    if (m_state)
        throw EngineStateError(QStringLiteral("The engine bridge must not be initialised twice."));
    auto binding = std::make_unique<EngineNativeBinding>(EngineLibraryHandle::open());
    const qint32 engineHash = binding->contentHash();
    // Compared before the engine receives any host function. On a mismatch m_state stays null and
    // the bridge counts as not initialised.
    if (engineHash != kEngineContentHash) {
        throw EngineStateError(
            QStringLiteral("The engine and the client are out of sync: the client's content hash is %1 but the engine's is %2. "
                           "This usually happens when the client was restarted without rebuilding the engine; "
                           "rebuild both together. (Equal hashes do not prove that the code is unchanged.)")
                .arg(kEngineContentHash)
                .arg(engineHash));
    }
    auto state = std::make_unique<State>();
    state->binding = std::move(binding);
    state->handler = std::make_unique<EngineCallHandler>(*state->binding);
    state->api = std::make_unique<EngineApiImpl>(*state->handler);

    auto &runtime = HostRuntime::instance();
    state->binding->storePostObject(&HostRuntime::postObject);
    state->binding->initHostApi(runtime.hostApi());
    // Tested before the call because the argument is evaluated first: install() would ignore a
    // second callback, but the engine would already have created it.
    if (!EngineShutdownWatcher::exists())
        EngineShutdownWatcher::install(state->binding->createShutdownCallback());
    // Published last, so an exception in any step above leaves isInitialized() false and api()
    // throwing.
    m_state = std::move(state);
    co_return;
}

EngineApiImpl &EngineLib::api()
{
    if (!m_state)
        throw EngineStateError(QStringLiteral("The engine bridge has not been initialised. Did you forget to await EngineLib::init()?"));
    return *m_state->api;
}

EngineNativeBinding &EngineLib::binding()
{
    // Called only for its check, which throws before a null m_state could be dereferenced.
    api();
    return *m_state->binding;
}
