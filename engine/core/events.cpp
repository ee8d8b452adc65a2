#include "core/events.h"

namespace qe {

Events &Events::instance()
{
    static Events *events = new Events();
    return *events;
}

void Events::subscribe(StreamSink sink)
{
    std::lock_guard lock(m_mutex);
    m_sinks.push_back(sink);
}

void Events::broadcast(const std::string &json)
{
    std::lock_guard lock(m_mutex);
    std::vector<StreamSink> alive;
    for (const auto &s : m_sinks)
        if (s.add(json))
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
