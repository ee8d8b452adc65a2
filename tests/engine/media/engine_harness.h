// Drives the real engine in-process: calls go through the engine's dispatch with wire-encoded
// arguments, and everything the engine posts to a port is collected here.
#pragma once

#include "engine_codec.h"
#include "store/library.h"
#include "media_fixtures.h"
#include "abi/runtime.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace harness {

struct Message {
    int action = -1; // 0 item, 1 error, 2 end, 3 abort
    std::string text;
};

// Installs the collecting post function (once per process).
void installPostBox();
int64_t openPort();
std::vector<Message> messages(int64_t port);
// Waits until the port got an end (2), an error (1) or an abort (3), or `timeout` passes.
bool waitForClose(int64_t port, std::chrono::milliseconds timeout = std::chrono::seconds(60));

int32_t functionId(const std::string &name);

struct Reply {
    int action = -1;
    std::vector<uint8_t> bytes;
    std::string errorText() const;
};

// Encodes `args` in order and runs the function on this thread.
template<class... Args> Reply call(const std::string &name, const Args &...args)
{
    qe::Writer w;
    (qe::Coder<Args>::write(w, args), ...);
    const auto bytes = w.take();
    Reply r;
    r.bytes = qe::Runtime::instance().call(functionId(name), bytes.data(), bytes.size());
    r.action = r.bytes.empty() ? -1 : r.bytes[0];
    return r;
}

template<class T> T result(const Reply &r)
{
    if (r.action != 0)
        throw std::runtime_error("engine reply " + std::to_string(r.action) + ": " + r.errorText());
    qe::Reader reader(r.bytes.data() + 1, r.bytes.size() - 1);
    return qe::Coder<T>::read(reader);
}

// A temporary application data folder and a new library in it, opened through the engine.
struct TestLibrary {
    fixtures::TempDir dir;
    std::string path;
    std::shared_ptr<qe::Library> lib;
    TestLibrary();
};

} // namespace harness
