// The engine's end of a client stream: items, an error and the end are posted to the
// sink's port as reply-shaped messages.
#pragma once

#include <cstdint>
#include <string>

namespace qe {

class StreamSink {
public:
    StreamSink() = default;
    explicit StreamSink(int64_t port) : m_port(port) {}
    static StreamSink fromText(const std::string &text);

    int64_t port() const { return m_port; }
    // Each returns false when the client no longer listens.
    bool add(const std::string &item) const;
    bool error(const std::string &message) const;
    bool end() const;

private:
    int64_t m_port = 0;
};

} // namespace qe
