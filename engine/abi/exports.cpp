// The nine native entry points of libbridge.so.
#include "quonta_bridge.h"
#include "abi/runtime.h"
#include "qe_content_hash.h"

#include <cstdlib>
#include <cstring>

using qe::Runtime;

extern "C" {

void engine_store_post_object(QuontaPostFn post)
{
    Runtime::instance().setPost(post);
}

intptr_t engine_init_host_api(void *host_api_data)
{
    auto *api = static_cast<QuontaHostApi *>(host_api_data);
    // A null table, a version below 1 or a missing post function leaves the stored function as it
    // was; the result is 0 either way.
    if (api && api->version >= 1 && api->post)
        Runtime::instance().setPost(api->post);
    return 0;
}

int32_t engine_content_hash(void)
{
#ifdef QUONTA_CONTENT_HASH_OVERRIDE
    return QUONTA_CONTENT_HASH_OVERRIDE;
#else
    return qe::kContentHash;
#endif
}

static void engineShutdown(void *)
{
    // Runtime::shutdown() does its work under a once flag, so a repeated callback stops nothing
    // twice.
    Runtime::instance().shutdown();
}

QuontaShutdownFn engine_create_shutdown_callback(void)
{
    return &engineShutdown;
}

void engine_dispatch_primary(int32_t func_id, int64_t reply_port, uint8_t *args, int32_t capacity, int32_t length)
{
    (void)capacity;
    // args is not freed here: callAsync() takes ownership and frees it after the call ran or was
    // refused. A negative length counts as 0.
    Runtime::instance().callAsync(func_id, reply_port, args, size_t(length < 0 ? 0 : length));
}

EngineSyncResult engine_dispatch_sync(int32_t func_id, uint8_t *args, int32_t capacity, int32_t length)
{
    (void)capacity;
    auto reply = Runtime::instance().call(func_id, args, size_t(length < 0 ? 0 : length));
    // call() only reads the arguments, so this entry point frees them itself once the reply
    // exists.
    std::free(args);
    EngineSyncResult r{};
    r.len = int32_t(reply.size());
    // An empty reply still asks for one byte, since malloc(0) may return null;
    // engine_free_sync_result() releases the block.
    r.ptr = static_cast<uint8_t *>(std::malloc(reply.empty() ? 1 : reply.size()));
    if (!reply.empty())
        std::memcpy(r.ptr, reply.data(), reply.size());
    return r;
}

void engine_free_sync_result(EngineSyncResult result)
{
    std::free(result.ptr);
}

uint8_t *engine_buffer_new(int32_t capacity)
{
    return static_cast<uint8_t *>(std::malloc(size_t(capacity > 0 ? capacity : 1)));
}

uint8_t *engine_buffer_resize(uint8_t *ptr, int32_t old_capacity, int32_t new_capacity)
{
    (void)old_capacity;
    // Shrinking to nothing releases the block, so the caller must drop its old pointer.
    if (new_capacity <= 0) {
        std::free(ptr);
        return nullptr;
    }
    return static_cast<uint8_t *>(std::realloc(ptr, size_t(new_capacity)));
}

} // extern "C"
