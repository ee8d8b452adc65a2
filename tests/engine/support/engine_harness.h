// Drives the real engine in-process, for every engine test: calls go through the engine's own
// call table with wire-encoded arguments, functions are named as in the interface description
// (ids are looked up, never written down), and everything the engine posts to a port is
// collected here.
#pragma once

#include "abi/runtime.h"
#include "engine_codec.h"
#include "store/library.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace harness {

// ---- ports

struct Message {
    int action = -1; // 0 item, 1 error, 2 end, 3 abort
    std::string text; // a text item's text, or an error's
    std::vector<uint8_t> value; // everything after the action byte (an encoded value item)
};

// Installs the collecting post function (once per process; every test shares it).
void installPostBox();
int64_t openPort();
std::vector<Message> messages(int64_t port);
// Waits until the port got an end (2), an error (1) or an abort (3), or `timeout` passes.
bool waitForClose(int64_t port, std::chrono::milliseconds timeout = std::chrono::seconds(60));
// The one reply of a call issued asynchronously (its first message, whatever its action), or
// nothing once `timeout` passes: a call's success reply is an item (0), which closes no stream.
std::optional<Message> waitForReply(int64_t port, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// The event feed as this process hears it: the events since the last clearEvents(), decoded
// as the client decodes them (an item that does not decode fails the call).
std::vector<qe::EngineEvent> events();
void clearEvents();
// The events on `port` (a feed registered by the test itself).
std::vector<qe::EngineEvent> eventsOn(int64_t port);
// The events of one member since the last clearEvents(): eventsOf<qe::EngineEvent_AssetImported>().
template<class Member> std::vector<Member> eventsOf(const std::vector<qe::EngineEvent> &all = events())
{
    std::vector<Member> out;
    for (const auto &e : all)
        if (const auto *m = std::get_if<Member>(&e.value))
            out.push_back(*m);
    return out;
}

// An import or relink stream's item (decoded as the client decodes it) as an object named by
// its description: {"type": member, field: value, ...}, so a test reads it by name.
nlohmann::json importItem(const qe::ImportStreamItem &item);
nlohmann::json importItem(const Message &m);

// ---- calls

// The id of the engine function `name` in the generated interface; throws for an unknown name.
int32_t functionId(std::string_view name);

struct Reply {
    int action = -1;
    std::vector<uint8_t> bytes;
    std::string errorText() const;
    // The code an error reply carries after its text.
    qe::EngineErrorCode errorCode() const;
};

// An error (or abort) reply, as an exception.
struct CallError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The result type of a function that returns nothing.
struct Unit {};

template<class... Args> std::vector<uint8_t> encode(const Args &...args)
{
    qe::Writer w;
    (qe::Coder<Args>::write(w, args), ...);
    return w.take();
}

// Runs the function on this thread with `args` encoded in order.
template<class... Args> Reply call(int32_t id, const Args &...args)
{
    const auto bytes = encode(args...);
    Reply r;
    r.bytes = qe::Runtime::instance().call(id, bytes.data(), bytes.size());
    r.action = r.bytes.empty() ? -1 : r.bytes[0];
    return r;
}
template<class... Args> Reply call(std::string_view name, const Args &...args)
{
    return call(functionId(name), args...);
}
template<class... Args> Reply call(const char *name, const Args &...args)
{
    return call(functionId(name), args...);
}

// The decoded success value; CallError with the engine's text for any other reply.
template<class T> T result(const Reply &r)
{
    if (r.action != 0)
        throw CallError(r.action == 1 || r.action == 3 ? r.errorText() : "engine reply " + std::to_string(r.action));
    qe::Reader reader(r.bytes.data() + 1, r.bytes.size() - 1);
    if constexpr (std::is_same_v<T, Unit>) {
        reader.expectEnd();
        return Unit{};
    } else {
        T value = qe::Coder<T>::read(reader);
        reader.expectEnd();
        return value;
    }
}

// The error text of a call that must fail; "(call succeeded)" when it did not.
inline std::string errorOf(const Reply &r)
{
    return r.action == 1 || r.action == 3 ? r.errorText() : "(call succeeded)";
}

// ---- folders and libraries

// A fresh folder under the system temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path operator/(const std::string &name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A temporary application data folder and a new library in it, opened through the engine.
struct TestLibrary {
    TempDir dir;
    std::string path;
    std::shared_ptr<qe::Library> lib;
    TestLibrary();
};

} // namespace harness
