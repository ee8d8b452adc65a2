#include "http/api_server.h"

#include "http/api_routes.h"
#include "abi/runtime.h"

#include <algorithm>
#include <atomic>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace qe {

namespace {

constexpr int kPortsToTry = 64;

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

void respond(const ApiResponse &api, httplib::Response &res)
{
    // A file answered 200 keeps the library's unset status, so it can turn a Range request
    // into a 206 with the matching Content-Range; set explicitly, a range would go out as 200.
    if (!(api.file && api.status == 200))
        res.status = api.status;
    for (const auto &[name, value] : api.headers)
        res.set_header(name, value);
    if (!api.file) {
        res.set_content(api.body, api.contentType);
        return;
    }
    auto file = std::make_shared<std::FILE *>(std::fopen(api.file->c_str(), "rb"));
    struct stat st {};
    if (!*file || ::fstat(::fileno(*file), &st) != 0) {
        if (*file)
            std::fclose(*file);
        res.status = 404;
        res.set_content("{\"error\":\"file_missing\"}", "application/json");
        return;
    }
    // The file is opened once, so what is served is the file as it was when the request came,
    // even when a new version is renamed over it meanwhile.
    res.set_content_provider(
        size_t(st.st_size), api.contentType,
        [file](size_t offset, size_t length, httplib::DataSink &sink) {
            char buffer[64 * 1024];
            if (std::fseek(*file, long(offset), SEEK_SET) != 0)
                return false;
            while (length > 0) {
                const size_t n = std::fread(buffer, 1, std::min(length, sizeof buffer), *file);
                if (n == 0)
                    return false;
                if (!sink.write(buffer, n))
                    return false;
                length -= n;
            }
            return true;
        },
        [file](bool) {
            if (*file)
                std::fclose(*file);
            *file = nullptr;
        });
}

} // namespace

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

uint16_t ApiServer::start(uint16_t preferredPort)
{
    std::lock_guard lock(m_mutex);
    if (m_server)
        return m_port;
    auto server = std::make_unique<httplib::Server>();
    // Plain SO_REUSEADDR: the library's default also sets SO_REUSEPORT, which would let a
    // second window process bind the same port and take half of the first one's requests.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server->set_payload_max_length(64 * 1024);
    server->set_read_timeout(10, 0);
    server->set_write_timeout(30, 0);
    server->set_keep_alive_max_count(100);

    httplib::Server *raw = server.get();
    auto boundPort = std::make_shared<std::atomic<uint16_t>>(0);
    auto handler = [boundPort](const httplib::Request &req, httplib::Response &res) {
        respond(handleApiRequest(toApiRequest(req, boundPort->load())), res);
    };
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
        if (server->bind_to_port("127.0.0.1", candidate))
            bound = candidate;
    }
    if (!bound)
        bound = server->bind_to_any_port("127.0.0.1");
    if (bound <= 0)
        throw Failure("Cannot listen on 127.0.0.1: no free port");
    m_port = uint16_t(bound);
    boundPort->store(m_port);
    m_server = std::move(server);
    m_thread = std::thread([raw] { raw->listen_after_bind(); });
    return m_port;
}

void ApiServer::stop()
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        server = std::move(m_server);
        thread = std::move(m_thread);
        m_port = 0;
    }
    if (server)
        server->stop();
    if (thread.joinable())
        thread.join();
}

} // namespace qe
