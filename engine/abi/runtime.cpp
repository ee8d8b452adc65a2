#include "abi/runtime.h"
#include "core/app_state.h"

#include "abi/modules.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <string_view>
#include <system_error>

namespace qe {

Runtime &Runtime::instance()
{
    // Never destroyed: host threads may call in while the process exits.
    static Runtime *runtime = new Runtime();
    return *runtime;
}

Runtime::Runtime()
{
    registerModules(m_handlers, AppState::instance());
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
        m_calls.threads.emplace_back([this] { workerLoop(m_calls); });
}

namespace {
// Set on the background threads: what they post goes through the relay.
thread_local bool t_background = false;

// Bulk work decodes pictures on every background thread, each allocating and freeing blocks of
// tens of megabytes. glibc raises its mmap threshold to the largest block freed (up to 32 MiB)
// and its trim threshold to twice that, so after the first large picture every thread's arena
// kept up to 64 MiB of freed pixels for good. A fixed threshold hands every block of a megabyte
// or more back to the system as soon as it is freed.
void returnLargeBlocksWhenFreed()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}
} // namespace

bool Runtime::post(int64_t port, const std::vector<uint8_t> &bytes)
{
    {
        std::unique_lock lock(m_relay.mutex);
        // Behind a relayed message, a message of any thread waits its turn, so that what a
        // background thread posted before it handed its work back stays first.
        if ((t_background || m_relay.delivered < m_relay.queued) && m_relay.thread.joinable() && !m_relay.stopping) {
            m_relay.messages.emplace_back(port, bytes);
            ++m_relay.queued;
            lock.unlock();
            m_relay.wake.notify_one();
            return true; // the client's answer is not known here: counted as delivered
        }
    }
    return postNow(port, bytes);
}

bool Runtime::postNow(int64_t port, const std::vector<uint8_t> &bytes)
{
    QuontaPostFn fn = m_post.load();
    if (!fn)
        return false;
    QuontaHostMessage message{QUONTA_MESSAGE_BYTES, 0, int64_t(bytes.size()), bytes.data()};
    return fn(port, &message);
}

bool Runtime::postFinal(int64_t port, const std::vector<uint8_t> &bytes)
{
    constexpr size_t kRemembered = 16384;
    {
        std::lock_guard lock(m_finishedMutex);
        if (!m_finished.insert(port).second) {
            logWarning(lcRuntime, "dropped a second final reply to port ", std::to_string(port));
            return false;
        }
        m_finishedOrder.push_back(port);
        if (m_finishedOrder.size() > kRemembered) {
            m_finished.erase(m_finishedOrder.front());
            m_finishedOrder.pop_front();
        }
    }
    return post(port, bytes);
}

bool Runtime::submit(std::function<void()> job)
{
    return submitTo(m_calls, std::move(job));
}

namespace {

// Background threads yield to the process's other threads (the window's above all): 10 nice
// steps below them weigh about a tenth of their share when both want a processor, and cost
// nothing while the others sleep. The steps count from the thread's own value, so a program
// started under `nice` still yields within itself; lowering is always allowed, where setting a
// fixed value below its start would be a raise, which is refused.
void lowerThisThreadsPriority()
{
#ifdef __linux__
    constexpr int kBackgroundSteps = 10;
    constexpr int kLowestNice = 19;
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, id_t(gettid()));
    const int lowered = std::min(kLowestNice, (errno != 0 ? 0 : current) + kBackgroundSteps);
    if (setpriority(PRIO_PROCESS, id_t(gettid()), lowered) != 0)
        logWarning(lcRuntime, "a background thread keeps the default priority");
#endif
}

} // namespace

bool Runtime::submitBackground(std::function<void()> job)
{
    std::call_once(m_backgroundStarted, [this] {
        std::lock_guard lock(m_background.mutex);
        if (m_background.stopping)
            return;
        returnLargeBlocksWhenFreed();
        const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            m_background.threads.emplace_back([this] {
                t_background = true;
                lowerThisThreadsPriority();
                workerLoop(m_background);
            });
        std::lock_guard relayLock(m_relay.mutex);
        m_relay.thread = std::thread([this] { relayLoop(); });
    });
    return submitTo(m_background, std::move(job));
}

bool Runtime::submitTo(Pool &pool, std::function<void()> job)
{
    {
        std::lock_guard lock(pool.mutex);
        if (pool.stopping || pool.threads.empty())
            return false;
        pool.jobs.push_back(std::move(job));
    }
    pool.wake.notify_one();
    return true;
}

void Runtime::workerLoop(Pool &pool)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(pool.mutex);
            pool.wake.wait(lock, [&pool] { return pool.stopping || !pool.jobs.empty(); });
            if (pool.jobs.empty())
                return;
            job = std::move(pool.jobs.front());
            pool.jobs.pop_front();
        }
        // The job boundary: whatever a job lets out stops here, never at std::terminate.
        try {
            job();
        } catch (const std::exception &e) {
            logWarning(lcRuntime, "a background job failed: ", e.what());
        } catch (...) {
            logWarning(lcRuntime, "a background job failed with an unknown exception");
        }
    }
}

void Runtime::runCall(const QueuedCall &queued)
{
    std::vector<uint8_t> reply;
    try {
        // The reply is posted, so it queues behind whatever the call relayed: no need to wait
        // for the relay as call() does.
        reply = answer(queued.id, queued.args, queued.length);
    } catch (...) {
        // answer() answers every failure itself; this is the last line for what it cannot
        // (memory running out while it builds the reply).
        reply = abortReply("The engine could not answer this call");
    }
    std::free(queued.args);
    postFinal(queued.replyPort, reply);
}

namespace {

// The modules whose calls take effect in issue order: a setting written twice in a row must
// keep the second value, and a read issued after a write must see it.
bool isOrdered(int32_t id)
{
    const FunctionInfo *info = findFunction(id);
    if (!info || std::string_view(info->module) != "settings")
        return false;
    // A master password change or removal may decrypt every file; the settings reads and writes
    // must not queue behind it (those two refuse a second master-password call themselves).
    const std::string_view name(info->name);
    return name != "changeMasterPassword" && name != "disableMasterPassword";
}

} // namespace

void Runtime::drain(Lane &lane)
{
    for (;;) {
        QueuedCall next;
        {
            std::lock_guard lock(lane.mutex);
            if (lane.calls.empty()) {
                lane.draining = false;
                return;
            }
            next = lane.calls.front();
            lane.calls.pop_front();
        }
        runCall(next);
    }
}

void Runtime::callAsync(int32_t id, int64_t replyPort, uint8_t *args, size_t length)
{
    const QueuedCall queued{id, replyPort, args, length};
    if (isOrdered(id)) {
        Lane &lane = m_settingsLane;
        {
            std::lock_guard lock(lane.mutex);
            lane.calls.push_back(queued);
            if (lane.draining)
                return; // the worker draining the lane runs it after the ones before it
            lane.draining = true;
        }
        if (submit([this, &lane] { drain(lane); }))
            return;
        // Shutting down: every call still waiting on the lane is answered, none is lost.
        std::deque<QueuedCall> left;
        {
            std::lock_guard lock(lane.mutex);
            left.swap(lane.calls);
            lane.draining = false;
        }
        for (const QueuedCall &call : left) {
            std::free(call.args);
            postFinal(call.replyPort, abortReply("The engine is shutting down"));
        }
        return;
    }
    if (!submit([this, queued] { runCall(queued); })) {
        std::free(args);
        postFinal(replyPort, abortReply("The engine is shutting down"));
    }
}

void Runtime::shutdown()
{
    std::call_once(m_shutdownOnce, [this] {
        shutdownModules(AppState::instance());
        // Calls first: one still running may be waiting on background jobs, which finish
        // what is queued before they end.
        stop(m_calls);
        // A background pool started from here on stays empty.
        std::call_once(m_backgroundStarted, [] {});
        stop(m_background);
        {
            std::lock_guard lock(m_relay.mutex);
            m_relay.stopping = true;
        }
        m_relay.wake.notify_all();
        if (m_relay.thread.joinable())
            m_relay.thread.join();
        m_post.store(nullptr);
    });
}

void Runtime::relayLoop()
{
    std::unique_lock lock(m_relay.mutex);
    for (;;) {
        m_relay.wake.wait(lock, [this] { return m_relay.stopping || !m_relay.messages.empty(); });
        if (m_relay.messages.empty())
            return;
        // A message counts as delivered only once it is posted, so later posts queue behind
        // the one in flight too.
        const auto [port, bytes] = std::move(m_relay.messages.front());
        m_relay.messages.pop_front();
        lock.unlock();
        postNow(port, bytes);
        lock.lock();
        ++m_relay.delivered;
        m_relay.drained.notify_all();
    }
}

void Runtime::stop(Pool &pool)
{
    {
        std::lock_guard lock(pool.mutex);
        pool.stopping = true;
    }
    pool.wake.notify_all();
    for (auto &t : pool.threads)
        if (t.joinable())
            t.join();
}

std::vector<uint8_t> errorReply(const std::string &message, EngineErrorCode code)
{
    // The one place error texts are encoded: texts that quote outside input (a path, a name)
    // may carry bytes the client cannot decode.
    Writer w;
    w.putU8(1);
    Coder<std::string>::write(w, toValidUtf8(message));
    w.putI32(int32_t(code)); // EngineErrorCode, after the text
    return w.take();
}

std::vector<uint8_t> abortReply(const std::string &message)
{
    const std::string text = toValidUtf8(message);
    Writer w;
    w.putU8(3);
    w.putI32(int32_t(text.size()));
    w.putBytes(text.data(), text.size());
    return w.take();
}

std::vector<uint8_t> Runtime::call(int32_t id, const uint8_t *args, size_t length)
{
    std::vector<uint8_t> reply = answer(id, args, length);
    // What the call posted through the relay (a stream's items and its end) reaches the host
    // before the call returns, as when the call posted it itself.
    std::unique_lock lock(m_relay.mutex);
    const uint64_t posted = m_relay.queued;
    m_relay.drained.wait(lock, [&] { return m_relay.delivered >= posted; });
    return reply;
}

std::vector<uint8_t> Runtime::answer(int32_t id, const uint8_t *args, size_t length)
{
    const FunctionInfo *info = findFunction(id);
    if (!info)
        return abortReply("Unknown engine function id " + std::to_string(id));
    StreamSink sink;
    if (info->kind == CallKind::Stream) {
        try {
            Reader peek(args, length);
            sink = StreamSink::fromText(Coder<std::string>::read(peek));
        } catch (const std::exception &) {
        }
    }
    auto fail = [&](const std::string &message, EngineErrorCode code = EngineErrorCode::unspecified) {
        // A stream hears about its failure before it ends, so a failed job never looks finished.
        if (info->kind == CallKind::Stream)
            sink.error(message);
        return info->error == ErrorKind::None ? abortReply(message) : errorReply(message, code);
    };
    try {
        Reader r(args, length);
        Writer reply;
        invoke(m_handlers, id, r, reply);
        if (info->kind == CallKind::Stream)
            sink.end();
        return reply.take();
    } catch (const Failure &e) {
        return fail(e.what(), e.code);
    } catch (const NotImplemented &e) {
        return fail(e.what(), EngineErrorCode::notImplemented);
    } catch (const InvalidText &) {
        return fail(std::string("Invalid text: ") + info->name + " takes only valid UTF-8 text");
    } catch (const WireError &e) {
        return fail(std::string("Malformed arguments for ") + info->name + ": " + e.what());
    } catch (const std::system_error &e) {
        return fail(std::string(info->name) + " failed: " + e.what(), systemErrorCode(e.code()));
    } catch (const std::exception &e) {
        return fail(std::string(info->name) + " failed: " + e.what());
    } catch (...) {
        return fail(std::string(info->name) + " failed");
    }
}

StreamSink StreamSink::fromText(const std::string &text)
{
    char *end = nullptr;
    const long long port = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0')
        throw WireError("the stream sink is not a port number");
    return StreamSink(port);
}

bool StreamSink::add(const std::string &item) const
{
    Writer w;
    w.putU8(0);
    Coder<std::string>::write(w, item);
    return m_port != 0 && Runtime::instance().post(m_port, w.bytes());
}

bool StreamSink::addValue(const std::vector<uint8_t> &encoded) const
{
    Writer w;
    w.putU8(0);
    w.putBytes(encoded.data(), encoded.size());
    return m_port != 0 && Runtime::instance().post(m_port, w.bytes());
}

bool StreamSink::error(const std::string &message) const
{
    return m_port != 0 && finish(errorReply(message));
}

bool StreamSink::end() const
{
    return m_port != 0 && finish(std::vector<uint8_t>{2});
}

bool StreamSink::finish(const std::vector<uint8_t> &message) const
{
    return Runtime::instance().postFinal(m_port, message);
}

} // namespace qe
