// The engine's event feed: typed events (EngineEvent in the interface description), each posted
// to every registered event stream as one encoded item.
#pragma once

#include "abi/stream_sink.h"

#include <mutex>
#include <vector>

namespace qe {

struct EngineEvent;

class Events {
public:
    static Events &instance();
    void subscribe(StreamSink sink);
    // Posts `event` to every subscriber; subscribers that stopped listening are dropped.
    void broadcast(const EngineEvent &event);
    void closeAll();

private:
    std::mutex m_mutex;
    std::vector<StreamSink> m_sinks;
};

} // namespace qe
