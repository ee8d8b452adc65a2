// The engine's process-wide runtime: the host's post function, the worker threads that
// run asynchronous calls, and the table of engine functions.
#pragma once

#include "engine_dispatch.h"
#include "quonta_bridge.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qe {

// A failure the caller sees as the engine's error text.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Runtime {
public:
    static Runtime &instance();

    void setPost(QuontaPostFn post) { m_post.store(post); }
    bool post(int64_t port, const std::vector<uint8_t> &bytes);

    Handlers &handlers() { return m_handlers; }
    // Runs `job` on a worker thread. Workers are bounded by the machine's cores.
    void submit(std::function<void()> job);
    void shutdown();

    // Runs function `id` on already copied arguments and returns the reply bytes.
    std::vector<uint8_t> call(int32_t id, const uint8_t *args, size_t length);

private:
    Runtime();
    void workerLoop();

    std::atomic<QuontaPostFn> m_post{nullptr};
    Handlers m_handlers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_workers;
    bool m_stopping = false;
    std::once_flag m_shutdownOnce;
};

std::vector<uint8_t> errorReply(const std::string &message);
std::vector<uint8_t> abortReply(const std::string &message);

} // namespace qe
