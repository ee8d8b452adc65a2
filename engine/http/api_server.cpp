#include "http/api_server.h"

#include "core/failure.h"
#include "core/log.h"
#include "http/api_routes.h"
#include "http/byte_ranges.h"
#include "http/mobile_pairing.h"
#include "http/web_import.h"
#include "crypto/qrx.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <httplib.h>
#include <list>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qe {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPortsToTry = 64;
constexpr size_t kKeepAliveMaxRequests = 100;

// ---- requests and responses

ApiRequest toApiRequest(const httplib::Request &req, uint16_t port)
{
    ApiRequest r;
    r.method = req.method;
    r.path = req.path;
    r.body = req.body;
    r.serverPort = port;
    for (const auto &[name, value] : req.headers) {
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        r.headers.emplace(std::move(key), value);
    }
    for (const auto &[name, value] : req.params)
        r.params.emplace(name, value);
    return r;
}

// What a file response sends: literal texts (multipart headers) and stretches of the file.
struct Piece {
    std::string text;
    ByteRange range;
};

bool sendFilePiece(std::FILE *file, uint64_t offset, uint64_t length, httplib::DataSink &sink)
{
    char buffer[64 * 1024];
    if (::fseeko(file, off_t(offset), SEEK_SET) != 0)
        return false;
    while (length > 0) {
        const size_t n = std::fread(buffer, 1, size_t(std::min<uint64_t>(length, sizeof buffer)), file);
        if (n == 0)
            return false;
        if (!sink.write(buffer, n))
            return false;
        length -= n;
    }
    return true;
}

// A stretch of an encrypted file's plaintext, decrypted as it goes out.
bool sendDecryptedPiece(qrx::Reader &reader, uint64_t offset, uint64_t length, httplib::DataSink &sink)
{
    struct Stopped {};
    try {
        reader.read(offset, length, [&](const unsigned char *data, size_t n) {
            if (!sink.write(reinterpret_cast<const char *>(data), n))
                throw Stopped{};
        });
    } catch (...) {
        return false;
    }
    return true;
}

void respondWithFile(const ApiResponse &api, const httplib::Request &req, httplib::Response &res)
{
    const std::shared_ptr<qrx::Reader> decrypted = api.decrypted;
    auto file = std::make_shared<std::FILE *>(decrypted ? nullptr : std::fopen(api.file->c_str(), "rb"));
    struct stat st {};
    if (!decrypted && (!*file || ::fstat(::fileno(*file), &st) != 0)) {
        if (*file)
            std::fclose(*file);
        res.status = 404;
        res.set_content("{\"error\":\"file_missing\"}", "application/json");
        return;
    }
    const uint64_t size = decrypted ? decrypted->size() : uint64_t(st.st_size);
    res.set_header("Accept-Ranges", "bytes");
    const RangePlan plan = planRanges(req.get_header_value("Range"), size);
    if (plan.kind == RangePlan::Kind::Unsatisfiable) {
        if (*file)
            std::fclose(*file);
        res.status = 416;
        res.set_header("Content-Range", "bytes */" + std::to_string(size));
        res.set_content("", "text/plain");
        return;
    }

    // The file is opened once, so what is served is the file as it was when the request came,
    // even when a new version is renamed over it meanwhile.
    auto pieces = std::make_shared<std::vector<Piece>>();
    std::string contentType = api.contentType;
    if (plan.kind == RangePlan::Kind::Full) {
        res.status = 200;
        pieces->push_back({{}, {0, size}});
    } else if (plan.ranges.size() == 1) {
        res.status = 206;
        res.set_header("Content-Range", contentRange(plan.ranges[0], size));
        pieces->push_back({{}, plan.ranges[0]});
    } else {
        res.status = 206;
        const std::string boundary = "quonta-" + std::to_string(size) + "-" + std::to_string(plan.ranges.size()) + "-parts";
        contentType = "multipart/byteranges; boundary=" + boundary;
        for (const auto &r : plan.ranges) {
            pieces->push_back({"--" + boundary + "\r\nContent-Type: " + api.contentType + "\r\nContent-Range: " +
                                   contentRange(r, size) + "\r\n\r\n",
                               {}});
            pieces->push_back({{}, r});
            pieces->push_back({"\r\n", {}});
        }
        pieces->push_back({"--" + boundary + "--\r\n", {}});
    }
    uint64_t total = 0;
    for (const auto &p : *pieces)
        total += p.text.size() + p.range.length;

    res.set_content_provider(
        size_t(total), contentType,
        [file, decrypted, pieces](size_t offset, size_t length, httplib::DataSink &sink) {
            // The library asks for what is left from `offset`; walk the pieces from there.
            uint64_t at = 0;
            for (const auto &p : *pieces) {
                const uint64_t pieceLength = p.text.size() + p.range.length;
                if (offset >= at + pieceLength) {
                    at += pieceLength;
                    continue;
                }
                const uint64_t skip = offset > at ? offset - at : 0;
                const uint64_t take = std::min<uint64_t>(pieceLength - skip, length);
                if (!p.text.empty()) {
                    if (!sink.write(p.text.data() + skip, size_t(take)))
                        return false;
                } else if (decrypted ? !sendDecryptedPiece(*decrypted, p.range.offset + skip, take, sink)
                                     : !sendFilePiece(*file, p.range.offset + skip, take, sink)) {
                    return false;
                }
                offset += size_t(take);
                length -= size_t(take);
                at += pieceLength;
                if (length == 0)
                    break;
            }
            return true;
        },
        [file](bool) {
            if (*file)
                std::fclose(*file);
            *file = nullptr;
        });
}

void respond(const ApiResponse &api, const httplib::Request &req, httplib::Response &res)
{
    for (const auto &[name, value] : api.headers)
        res.set_header(name, value);
    if (api.file && api.status == 200) {
        respondWithFile(api, req, res);
        return;
    }
    if (api.stream && api.status == 200) {
        res.status = 200;
        auto stream = api.stream;
        res.set_chunked_content_provider(api.contentType, [stream](size_t, httplib::DataSink &sink) {
            stream([&sink](const std::string &text) { return sink.is_writable() && sink.write(text.data(), text.size()); });
            sink.done();
            return true;
        });
        return;
    }
    res.status = api.status;
    res.set_content(api.body, api.contentType);
}

// ---- connections

// The server's own accounting of open connections: caps, and which one gives way.
class ConnectionTable {
public:
    struct Entry {
        int fd = -1;
        std::string client;
        bool waiting = true; // for a request's bytes (head or body), so it may give way to a newcomer
        bool idle = false;   // kept alive, between two requests
        Clock::time_point since = Clock::now();
        bool listed = false;
    };

    ConnectionTable(size_t total, size_t perClient, std::chrono::milliseconds displaceAfter, std::chrono::milliseconds admitWait)
        : m_total(total), m_perClient(perClient), m_displaceAfter(displaceAfter), m_admitWait(admitWait)
    {
    }

    // Lists `entry`. At a cap (the client's or the total) it takes the place of the connection of
    // the same client, or of anyone, that has waited longest for a request: an idle kept-alive
    // one at once, one still receiving its request once it has had `displaceAfter`, so a burst of
    // clients sending their requests at once queues here instead of closing each other. False
    // when nothing gives way within `admitWait`.
    bool admit(Entry &entry)
    {
        std::unique_lock lock(m_mutex);
        const auto until = Clock::now() + m_admitWait;
        for (;;) {
            if (m_stopped)
                return false;
            const auto now = Clock::now();
            size_t ofClient = 0;
            for (const Entry *e : m_entries)
                ofClient += e->client == entry.client;
            const bool clientRoom = ofClient < m_perClient || evictLocked(&entry.client, now);
            if (clientRoom && (m_entries.size() < m_total || evictLocked(nullptr, now))) {
                entry.listed = true;
                entry.since = now;
                m_entries.push_back(&entry);
                return true;
            }
            if (now >= until)
                return false;
            m_changed.wait_until(lock, std::min(until, nextDisplaceableLocked(now)));
        }
    }

    void setWaiting(Entry &entry, bool waiting, bool idle = false)
    {
        {
            std::lock_guard lock(m_mutex);
            entry.waiting = waiting;
            entry.idle = waiting && idle;
            entry.since = Clock::now();
        }
        m_changed.notify_all();
    }

    void remove(Entry &entry)
    {
        {
            std::lock_guard lock(m_mutex);
            if (entry.listed)
                m_entries.remove(&entry);
            entry.listed = false;
        }
        m_changed.notify_all();
    }

    // Ends every connection (their threads see the end at once) and admits no more.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
            for (Entry *e : m_entries) {
                ::shutdown(e->fd, SHUT_RDWR);
                e->listed = false;
            }
            m_entries.clear();
        }
        m_changed.notify_all();
    }

private:
    bool displaceable(const Entry &e, Clock::time_point now) const
    {
        return e.waiting && (e.idle || now - e.since >= m_displaceAfter);
    }

    Clock::time_point nextDisplaceableLocked(Clock::time_point now) const
    {
        Clock::time_point next = Clock::time_point::max();
        for (const Entry *e : m_entries)
            if (e->waiting)
                next = std::min(next, std::max(now, e->since + m_displaceAfter));
        return next;
    }

    bool evictLocked(const std::string *client, Clock::time_point now)
    {
        Entry *oldest = nullptr;
        for (Entry *e : m_entries)
            if (displaceable(*e, now) && (!client || e->client == *client) && (!oldest || e->since < oldest->since))
                oldest = e;
        if (!oldest)
            return false;
        // The owner thread closes the descriptor only after remove(), which takes this lock,
        // so the descriptor is still this connection's.
        ::shutdown(oldest->fd, SHUT_RDWR);
        oldest->listed = false;
        m_entries.remove(oldest);
        logDebug(lcApiServer, "a connection waiting for its request gave way to a new one");
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::list<Entry *> m_entries;
    size_t m_total, m_perClient;
    std::chrono::milliseconds m_displaceAfter, m_admitWait;
    bool m_stopped = false;
};

// The connection this thread serves: the request handler marks it busy once the whole request
// (body included) is in, so a client that dribbles its body still gives way to a newcomer.
struct Serving {
    ConnectionTable *table = nullptr;
    ConnectionTable::Entry *entry = nullptr;
};
thread_local Serving t_serving;
// Set by a response that ends its connection (a tokenless route's), so the slot goes at once.
thread_local bool t_closeAfterResponse = false;

void markAnswering()
{
    if (t_serving.table)
        t_serving.table->setWaiting(*t_serving.entry, false);
}

// Tokenless routes answer anyone on this machine: a few run at a time, and a request waiting for
// its turn still counts as waiting for its request, so a newcomer (the application's own
// request) may take its place. However many local programs ask them, they hold no more of the
// server than that.
class TokenlessTurns {
public:
    static constexpr int kAtOnce = 4;
    bool take(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        if (!m_free.wait_for(lock, wait, [this] { return m_running < kAtOnce; }))
            return false;
        ++m_running;
        return true;
    }
    void give()
    {
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_free.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    int m_running = 0;
};

// Waits until `fd` is readable, the deadline passes (false) or the connection is shut down
// (readable: the read then sees the end).
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(std::min<long long>(left, 1000)));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

// A connection's socket as the HTTP library reads and writes it: every read of a request is
// bounded by one deadline for the whole request.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int fd, std::chrono::milliseconds writeTimeout) : m_fd(fd), m_writeTimeout(writeTimeout) {}

    void setDeadline(Clock::time_point deadline) { m_deadline = deadline; }
    bool hasBufferedBytes() const { return m_begin < m_end; }

    bool is_readable() const override { return hasBufferedBytes() || waitFor(m_fd, POLLIN, m_deadline); }
    bool is_writable() const override { return waitFor(m_fd, POLLOUT, Clock::now() + m_writeTimeout); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (!hasBufferedBytes()) {
            if (!waitFor(m_fd, POLLIN, m_deadline))
                return -1;
            ssize_t n;
            do {
                n = ::recv(m_fd, m_buffer, sizeof m_buffer, 0);
            } while (n < 0 && errno == EINTR);
            if (n <= 0)
                return n;
            m_begin = 0;
            m_end = size_t(n);
        }
        const size_t n = std::min(size, m_end - m_begin);
        std::memcpy(ptr, m_buffer + m_begin, n);
        m_begin += n;
        return ssize_t(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        ssize_t n;
        do {
            n = ::send(m_fd, ptr, size, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        return n;
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override { address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string &ip, int &port) const override { address(::getsockname, ip, port); }
    socket_t socket() const override { return m_fd; }

private:
    template<class Fn> void address(Fn fn, std::string &ip, int &port) const
    {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        ip.clear();
        port = -1;
        if (fn(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0 || addr.ss_family != AF_INET)
            return;
        const auto *in = reinterpret_cast<const sockaddr_in *>(&addr);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(in->sin_port);
    }

    int m_fd;
    std::chrono::milliseconds m_writeTimeout;
    Clock::time_point m_deadline = Clock::now();
    char m_buffer[4096];
    size_t m_begin = 0, m_end = 0;
};

// Set while the accept thread hands over a connection the server has no room for.
thread_local bool t_refuseConnection = false;

// The stream of the request this thread reads: an upload moves its deadline along with every
// piece that arrives, where every other request has one deadline for the whole of it.
thread_local DeadlineStream *t_stream = nullptr;


// Runs connections on threads started as needed, at most `maxThreads`. At most `maxQueued`
// accepted connections wait for a thread: past that the accepting thread waits for room, so the
// connections of a burst wait in the listen backlog (the kernel's, no descriptor of ours) and
// none is turned away; the threads' own admission makes room for a newcomer.
class ConnectionThreads : public httplib::TaskQueue {
public:
    ConnectionThreads(size_t maxThreads, size_t maxQueued) : m_maxThreads(maxThreads), m_maxQueued(maxQueued) {}
    ~ConnectionThreads() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        std::unique_lock lock(m_mutex);
        if (m_stopping) {
            lock.unlock();
            refuse(fn);
            return;
        }
        m_room.wait(lock, [this] { return m_stopping || m_jobs.size() < m_maxQueued; });
        if (m_stopping) {
            lock.unlock();
            refuse(fn);
            return;
        }
        m_jobs.push_back(std::move(fn));
        if (m_idle < m_jobs.size() && m_threads.size() < m_maxThreads)
            m_threads.emplace_back([this] { run(); });
        m_wake.notify_one();
    }

    void shutdown() override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping && m_threads.empty())
                return;
            m_stopping = true;
        }
        m_wake.notify_all();
        m_room.notify_all();
        // Every connection was shut down first, so each thread finishes its request quickly.
        for (auto &t : m_threads)
            if (t.joinable())
                t.join();
        m_threads.clear();
    }

private:
    // Runs the connection's job on this (the accepting) thread, which only closes it.
    static void refuse(const std::function<void()> &job)
    {
        t_refuseConnection = true;
        job();
        t_refuseConnection = false;
    }

    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                ++m_idle;
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                --m_idle;
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            m_room.notify_one();
            try {
                job();
            } catch (...) {
                logWarning(lcApiServer, "a connection ended with an exception");
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_room;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    size_t m_maxThreads, m_maxQueued;
    bool m_stopping = false;
};

std::string peerAddress(int fd)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0 || addr.ss_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(&addr)->sin_addr, text, sizeof text);
    return text;
}

} // namespace

// The HTTP library's server with the connection handling above in place of its own.
class LoopbackServer : public httplib::Server {
public:
    explicit LoopbackServer(const ApiServer::Limits &limits)
        : m_limits(limits),
          m_table(limits.maxConnections, limits.maxConnectionsPerClient, limits.displaceAfter, limits.requestTimeout)
    {
        const size_t threads = limits.maxConnections + 8; // evicted connections finishing
        new_task_queue = [threads] { return new ConnectionThreads(threads, 32); };
    }

    // The library's own listen backlog is 5; a burst of clients must not be turned away.
    void widenBacklog() { ::listen(svr_sock_, m_limits.listenBacklog); }

    // Unlike stop(), works also before the listening thread has started: the accept loop
    // then never begins.
    void halt()
    {
        const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
        if (sock != INVALID_SOCKET) {
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
        }
        m_table.stop();
    }

private:
    static void refuse(socket_t sock)
    {
        static const char reply[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(sock, reply, sizeof reply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
    }

    bool process_and_close_socket(socket_t sock) override
    {
        if (t_refuseConnection) {
            refuse(sock);
            return false;
        }
        ConnectionTable::Entry entry;
        entry.fd = sock;
        entry.client = peerAddress(sock);
        if (!m_table.admit(entry)) {
            refuse(sock);
            return false;
        }
        DeadlineStream stream(sock, m_limits.writeTimeout);
        t_serving = {&m_table, &entry};
        t_stream = &stream;
        bool ok = true;
        for (size_t served = 0; served < kKeepAliveMaxRequests && svr_sock_ != INVALID_SOCKET; ++served) {
            m_table.setWaiting(entry, true, served > 0);
            t_closeAfterResponse = false;
            // A new connection has the request time for its whole first request; a kept-alive
            // one the idle time for the first byte of its next.
            const auto start = Clock::now();
            if (served > 0 && !stream.hasBufferedBytes() && !waitFor(sock, POLLIN, start + m_limits.keepAliveIdle))
                break;
            const auto deadline = (served > 0 ? Clock::now() : start) + m_limits.requestTimeout;
            stream.setDeadline(deadline);
            bool closed = false;
            ok = process_request(stream, served + 1 == kKeepAliveMaxRequests, closed, [](httplib::Request &req) {
                // Ranges are ours to answer (see respondWithFile), never the library's.
                req.ranges.clear();
            });
            // A request that ran out of time (its body cut short) leaves nothing worth keeping.
            if (!ok || closed || t_closeAfterResponse || Clock::now() >= deadline)
                break;
        }
        t_serving = {};
        t_stream = nullptr;
        m_table.remove(entry);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    ApiServer::Limits m_limits;
    ConnectionTable m_table;
};

ApiServer::ApiServer() : m_routes{"127.0.0.1", handleApiRequest, isTokenlessRoute} {}

ApiServer::ApiServer(Routes routes) : m_routes(std::move(routes)) {}

ApiServer::~ApiServer()
{
    stop();
}

ApiServer &ApiServer::instance()
{
    static ApiServer *server = new ApiServer();
    return *server;
}

uint16_t ApiServer::port() const
{
    std::lock_guard lock(m_mutex);
    return m_port;
}

void ApiServer::setLimits(const Limits &limits)
{
    std::lock_guard lock(m_mutex);
    m_limits = limits;
}

uint16_t ApiServer::start(uint16_t preferredPort)
{
    std::lock_guard lock(m_mutex);
    if (m_server)
        return m_port;
    auto server = std::make_unique<LoopbackServer>(m_limits);
    // Plain SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a
    // second window process bind the same port and take half of the first one's requests.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Small bodies everywhere; an authorised import or upload may send more, which is checked
    // from its head before the body is read (an upload's body is never held whole).
    server->set_payload_max_length(kUploadMaxBody);
    server->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        const size_t declared = req.has_header("Content-Length") ? size_t(std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10)) : 0;
        const bool chunked = req.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
        if (declared <= kSmallBodyLimit && !chunked)
            return httplib::Server::HandlerResponse::Unhandled;
        httplib::Request head = req;
        head.body.clear();
        if (auto refused = refuseBeforeBody(toApiRequest(head, uint16_t(req.local_port)), chunked ? kWebImportMaxBody + 1 : declared)) {
            respond(*refused, req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A reply's head and body go out as two writes: without this the body waits for the client's
    // delayed acknowledgement of the head (40 ms on Linux) on every kept-alive connection.
    server->set_tcp_nodelay(true);
    // Only what the library writes into its Keep-Alive header; the connection loop enforces both.
    server->set_keep_alive_max_count(kKeepAliveMaxRequests);
    server->set_keep_alive_timeout(std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(m_limits.keepAliveIdle).count()));

    LoopbackServer *raw = server.get();
    auto boundPort = std::make_shared<std::atomic<uint16_t>>(0);
    auto turns = std::make_shared<TokenlessTurns>();
    const auto turnWait = m_limits.requestTimeout;
    const Routes routes = m_routes;
    auto handler = [boundPort, turns, turnWait, routes](const httplib::Request &req, httplib::Response &res) {
        const bool tokenless = routes.tokenless && routes.tokenless(req.path);
        if (tokenless && !turns->take(turnWait)) {
            t_closeAfterResponse = true;
            res.status = 503;
            res.set_header("Connection", "close");
            res.set_content("{\"error\":\"busy\"}", "application/json");
            return;
        }
        markAnswering();
        ApiResponse answer;
        try {
            answer = routes.handle(toApiRequest(req, boundPort->load()));
        } catch (...) {
            if (tokenless)
                turns->give();
            throw;
        }
        if (tokenless)
            turns->give();
        t_closeAfterResponse = answer.closeConnection;
        respond(answer, req, res);
    };
    // An upload's body goes to its file piece by piece as it arrives, each piece within the
    // upload's silence bound of the one before, instead of into memory within the request time.
    const auto uploadSilence = m_limits.uploadSilence;
    server->Post(kUploadPath, [uploadSilence](const httplib::Request &req, httplib::Response &res,
                                              const httplib::ContentReader &reader) {
        markAnswering();
        const auto quietUntil = [uploadSilence] {
            if (t_stream)
                t_stream->setDeadline(Clock::now() + uploadSilence);
        };
        quietUntil();
        const ApiResponse answer = handleUploadRequest(toApiRequest(req, uint16_t(req.local_port)), [&](const UploadPieces &piece) {
            return reader([&](const char *data, size_t size) {
                quietUntil();
                return piece(data, size);
            });
        });
        // Whatever of the body is left unread (a refusal) is not worth reading: the connection ends.
        t_closeAfterResponse = true;
        respond(answer, req, res);
    });
    // Every method and path goes through one handler, so unknown ones answer like missing ones.
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    server->Delete(".*", handler);
    server->Patch(".*", handler);
    server->Options(".*", handler);
    server->set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        res.status = 500;
        res.set_content("{\"error\":\"internal_error\"}", "application/json");
    });

    int bound = 0;
    for (int i = 0; i < kPortsToTry && !bound; ++i) {
        const int candidate = int(preferredPort) + i;
        if (candidate <= 0 || candidate > 65535)
            break;
        if (server->bind_to_port(m_routes.host, candidate))
            bound = candidate;
    }
    if (!bound)
        bound = server->bind_to_any_port(m_routes.host);
    if (bound <= 0)
        throw Failure("Cannot listen on " + m_routes.host + ": no free port");
    server->widenBacklog();
    m_port = uint16_t(bound);
    boundPort->store(m_port);
    m_server = std::move(server);
    auto finished = std::make_shared<std::promise<void>>();
    m_finished = finished->get_future().share();
    m_thread = std::thread([raw, finished] {
        raw->listen_after_bind();
        finished->set_value();
    });
    return m_port;
}

void ApiServer::stop()
{
    std::unique_ptr<LoopbackServer> server;
    std::thread thread;
    std::shared_future<void> finished;
    {
        std::lock_guard lock(m_mutex);
        server = std::move(m_server);
        thread = std::move(m_thread);
        finished = m_finished;
        m_port = 0;
    }
    if (server)
        server->halt();
    // The change streams wait for news, not for their sockets: they end now, so every thread
    // of the server can be joined.
    if (this == &instance())
        endPairingStreams();
    if (!thread.joinable())
        return;
    if (finished.wait_for(std::chrono::seconds(15)) == std::future_status::ready) {
        thread.join();
        return;
    }
    // A request handler that does not come back must not hang the process's shutdown: leave
    // the thread and the server it uses behind.
    logWarning(lcApiServer, "the server did not stop within 15 s; left running");
    thread.detach();
    (void)server.release();
}

} // namespace qe
