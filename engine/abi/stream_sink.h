// The engine's end of a client stream: items, an error and the end are posted to the
// sink's port as reply-shaped messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qe {

class StreamSink {
public:
    StreamSink() = default;
    explicit StreamSink(int64_t port) : m_port(port) {}
    static StreamSink fromText(const std::string &text);

    int64_t port() const { return m_port; }
    // Each returns false when the client no longer listens. A stream ends once: after its
    // error or end, further ones are dropped.
    bool add(const std::string &item) const;
    // An item that is an encoded value rather than a text (the event feed's EngineEvent).
    bool addValue(const std::vector<uint8_t> &encoded) const;
    bool error(const std::string &message) const;
    bool end() const;

private:
    bool finish(const std::vector<uint8_t> &message) const;
    int64_t m_port = 0;
};

} // namespace qe
