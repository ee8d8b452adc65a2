// A stand-in engine whose replies a test scripts, for cases the real engine never
// produces (unknown action codes, aborts, errors for functions without an error type).
#include "quonta_bridge.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Implements the engine's C interface with replies that a test sets in advance. A dispatch keeps a
// copy of the arguments, ignores the function number and answers with the scripted bytes, from a
// new thread for async calls or as the return value for sync ones. The fake_ functions script
// those replies and read back what was recorded. All state is global to the loaded library, with
// the mutex guarding the post function, replies and arguments.
std::mutex g_mutex;
QuontaPostFn g_post = nullptr;
int32_t g_hash = 0x1234;
// Until a test sets a reply, the answer is the success action byte with no value after it.
std::vector<uint8_t> g_asyncReply{0};
std::vector<uint8_t> g_syncReply{0};
std::vector<uint8_t> g_lastArgs;
int32_t g_lastCapacity = 0;
std::atomic<int> g_syncFrees{0};
std::atomic<int> g_shutdowns{0};

// The message points into bytes, so it is valid just for the duration of the call. The mutex is
// held while the host's function runs, so that function must not call back into an export that
// locks it.
bool postBytes(int64_t port, const std::vector<uint8_t> &bytes)
{
    QuontaHostMessage m{QUONTA_MESSAGE_BYTES, 0, int64_t(bytes.size()), bytes.data()};
    std::lock_guard lock(g_mutex);
    return g_post && g_post(port, &m);
}

// Takes ownership of the argument buffer: the content is copied, then the buffer is freed here, so
// the caller must not touch it after a dispatch.
void keepArgs(uint8_t *args, int32_t capacity, int32_t length)
{
    std::lock_guard lock(g_mutex);
    g_lastArgs.assign(args, args + length);
    g_lastCapacity = capacity;
    std::free(args);
}

void shutdownCallback(void *)
{
    ++g_shutdowns;
}
} // namespace

extern "C" {
QUONTA_EXPORT void engine_store_post_object(QuontaPostFn post)
{
    std::lock_guard lock(g_mutex);
    g_post = post;
}
QUONTA_EXPORT intptr_t engine_init_host_api(void *)
{
    return 0;
}
QUONTA_EXPORT int32_t engine_content_hash(void)
{
    return g_hash;
}
QUONTA_EXPORT QuontaShutdownFn engine_create_shutdown_callback(void)
{
    return &shutdownCallback;
}
QUONTA_EXPORT void engine_dispatch_primary(int32_t, int64_t port, uint8_t *args, int32_t capacity, int32_t length)
{
    keepArgs(args, capacity, length);
    // The thread gets its own copy, so scripting the next reply cannot change one already on its
    // way.
    std::vector<uint8_t> reply;
    {
        std::lock_guard lock(g_mutex);
        reply = g_asyncReply;
    }
    // Replies come from another thread, as they do from the real engine.
    std::thread([port, reply] { postBytes(port, reply); }).detach();
}
QUONTA_EXPORT EngineSyncResult engine_dispatch_sync(int32_t, uint8_t *args, int32_t capacity, int32_t length)
{
    keepArgs(args, capacity, length);
    std::lock_guard lock(g_mutex);
    EngineSyncResult r{};
    r.len = int32_t(g_syncReply.size());
    // The extra byte keeps the allocation above zero for an empty reply; len still reports the
    // true size.
    r.ptr = static_cast<uint8_t *>(std::malloc(g_syncReply.size() + 1));
    std::memcpy(r.ptr, g_syncReply.data(), g_syncReply.size());
    return r;
}
QUONTA_EXPORT void engine_free_sync_result(EngineSyncResult r)
{
    ++g_syncFrees;
    std::free(r.ptr);
}
QUONTA_EXPORT uint8_t *engine_buffer_new(int32_t capacity)
{
    return static_cast<uint8_t *>(std::malloc(size_t(capacity)));
}
QUONTA_EXPORT uint8_t *engine_buffer_resize(uint8_t *ptr, int32_t, int32_t capacity)
{
    // Shrinking to nothing frees the buffer and returns null, so realloc is not called with size
    // zero.
    if (capacity <= 0) {
        std::free(ptr);
        return nullptr;
    }
    return static_cast<uint8_t *>(std::realloc(ptr, size_t(capacity)));
}

// --- test controls
QUONTA_EXPORT void fake_set_content_hash(int32_t h)
{
    g_hash = h;
}
QUONTA_EXPORT void fake_set_async_reply(const uint8_t *bytes, int32_t n)
{
    std::lock_guard lock(g_mutex);
    g_asyncReply.assign(bytes, bytes + n);
}
QUONTA_EXPORT void fake_set_sync_reply(const uint8_t *bytes, int32_t n)
{
    std::lock_guard lock(g_mutex);
    g_syncReply.assign(bytes, bytes + n);
}
// Returns the full size even when max is smaller, so a call with a null buffer serves to ask for
// the size.
QUONTA_EXPORT int32_t fake_last_args(uint8_t *out, int32_t max)
{
    std::lock_guard lock(g_mutex);
    const int32_t n = int32_t(g_lastArgs.size());
    if (out)
        std::memcpy(out, g_lastArgs.data(), size_t(std::min(n, max)));
    return n;
}
QUONTA_EXPORT int32_t fake_sync_frees(void)
{
    return g_syncFrees.load();
}
QUONTA_EXPORT bool fake_post(int64_t port, const uint8_t *bytes, int32_t n)
{
    return postBytes(port, std::vector<uint8_t>(bytes, bytes + n));
}
}
