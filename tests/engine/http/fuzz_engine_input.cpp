// Random bytes against what the engine reads from outside: the wire arguments of every engine
// function (decoded into harmless handlers, and run by the real engine), the loopback API's
// route handling with and without valid credentials, and raw bytes sent to the live server.
//
// Input: byte 0 picks what is fuzzed (see LLVMFuzzerTestOneInput). Functions are picked by their
// index in the generated interface, or, for the seeds kept in fuzz_corpus/, by name
// ("<name>\0<argument bytes>"), so a seed keeps meaning the same call when ids move.
#include "fuzz_engine_input.h"

#include "core/app_state.h"
#include "core/utf8.h"
#include "engine_harness.h"
#include "http/api_routes.h"
#include "http/api_server.h"
#include "import/importer.h"
#include "media_fixtures.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <set>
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
    qe::Handlers harmless;
    harness::TempDir dir;
    std::string libraryId, token, assetId;
    uint16_t port = 0;

    World()
    {
#define X(name) fill(harmless.name);
#include "fuzz_handler_names.inc"
#undef X
        // Relative paths in fuzzed arguments land in the temporary folder.
        if (::chdir(dir.path().c_str()) != 0)
            std::abort();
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

const qe::FunctionInfo &functionAt(const uint8_t *data)
{
    const auto &functions = qe::allFunctions();
    return functions[(size_t(data[0]) << 8 | data[1]) % functions.size()];
}

void decodeArguments(const uint8_t *data, size_t size)
{
    if (size < 2)
        return;
    qe::Reader reader(data + 2, size - 2);
    qe::Writer reply;
    try {
        qe::invoke(world().harmless, functionAt(data).id, reader, reply);
    } catch (const std::exception &) {
    }
}

// Functions the real engine runs under the fuzzer, and the ones it does not: those that end the
// process's runtime, start other programs, or write wherever an argument points (the fuzzer
// runs with the rights of whoever starts it).
bool runsUnderFuzzing(const std::string &name)
{
    static const std::set<std::string> outside = {
        "beginProcessRuntimeShutdown", "finishProcessRuntimeShutdown", "openFileInSystem", "setupAppDataDir",
        "createLibrary", "removeLibrary", "generateEagleQimport", "exportAsQuontaPack", "exportFolderAsQuontaPack",
        "exportFolderToDisk", "startExportConversion", "retryExportConversionSave", "mergeLibrary",
    };
    return outside.count(name) == 0;
}

size_t g_calls = 0, g_decoded = 0;

// Every call answers exactly one well-formed reply whose text is valid UTF-8.
void callForReal(const qe::FunctionInfo &f, const uint8_t *args, size_t size)
{
    if (!runsUnderFuzzing(f.name))
        return;
    world();
    const auto reply = qe::Runtime::instance().call(f.id, args, size);
    ++g_calls;
    if (reply.empty() || reply[0] > 3) {
        std::fprintf(stderr, "%s answered no valid reply\n", f.name);
        std::abort();
    }
    if (reply[0] == 0)
        ++g_decoded;
    if (reply[0] == 1 || reply[0] == 3) {
        int32_t len = -1;
        if (reply.size() >= 5)
            std::memcpy(&len, reply.data() + 1, 4);
        if (len < 0 || size_t(len) + 5 > reply.size() ||
            !qe::isValidUtf8(std::string_view(reinterpret_cast<const char *>(reply.data() + 5), size_t(len)))) {
            std::fprintf(stderr, "%s answered a malformed error text\n", f.name);
            std::abort();
        }
    }
    qe::resetUnlockAttempts();
}

void callByIndex(const uint8_t *data, size_t size)
{
    if (size >= 2)
        callForReal(functionAt(data), data + 2, size - 2);
}

void callByName(const uint8_t *data, size_t size)
{
    const auto *end = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    if (!end)
        return;
    const std::string name(reinterpret_cast<const char *>(data), size_t(end - data));
    for (const auto &f : qe::allFunctions())
        if (name == f.name)
            callForReal(f, end + 1, size - size_t(end + 1 - data));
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

FuzzCounts fuzzCounts()
{
    return {g_calls, g_decoded};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    world();
    if (size < 1)
        return 0;
    switch (FuzzMode(data[0] % kFuzzModes)) {
    case FuzzMode::DecodeArguments:
        decodeArguments(data + 1, size - 1);
        break;
    case FuzzMode::Route:
        fuzzRoutes(data + 1, size - 1, false);
        break;
    case FuzzMode::RouteWithCredentials:
        fuzzRoutes(data + 1, size - 1, true);
        break;
    case FuzzMode::Socket:
        fuzzSocket(data + 1, size - 1);
        break;
    case FuzzMode::CallByIndex:
        callByIndex(data + 1, size - 1);
        break;
    case FuzzMode::CallByName:
        callByName(data + 1, size - 1);
        break;
    }
    return 0;
}
