// Random bytes against what the engine reads from outside: the wire arguments of every engine
// function (decoded into harmless handlers, so nothing on disk changes), the loopback API's
// route handling with and without valid credentials, and raw bytes sent to the live server.
#include "http/api_routes.h"
#include "http/api_server.h"
#include "core/app_state.h"
#include "engine_harness.h"
#include "import/importer.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

template<class R, class... A> void fill(std::function<R(A...)> &slot)
{
    slot = [](A...) -> R {
        if constexpr (!std::is_void_v<R>)
            return R{};
    };
}

struct World {
    qe::Handlers handlers;
    fixtures::TempDir dir;
    std::string libraryId, token, assetId;
    uint16_t port = 0;

    World()
    {
#define X(name) fill(handlers.name);
#include "fuzz_handler_names.inc"
#undef X
        harness::installPostBox();
        qe::AppState::instance().setAppDataDir(dir / "app");
        qe::AppState::instance().createLibrary(dir.path().string(), "Fuzz.quonta");
        auto lib = qe::AppState::instance().library();
        libraryId = lib->id();
        fixtures::writeJpeg(dir / "a.jpg", 64, 48, {200, 0, 0}, {0, 0, 200});
        assetId = qe::runImport(lib, {{(dir / "a.jpg").string()}, std::nullopt, std::nullopt, qe::ImportMode::managed, true}, {})
                      .at(0)
                      .id;
        token = harness::result<std::string>(harness::call("desktopLibrarySession", libraryId));
        port = qe::ApiServer::instance().start(45000);
    }
};

World &world()
{
    static World *w = new World();
    return *w;
}

std::vector<std::string> split(const uint8_t *data, size_t size, char sep)
{
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (char(data[i]) == sep)
            parts.emplace_back();
        else
            parts.back() += char(data[i]);
    }
    return parts;
}

void fuzzArguments(const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    const auto &functions = qe::allFunctions();
    const auto &f = functions[(size_t(data[0]) << 8 | data[1]) % functions.size()];
    qe::Reader reader(data + 2, size - 2);
    qe::Writer reply;
    try {
        qe::invoke(world().handlers, f.id, reader, reply);
    } catch (const std::exception &) {
    }
}

void fuzzRoutes(const uint8_t *data, size_t size, bool credentials)
{
    World &w = world();
    const auto parts = split(data, size, '\0');
    qe::ApiRequest req;
    req.serverPort = w.port;
    req.method = parts.size() > 0 ? parts[0] : "GET";
    req.path = parts.size() > 1 ? parts[1] : "/";
    // Paths that start right reach deeper code more often.
    if (!req.path.empty() && req.path[0] == '@')
        req.path = "/api/assets/" + w.assetId + "/" + req.path.substr(1);
    req.body = parts.size() > 2 ? parts[2] : "";
    for (size_t i = 3; i < parts.size(); ++i) {
        const auto eq = parts[i].find('=');
        const std::string key = parts[i].substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : parts[i].substr(eq + 1);
        (i % 2 ? req.params : req.headers).emplace(key, value);
    }
    if (credentials) {
        req.headers.emplace("host", "127.0.0.1:" + std::to_string(w.port));
        req.headers.emplace("x-quonta-library-id", w.libraryId);
        req.headers.emplace("x-quonta-desktop-session", w.token);
    }
    qe::handleApiRequest(req);
    qe::resetUnlockAttempts();
}

void fuzzSocket(const uint8_t *data, size_t size)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(world().port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{0, 200000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
        ::send(fd, data, size, MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buf[4096];
        while (::recv(fd, buf, sizeof buf, 0) > 0) {
        }
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    world();
    if (size < 1)
        return 0;
    switch (data[0] % 4) {
    case 0:
        fuzzArguments(data + 1, size - 1);
        break;
    case 1:
        fuzzRoutes(data + 1, size - 1, false);
        break;
    case 2:
        fuzzRoutes(data + 1, size - 1, true);
        break;
    default:
        fuzzSocket(data + 1, size - 1);
        break;
    }
    return 0;
}
