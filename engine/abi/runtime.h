// The engine's process-wide runtime: the host's post function, the worker threads that
// run asynchronous calls, the lower-priority background threads that bulk work is spread
// over, the relay that keeps what those threads post in order, and the table of engine
// functions.
#pragma once

#include "core/failure.h"
#include "engine_dispatch.h"
#include "quonta_bridge.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qe {

class Runtime {
public:
    static Runtime &instance();

    void setPost(QuontaPostFn post) { m_post.store(post); }
    bool post(int64_t port, const std::vector<uint8_t> &bytes);

    // Posts a final message (a call's reply, a stream's error or end). One per port, always:
    // a second final message for a port that already had one is dropped.
    bool postFinal(int64_t port, const std::vector<uint8_t> &bytes);

    Handlers &handlers() { return m_handlers; }
    // Runs `job` on a worker thread. Workers are bounded by the machine's cores. Returns false
    // (and drops the job) once the runtime is shutting down. An exception a job lets out is
    // logged and goes no further, so it never ends the process.
    bool submit(std::function<void()> job);
    // Runs `job` on a background thread: as many as the cores, made on first use, each at a
    // lower scheduling priority than the process's other threads. Bulk file work (imports) goes
    // there, so that while it keeps every core busy the window's thread still gets a processor
    // as soon as it wakes. Returns false (and drops the job) once the runtime is shutting down.
    bool submitBackground(std::function<void()> job);
    void shutdown();

    // Runs function `id` on already copied arguments and returns the reply bytes, once every
    // message posted before it returns reached the host. Never throws: every failure becomes an
    // error or abort reply.
    std::vector<uint8_t> call(int32_t id, const uint8_t *args, size_t length);
    // Runs function `id` on a worker and posts its one reply to `replyPort`. Takes ownership of
    // `args` (malloc'ed by the host through engine_buffer_new). Calls of an ordered module (the
    // settings) run one at a time in the order they arrived, so a caller that issues two writes
    // of one key back to back without waiting keeps the second; other calls run side by side.
    void callAsync(int32_t id, int64_t replyPort, uint8_t *args, size_t length);

private:
    // One asynchronous call waiting for its turn on an ordered lane.
    struct QueuedCall {
        int32_t id = 0;
        int64_t replyPort = 0;
        uint8_t *args = nullptr;
        size_t length = 0;
    };
    // Calls that must take effect in issue order; at most one worker drains it at a time.
    struct Lane {
        std::mutex mutex;
        std::deque<QueuedCall> calls;
        bool draining = false;
    };

    // Threads taking jobs from one queue; at shutdown they finish what is queued, then end.
    struct Pool {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        std::vector<std::thread> threads;
        bool stopping = false;
    };

    Runtime();
    bool submitTo(Pool &pool, std::function<void()> job);
    static void workerLoop(Pool &pool);
    static void stop(Pool &pool);
    void runCall(const QueuedCall &call);
    void drain(Lane &lane);

    std::atomic<QuontaPostFn> m_post{nullptr};
    Handlers m_handlers;
    // Messages posted by background threads, handed to the host by a thread of default
    // priority: posting takes locks the window's thread takes too, and a background thread
    // that lost its processor while holding one would stall the window for as long.
    struct Relay {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::pair<int64_t, std::vector<uint8_t>>> messages;
        uint64_t queued = 0;    // ever
        uint64_t delivered = 0; // ever, in the order queued; below `queued` while one is queued or being posted
        std::condition_variable drained;
        std::thread thread;
        bool stopping = false;
    };
    bool postNow(int64_t port, const std::vector<uint8_t> &bytes);
    // call() without waiting for the relay.
    std::vector<uint8_t> answer(int32_t id, const uint8_t *args, size_t length);
    void relayLoop();

    Pool m_calls;
    Pool m_background;
    Relay m_relay;
    std::once_flag m_backgroundStarted;
    std::once_flag m_shutdownOnce;
    // Ports that had their final message, the newest kept (the host never reuses a port).
    std::mutex m_finishedMutex;
    std::unordered_set<int64_t> m_finished;
    std::deque<int64_t> m_finishedOrder;
    Lane m_settingsLane;
};

// Reply messages; the text is made valid UTF-8 (invalid bytes become U+FFFD) on the way out.
std::vector<uint8_t> errorReply(const std::string &message, EngineErrorCode code = EngineErrorCode::unspecified);
std::vector<uint8_t> abortReply(const std::string &message);

} // namespace qe
