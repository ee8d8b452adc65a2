#include "http/api_server.h"
#include "core/app_state.h"
#include "engine_harness.h"
#include "store/library.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;

extern char **environ;

namespace {

// Another window process of the same user, holding one library.
class ChildWindow {
public:
    ChildWindow(const std::string &appData, const std::string &library)
    {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const char *argv[] = {WINDOW_CHILD, appData.c_str(), library.c_str(), nullptr};
        EXPECT_EQ(posix_spawn(&m_pid, WINDOW_CHILD, &actions, nullptr, const_cast<char **>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = fds[0];
        EXPECT_TRUE(waitForLine("READY"));
    }
    ~ChildWindow() { kill(); }
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = 0;
        }
        if (m_out >= 0)
            ::close(m_out);
        m_out = -1;
    }
    // Reads lines until one contains `needle` (bounded so a broken child cannot hang the test).
    bool waitForLine(const std::string &needle)
    {
        for (int i = 0; i < 300; ++i) {
            for (size_t nl; (nl = m_buffer.find('\n')) != std::string::npos;) {
                const std::string line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                m_lines.push_back(line);
                if (line.find(needle) != std::string::npos)
                    return true;
            }
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[4096];
                const ssize_t n = ::read(m_out, buf, sizeof buf);
                if (n <= 0)
                    return false;
                m_buffer.append(buf, size_t(n));
            }
        }
        return false;
    }

private:
    pid_t m_pid = 0;
    int m_out = -1;
    std::string m_buffer;
    std::vector<std::string> m_lines;
};

class WindowProcessTest : public ::testing::Test {
protected:
    harness::TestLibrary lib; // library A, held by this process
    fs::path otherPath;
    std::string otherId;
    int64_t events = 0;

    void SetUp() override
    {
        otherPath = lib.dir / "B.quonta";
        otherId = qe::Library::create(otherPath)->id();
        events = harness::openPort();
        ASSERT_EQ(call("registerEventStream", std::to_string(events)).action, 0);
    }
    template<class Member> std::vector<Member> eventsOfType() { return harness::eventsOf<Member>(harness::eventsOn(events)); }
    bool handoff(const std::string &id) { return result<bool>(call("handoffLibraryOwnerToUi", id)); }
};

TEST_F(WindowProcessTest, HandoffFollowsTheOwnerThroughLifeAndDeath)
{
    const std::string appData = (lib.dir / "app").string();
    // Nobody holds B: the caller must provide a window, and nothing is reserved by asking.
    EXPECT_TRUE(handoff(otherId));
    EXPECT_TRUE(handoff(otherId));
    {
        ChildWindow child(appData, otherPath.string());
        // The child opened it: the next poll answers false and the child is told to come forward.
        EXPECT_FALSE(handoff(otherId));
        EXPECT_TRUE(child.waitForLine("\"RESTORE_WINDOW\""));
        EXPECT_FALSE(handoff(otherId)); // idempotent while the owner lives

        // This process takes B over: the child is told to close its window for it.
        ASSERT_EQ(call("loadLibrary", otherPath.string()).action, 0);
        EXPECT_TRUE(child.waitForLine("\"HANDOFF_LIBRARY_WINDOW\""));
        const auto activated = eventsOfType<qe::EngineEvent_LIBRARY_ACTIVATED>();
        ASSERT_FALSE(activated.empty());
        EXPECT_EQ(activated.back().library_id, otherId);
        // A, released by the switch, is free again.
        EXPECT_TRUE(handoff(lib.lib->id()));
        // B is ours now: asking again restores our own window.
        EXPECT_FALSE(handoff(otherId));
        const auto restore = eventsOfType<qe::EngineEvent_RESTORE_WINDOW>();
        ASSERT_FALSE(restore.empty());
        EXPECT_EQ(restore.back(), qe::EngineEvent_RESTORE_WINDOW{otherId});
    }
    {
        ASSERT_EQ(call("loadLibrary", lib.path).action, 0);
        ChildWindow child(appData, otherPath.string());
        EXPECT_FALSE(handoff(otherId));
        // Killed without a chance to clean up: its ownership ends with it.
        child.kill();
        EXPECT_TRUE(handoff(otherId));
    }
}

// A quit reaches every other window process of the data folder, with or without a library,
// and never comes back to the process that sent it.
TEST_F(WindowProcessTest, AQuitReachesEveryOtherWindowProcess)
{
    const std::string appData = (lib.dir / "app").string();
    ChildWindow owner(appData, otherPath.string());
    ChildWindow firstLaunch(appData, "-");
    EXPECT_EQ(result<uint32_t>(call("broadcastGlobalQuit", std::string("explicitQuit"))), 2u);
    const std::string heard = json({{"type", "GLOBAL_QUIT"}, {"payload", {{"reason", "explicitQuit"}}}}).dump();
    EXPECT_TRUE(owner.waitForLine(heard));
    EXPECT_TRUE(firstLaunch.waitForLine(heard));
    EXPECT_TRUE(eventsOfType<qe::EngineEvent_GLOBAL_QUIT>().empty());

    // Only a plain word travels as the reason.
    for (const std::string &reason : std::vector<std::string>{"", "a b", "x\n{\"type\":\"RESTORE_WINDOW\"}", std::string(65, 'a')})
        EXPECT_NE(call("broadcastGlobalQuit", reason).action, 0) << reason;
    // A process that has ended is not counted.
    firstLaunch.kill();
    EXPECT_EQ(result<uint32_t>(call("broadcastGlobalQuit", std::string("osSessionEnd"))), 1u);
    EXPECT_TRUE(owner.waitForLine("\"osSessionEnd\""));
}

TEST_F(WindowProcessTest, ResolveReportsLibrariesHeldByOtherWindows)
{
    const uint16_t port = result<uint16_t>(call("startApiServer", uint16_t(41596), std::string("1.0.1"), std::string("linux")));
    httplib::Client c("127.0.0.1", port);
    auto resolve = [&] {
        auto res = c.Get("/api/libraries/resolve", httplib::Params{{"path", otherPath.string()}}, httplib::Headers{});
        return res ? json::parse(res->body) : json();
    };
    EXPECT_EQ(resolve()["desktop_active"], false);
    ChildWindow child((lib.dir / "app").string(), otherPath.string());
    EXPECT_EQ(resolve(), json({{"library_id", otherId}, {"desktop_active", true}}));
    child.kill();
    EXPECT_EQ(resolve()["desktop_active"], false);
    qe::ApiServer::instance().stop();
}

TEST_F(WindowProcessTest, AChildStartedForALibraryIdOpensThatLibrary)
{
    // B becomes a known library; A stays the last one used.
    ASSERT_EQ(call("loadLibrary", otherPath.string()).action, 0);
    ASSERT_EQ(call("loadLibrary", lib.path).action, 0);
    qe::AppState::instance().closeLibrary();
    ASSERT_EQ(::setenv("QUONTA_LIBRARY_ID", otherId.c_str(), 1), 0);
    ASSERT_EQ(call("initApp").action, 0);
    EXPECT_EQ(result<std::string>(call("getCurrentLibraryId")), otherId);
    EXPECT_FALSE(handoff(otherId));
    // Windows this process starts do not inherit the request.
    EXPECT_EQ(std::getenv("QUONTA_LIBRARY_ID"), nullptr);
}

TEST_F(WindowProcessTest, ShutdownStopsTheServerReleasesTheLibraryAndRunsOnce)
{
    // Any free port: a preferred one could be taken by another test process once this one stops.
    const uint16_t port = result<uint16_t>(call("startApiServer", uint16_t(0), std::string("1.0.1"), std::string("linux")));
    EXPECT_FALSE(handoff(lib.lib->id()));
    EXPECT_EQ(result<bool>(call("beginProcessRuntimeShutdown")), true);
    EXPECT_EQ(result<bool>(call("beginProcessRuntimeShutdown")), true);
    ASSERT_EQ(call("finishProcessRuntimeShutdown").action, 0);
    ASSERT_EQ(call("finishProcessRuntimeShutdown").action, 0);
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(1);
    c.set_read_timeout(2);
    EXPECT_FALSE(c.Get("/api/libraries/resolve?path=/"));
    EXPECT_EQ(qe::AppState::instance().libraryOrNull(), nullptr);
    EXPECT_TRUE(handoff(lib.lib->id()));
    // The database was checkpointed: its write-ahead log is empty.
    std::error_code ec;
    const auto wal = fs::file_size(fs::path(lib.path) / "quonta_library.db-wal", ec);
    EXPECT_TRUE(ec || wal == 0);
}


// B was opened last, in another window. Whether that window is still open when this one (A)
// closes decides what the next start opens: the window left on screen at the end.
class LastWindowTest : public WindowProcessTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LastWindowTest, TheNextStartOpensTheLibraryOfTheLastWindowToClose)
{
    const bool otherStillOpen = GetParam();
    ChildWindow child((lib.dir / "app").string(), otherPath.string());
    if (!otherStillOpen)
        child.kill();
    EXPECT_EQ(result<bool>(call("beginProcessRuntimeShutdown")), true);
    ASSERT_EQ(call("finishProcessRuntimeShutdown").action, 0);
    qe::AppState::instance().initApp();
    EXPECT_EQ(qe::AppState::instance().library()->id(), otherStillOpen ? otherId : lib.lib->id());
}

INSTANTIATE_TEST_SUITE_P(OtherWindow, LastWindowTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "StillOpen" : "ClosedFirst"; });

} // namespace
