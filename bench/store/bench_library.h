// What the store's benchmarks share: the library they time (built, or one kept by an earlier
// run), and calls through the engine's call surface.
//
// QUONTA_BENCH_LIBRARY names a library kept by an earlier run (QUONTA_BENCH_KEEP) to time again
// without building it anew.
#pragma once

#include "abi/runtime.h"
#include "core/app_state.h"
#include "core/util.h"
#include "engine_codec.h"
#include "library_builder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

using Clock = std::chrono::steady_clock;

inline double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The open library of a benchmark run and where it lives.
class BenchLibrary {
public:
    // Opens the kept library, or builds one of `count` assets; `timeOpen` is handed the opening
    // of a kept library, to time it.
    BenchLibrary(int count, const BuildOptions &options, const std::function<void(const std::function<void()> &)> &timeOpen = {})
        : m_reuse(std::getenv("QUONTA_BENCH_LIBRARY"))
    {
        namespace fs = std::filesystem;
        m_root = m_reuse ? fs::path(m_reuse).parent_path() : fs::temp_directory_path() / ("quonta-bench-" + qe::uuidV4());
        fs::create_directories(m_root / "app");
        auto &app = qe::AppState::instance();
        app.setAppDataDir(m_root / "app");
        if (m_reuse) {
            const auto open = [&] { app.loadLibrary(m_reuse); };
            if (timeOpen)
                timeOpen(open);
            else
                open();
        } else {
            app.createLibrary(m_root.string(), "library");
            buildLibrary(*app.library(), count, options);
        }
        m_lib = app.library();
    }
    // Closes the library; removes it unless it was kept or is to be kept.
    ~BenchLibrary()
    {
        qe::AppState::instance().closeLibrary();
        m_lib.reset();
        if (m_reuse || std::getenv("QUONTA_BENCH_KEEP"))
            std::printf("Library kept at %s\n", m_reuse ? m_reuse : (m_root / "library").c_str());
        else
            std::filesystem::remove_all(m_root);
    }
    BenchLibrary(const BenchLibrary &) = delete;
    BenchLibrary &operator=(const BenchLibrary &) = delete;

    qe::Library &lib() { return *m_lib; }

private:
    const char *m_reuse;
    std::filesystem::path m_root;
    std::shared_ptr<qe::Library> m_lib;
};

// Calls engine function `id` with the arguments in wire order; a failed call ends the run.
template<class... A> std::vector<uint8_t> callEngine(int32_t id, const A &...args)
{
    qe::Writer w;
    (qe::Coder<A>::write(w, args), ...);
    auto reply = qe::Runtime::instance().call(id, w.bytes().data(), w.bytes().size());
    if (reply.empty() || reply[0] != 0) {
        std::fprintf(stderr, "engine call %d failed\n", id);
        std::exit(1);
    }
    return reply;
}
