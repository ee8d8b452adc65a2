// The engine's event feed: JSON texts broadcast to every registered event stream.
#pragma once

#include "abi/stream_sink.h"

#include <mutex>
#include <string>
#include <vector>

namespace qe {

class Events {
public:
    static Events &instance();
    void subscribe(StreamSink sink);
    // Posts `json` to every subscriber; subscribers that stopped listening are dropped.
    void broadcast(const std::string &json);
    void closeAll();

private:
    std::mutex m_mutex;
    std::vector<StreamSink> m_sinks;
};

} // namespace qe
