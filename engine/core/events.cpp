/*
 * Keeps the registered streams behind one mutex and encodes an event before locking, so a
 * broadcast holds the lock only while it hands the bytes to the sinks.
 */
#include "core/events.h"

#include "engine_codec.h"

namespace qe {

Events &Events::instance()
{
    // Never deleted, so a thread still broadcasting during process exit finds it alive.
    static Events *events = new Events();
    return *events;
}

void Events::subscribe(StreamSink sink)
{
    std::lock_guard lock(m_mutex);
    m_sinks.push_back(sink);
}

void Events::broadcast(const EngineEvent &event)
{
    // Encoded once, whatever the number of listeners.
    Writer w;
    Coder<EngineEvent>::write(w, event);
    const std::vector<uint8_t> encoded = w.take();
    std::lock_guard lock(m_mutex);
    std::vector<StreamSink> alive;
    for (const auto &s : m_sinks)
        if (s.addValue(encoded))
            alive.push_back(s);
    m_sinks.swap(alive);
}

void Events::closeAll()
{
    std::lock_guard lock(m_mutex);
    for (const auto &s : m_sinks)
        s.end();
    m_sinks.clear();
}

} // namespace qe
