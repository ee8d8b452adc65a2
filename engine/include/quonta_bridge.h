/* The native boundary between the client and libbridge.so. Plain C so that either side
 * could be replaced without the other noticing. */
#ifndef QUONTA_BRIDGE_H
#define QUONTA_BRIDGE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A message posted to a host port. The host copies the bytes before the post returns. */
enum { QUONTA_MESSAGE_BYTES = 1 };
typedef struct QuontaHostMessage {
    int32_t kind;
    int32_t reserved;
    int64_t length;
    const uint8_t *bytes;
} QuontaHostMessage;

/* Returns false when the port is closed or unknown; the message is then dropped. */
typedef bool (*QuontaPostFn)(int64_t port, void *message);

/* What the host hands to engine_init_host_api. */
typedef struct QuontaHostApi {
    int32_t version;
    QuontaPostFn post;
} QuontaHostApi;

typedef struct EngineSyncResult {
    uint8_t *ptr;
    int32_t len;
    int32_t reserved;
} EngineSyncResult;

typedef void (*QuontaShutdownFn)(void *);

#define QUONTA_EXPORT __attribute__((visibility("default")))

QUONTA_EXPORT void engine_store_post_object(QuontaPostFn post);
QUONTA_EXPORT intptr_t engine_init_host_api(void *host_api_data);
QUONTA_EXPORT int32_t engine_content_hash(void);
QUONTA_EXPORT QuontaShutdownFn engine_create_shutdown_callback(void);
QUONTA_EXPORT void engine_dispatch_primary(int32_t func_id, int64_t reply_port, uint8_t *args, int32_t capacity, int32_t length);
QUONTA_EXPORT EngineSyncResult engine_dispatch_sync(int32_t func_id, uint8_t *args, int32_t capacity, int32_t length);
QUONTA_EXPORT void engine_free_sync_result(EngineSyncResult result);
QUONTA_EXPORT uint8_t *engine_buffer_new(int32_t capacity);
QUONTA_EXPORT uint8_t *engine_buffer_resize(uint8_t *ptr, int32_t old_capacity, int32_t new_capacity);

#ifdef __cplusplus
}
#endif

#endif
