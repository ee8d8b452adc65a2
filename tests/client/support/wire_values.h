// Values encoded as the engine sends them (a stream's items, an event), written on plain heap
// memory instead of the engine's.
#pragma once

#include "bridge/wire_codec.h"
#include "engine_codec_events.h"

#include <QByteArray>
#include <cstdlib>

namespace quonta_test {

inline uint8_t *heapNew(int32_t capacity)
{
    return static_cast<uint8_t *>(std::malloc(size_t(capacity)));
}

inline uint8_t *heapResize(uint8_t *p, int32_t, int32_t n)
{
    if (n <= 0) {
        std::free(p);
        return nullptr;
    }
    return static_cast<uint8_t *>(std::realloc(p, size_t(n)));
}

inline const EngineBufferFunctions kHeapBuffers{&heapNew, &heapResize};

template<class T> QByteArray encodedValue(const T &value)
{
    WireWriter w(kHeapBuffers);
    WireCoder<T>::write(w, value);
    const auto h = w.handOver();
    QByteArray out(reinterpret_cast<const char *>(h.ptr), h.length);
    std::free(h.ptr);
    return out;
}

} // namespace quonta_test
