// The known-library list shared by every window process of the user: each process reads it
// afresh and changes it under a lock, so a change made by one window is never lost by another.
#include "core/app_state.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir()
    {
        char pattern[] = "/tmp/quonta-known-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

bool contains(const std::vector<std::string> &list, const std::string &item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Waits for every child, at most 60 seconds in all; a child still running then is killed and
// counts as failed.
int waitChildren(const std::vector<pid_t> &children)
{
    int failed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const pid_t child : children) {
        int status = 0;
        while (true) {
            const pid_t done = ::waitpid(child, &status, WNOHANG);
            if (done == child)
                break;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                status = 1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    return failed;
}

} // namespace

// Several window processes create libraries at the same moment: every one of them is in the
// list afterwards.
TEST(KnownLibraries, ConcurrentCreatesFromSeveralProcessesAreAllKept)
{
    TempDir data, parent;
    constexpr int kProcesses = 6;
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int code = 0;
            try {
                qe::AppState::instance().setAppDataDir(data.path);
                for (int round = 0; round < 3; ++round)
                    qe::AppState::instance().createLibrary(parent.path.string(), "lib" + std::to_string(i) + "-" + std::to_string(round));
            } catch (...) {
                code = 1;
            }
            ::_exit(code);
        }
        children.push_back(pid);
    }
    ASSERT_EQ(waitChildren(children), 0);

    qe::AppState::instance().setAppDataDir(data.path);
    const std::vector<std::string> known = qe::AppState::instance().knownLibraries();
    EXPECT_EQ(known.size(), size_t(kProcesses * 3));
    for (int i = 0; i < kProcesses; ++i)
        for (int round = 0; round < 3; ++round)
            EXPECT_TRUE(contains(known, qe::normalisePath((parent.path / ("lib" + std::to_string(i) + "-" + std::to_string(round))).string())));
}

// Another window added a library after this process first read the list: this process sees
// it, and forgetting a third library here keeps it.
TEST(KnownLibraries, AnotherProcessChangeIsSeenAndKept)
{
    TempDir data, parent;
    qe::AppState &app = qe::AppState::instance();
    app.setAppDataDir(data.path);
    const std::string mine = app.createLibrary(parent.path.string(), "Mine");
    const std::string forgotten = app.createLibrary(parent.path.string(), "Forgotten");
    ASSERT_EQ(app.knownLibraries().size(), 2u);

    // What the other window process writes (the list file's own format).
    const std::string theirs = (parent.path / "Theirs").string();
    nlohmann::json j;
    j["known"] = {mine, forgotten, theirs};
    j["last"] = theirs;
    std::ofstream(data.path / "libraries.json") << j.dump();

    EXPECT_TRUE(contains(app.knownLibraries(), theirs));
    app.removeLibrary(forgotten);
    const std::vector<std::string> after = app.knownLibraries();
    EXPECT_TRUE(contains(after, theirs));
    EXPECT_TRUE(contains(after, mine));
    EXPECT_FALSE(contains(after, forgotten));
}

// A library holds the user's pictures: its folder is the owner's alone, whatever the umask.
TEST(KnownLibraries, NewLibraryFolderIsOwnerOnly)
{
    TempDir data, parent;
    const mode_t previous = ::umask(0022);
    qe::AppState::instance().setAppDataDir(data.path);
    const std::string path = qe::AppState::instance().createLibrary(parent.path.string(), "Private");
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A process that holds the lock for ever (hung) does not hang this one: the change fails with
// a clear code after the bounded wait, and the list is unchanged.
TEST(KnownLibraries, HeldLockFailsAfterBoundedWait)
{
    TempDir data, parent;
    qe::AppState &app = qe::AppState::instance();
    app.setAppDataDir(data.path);
    const std::string path = app.createLibrary(parent.path.string(), "Kept");

    const int fd = ::open((data.path / "libraries.json.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Locks of separate open descriptions exclude each other within one process as well.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    try {
        app.removeLibrary(path);
        ADD_FAILURE() << "the change went through a held lock";
    } catch (const std::exception &e) {
        EXPECT_EQ(std::string(e.what()), "KnownLibrariesBusy");
    }
    ::close(fd);
    EXPECT_TRUE(contains(app.knownLibraries(), path));
}
