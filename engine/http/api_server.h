// The loopback HTTP server: 127.0.0.1 only, the preferred port or the next free one.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

namespace qe {

class ApiServer {
public:
    static ApiServer &instance();
    // Starts once per process and returns the bound port; later calls return the same port.
    uint16_t start(uint16_t preferredPort);
    void stop();
    uint16_t port() const;

private:
    ApiServer() = default;
    mutable std::mutex m_mutex;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    uint16_t m_port = 0;
};

} // namespace qe
