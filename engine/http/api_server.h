// The loopback HTTP server: 127.0.0.1 only, the preferred port or the next free one.
//
// Slow or idle clients cannot take the server from everyone else: connections are capped in
// total and per client address; a request (head and body) must arrive within a fixed time from
// its first byte, which does not restart on every byte; an idle keep-alive connection is closed
// after a short wait; and a new connection that finds the caps reached takes the place of the
// connection that has waited longest for a request or is still receiving one (its head or its
// body) for more than a moment, waiting (bounded) for one while none has: only a connection
// being answered, or just opened, holds its place. Nothing beyond the caps is held open, so
// the engine's own files never run short of descriptors.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qe {

class LoopbackServer;
struct ApiRequest;
struct ApiResponse;

class ApiServer {
public:
    struct Limits {
        size_t maxConnections = 64;
        size_t maxConnectionsPerClient = 48;
        // From a request's first byte (or a new connection's start) to its last.
        std::chrono::milliseconds requestTimeout{5000};
        // How long a kept-alive connection may wait for its next request.
        std::chrono::milliseconds keepAliveIdle{2000};
        // How long one write may wait for the client to take data.
        std::chrono::milliseconds writeTimeout{10000};
        int listenBacklog = 256;
        // How long a new connection keeps its place while its request arrives before a newcomer
        // may take it (an idle kept-alive one gives way at once).
        std::chrono::milliseconds displaceAfter{250};
        // How long an upload may go without a piece of its body before it is dropped (its
        // whole body has no time bound).
        std::chrono::milliseconds uploadSilence{30000};
    };

    // What one server answers, and where it listens.
    struct Routes {
        std::string host = "127.0.0.1";
        std::function<ApiResponse(const ApiRequest &)> handle;
        // Routes anyone may ask: a few at a time, each answer closing its connection.
        std::function<bool(const std::string &path)> tokenless;
    };

    // The loopback API.
    static ApiServer &instance();
    // Another server with the same client bounds (the phones' server).
    explicit ApiServer(Routes routes);
    ~ApiServer();
    // Starts once per process and returns the bound port; later calls return the same port.
    uint16_t start(uint16_t preferredPort);
    // Stops listening, closes every connection and waits (bounded) for the server's threads.
    void stop();
    uint16_t port() const;

    // Takes effect at the next start (tests).
    void setLimits(const Limits &limits);

private:
    ApiServer();
    Routes m_routes;
    mutable std::mutex m_mutex;
    std::unique_ptr<LoopbackServer> m_server;
    std::thread m_thread;
    std::shared_future<void> m_finished;
    uint16_t m_port = 0;
    Limits m_limits;
};

} // namespace qe
