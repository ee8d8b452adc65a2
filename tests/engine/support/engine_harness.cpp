/*
 * Collects what the engine posts to numbered ports and turns those raw bytes into messages, events
 * and JSON that tests can check. The engine calls post(), which files each message under its port
 * and wakes waiters; the reading functions then look at the stored lists. One mutex guards the
 * port table and the event position, and it is not recursive, so no function here may call another
 * that locks while holding it. Stored messages are not removed, so reading a port twice gives the
 * same items again.
 */
#include "engine_harness.h"

#include "core/app_state.h"
#include "quonta_bridge.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <unordered_map>

namespace fs = std::filesystem;

namespace harness {

namespace {
std::mutex g_mutex;
std::condition_variable g_changed;
std::map<int64_t, std::vector<Message>> g_ports;
int64_t g_nextPort = 1000;
int64_t g_eventPort = 0;
// Index into the event port's list where events() starts reading. It stays valid because that list
// only grows.
size_t g_eventsSeen = 0;

bool post(int64_t port, void *raw)
{
    auto *message = static_cast<QuontaHostMessage *>(raw);
    Message m;
    if (message->length > 0) {
        m.action = message->bytes[0];
        m.value.assign(message->bytes + 1, message->bytes + message->length);
        // The text is a guess from the layout: a four-byte length, then that many bytes. With
        // action 1, length 3 and "abc", the message is 8 bytes and 5 + 3 <= 8 holds, so text is
        // "abc". An encoded value whose first bytes happen to fit also fills text, so read value
        // for those. The sum is 64-bit so that a huge length cannot overflow.
        if ((m.action == 0 || m.action == 1 || m.action == 3) && message->length >= 5) {
            int32_t len = 0;
            std::memcpy(&len, message->bytes + 1, 4);
            if (len >= 0 && 5 + int64_t(len) <= message->length)
                m.text.assign(reinterpret_cast<const char *>(message->bytes + 5), size_t(len));
        }
    }
    std::lock_guard lock(g_mutex);
    auto it = g_ports.find(port);
    if (it == g_ports.end())
        return false;
    it->second.push_back(std::move(m));
    g_changed.notify_all();
    return true;
}

int64_t eventPort()
{
    static std::once_flag once;
    // Registration happens on the first use of events() or clearEvents(). The lock is taken only
    // after call() returns, since a post made on this thread during the call needs the same mutex.
    std::call_once(once, [] {
        const int64_t port = openPort();
        call("registerEventStream", std::to_string(port));
        std::lock_guard lock(g_mutex);
        g_eventPort = port;
    });
    std::lock_guard lock(g_mutex);
    return g_eventPort;
}
} // namespace

void installPostBox()
{
    qe::Runtime::instance().setPost(&post);
}

int64_t openPort()
{
    installPostBox();
    std::lock_guard lock(g_mutex);
    const int64_t port = g_nextPort++;
    // Indexing creates the empty list; without it post() would find no such port and return false.
    g_ports[port];
    return port;
}

std::vector<Message> messages(int64_t port)
{
    std::lock_guard lock(g_mutex);
    return g_ports[port];
}

bool waitForClose(int64_t port, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(g_mutex);
    // The condition is tested before sleeping, so a port that has already closed returns at once.
    return g_changed.wait_for(lock, timeout, [&] {
        for (const auto &m : g_ports[port])
            if (m.action == 1 || m.action == 2 || m.action == 3)
                return true;
        return false;
    });
}

std::optional<Message> waitForReply(int64_t port, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(g_mutex);
    if (!g_changed.wait_for(lock, timeout, [&] { return !g_ports[port].empty(); }))
        return std::nullopt;
    // Copies the message and leaves it in place, so later waits on this port return the same first
    // message.
    return g_ports[port].front();
}

namespace {
qe::EngineEvent decodeEvent(const Message &m)
{
    qe::Reader reader(m.value.data(), m.value.size());
    qe::EngineEvent event = qe::Coder<qe::EngineEvent>::read(reader);
    // Leftover bytes count as a decoding failure, which exposes a mismatch between writer and
    // reader.
    reader.expectEnd();
    return event;
}
} // namespace

nlohmann::json importItem(const qe::ImportStreamItem &item)
{
    using nlohmann::json;
    struct Named {
        json operator()(const qe::ImportStreamItem_AssetImported &e) const
        {
            return {{"type", "AssetImported"}, {"library_id", e.library_id}, {"asset_id", e.asset_id}, {"file_path", e.file_path}};
        }
        json operator()(const qe::ImportStreamItem_ImportProgress &e) const
        {
            return {{"type", "ImportProgress"}, {"library_id", e.library_id}, {"state", e.state}, {"progress", e.progress},
                    {"message", e.message}};
        }
        json operator()(const qe::ImportStreamItem_DuplicateDetected &e) const
        {
            // Starts as an explicit array so that no candidates gives [] and not null.
            json candidates = json::array();
            for (const auto &c : e.duplicate_candidates)
                candidates.push_back({{"asset_id", c.asset_id}, {"confidence", c.confidence}, {"signals", c.signals_}});
            return {{"type", "DuplicateDetected"}, {"library_id", e.library_id}, {"existing_asset_id", e.existing_asset_id},
                    {"new_file_path", e.new_file_path}, {"file_hash", e.file_hash}, {"duplicate_candidates", candidates},
                    {"requested_folder_ids", e.requested_folder_ids}, {"requested_tag_names", e.requested_tag_names}};
        }
        json operator()(const qe::ImportStreamItem_ImportError &e) const
        {
            return {{"type", "ImportError"}, {"library_id", e.library_id}, {"file_path", e.file_path}, {"message", e.message}, {"code", int(e.code)}};
        }
    };
    return std::visit(Named{}, item.value);
}

nlohmann::json importItem(const Message &m)
{
    qe::Reader reader(m.value.data(), m.value.size());
    qe::ImportStreamItem item = qe::Coder<qe::ImportStreamItem>::read(reader);
    reader.expectEnd();
    return importItem(item);
}

std::vector<qe::EngineEvent> events()
{
    // Must come before the lock, because eventPort() takes the same mutex and would deadlock.
    const int64_t port = eventPort();
    std::lock_guard lock(g_mutex);
    std::vector<qe::EngineEvent> out;
    const auto &all = g_ports[port];
    // With 3 messages seen and 5 stored, this reads indexes 3 and 4. The position is not advanced,
    // so repeated calls return the same events until clearEvents().
    for (size_t i = g_eventsSeen; i < all.size(); ++i)
        if (all[i].action == 0)
            out.push_back(decodeEvent(all[i]));
    return out;
}

std::vector<qe::EngineEvent> eventsOn(int64_t port)
{
    std::vector<qe::EngineEvent> out;
    for (const auto &m : messages(port))
        if (m.action == 0)
            out.push_back(decodeEvent(m));
    return out;
}

void clearEvents()
{
    const int64_t port = eventPort();
    std::lock_guard lock(g_mutex);
    g_eventsSeen = g_ports[port].size();
}

int32_t functionId(std::string_view name)
{
    // Keys are views into the function table's own names, so those must outlive this map.
    static const auto byName = [] {
        std::unordered_map<std::string_view, int32_t> m;
        for (const auto &f : qe::allFunctions())
            m.emplace(f.name, f.id);
        return m;
    }();
    auto it = byName.find(name);
    if (it == byName.end())
        throw std::runtime_error("no engine function " + std::string(name));
    return it->second;
}

std::string Reply::errorText() const
{
    if (bytes.size() < 5)
        return {};
    int32_t len = 0;
    std::memcpy(&len, bytes.data() + 1, 4);
    // Clamps the stated length to the bytes present: a length of 10 with 4 bytes left yields 4,
    // and a negative length yields an empty string.
    const size_t n = std::min(size_t(std::max(0, len)), bytes.size() - 5);
    return std::string(reinterpret_cast<const char *>(bytes.data() + 5), n);
}

qe::EngineErrorCode Reply::errorCode() const
{
    int32_t len = 0;
    if (action != 1 || bytes.size() < 5)
        return qe::EngineErrorCode::unspecified;
    std::memcpy(&len, bytes.data() + 1, 4);
    // The code follows the text: for "abc" it starts at byte 8, so the reply needs at least 12
    // bytes.
    const size_t at = 5 + size_t(std::max(0, len));
    int32_t code = 0;
    if (bytes.size() < at + 4)
        return qe::EngineErrorCode::unspecified;
    std::memcpy(&code, bytes.data() + at, 4);
    return qe::EngineErrorCode(code);
}

TempDir::TempDir()
{
    std::random_device rd;
    m_path = fs::temp_directory_path() / ("quonta-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ec);
}

TestLibrary::TestLibrary()
{
    // The order matters: posts need a receiver and the engine its data folder before the library
    // is created. If creation fails, result() throws and dir still removes its folder.
    installPostBox();
    qe::AppState::instance().setAppDataDir(dir / "app");
    path = result<std::string>(call("createLibrary", dir.path().string(), std::string("Test.quonta")));
    lib = qe::AppState::instance().library();
}

} // namespace harness
