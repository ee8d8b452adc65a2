#include "abi/runtime.h"
#include "core/utf8.h"
#include "engine_harness.h"
#include "import/parallel.h"
#include "quonta_bridge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

using harness::call;
using harness::result;

namespace {

using OptText = std::optional<std::string>;
using TextList = std::vector<std::string>;

const std::string kLatin1 = "caf\xE9";            // a name from an old disk
const std::string kSurrogate = "\xED\xA0\x80";    // UTF-16 surrogate, encoded
const std::string kOverlong = "\xC0\xAF";         // '/' in two bytes
const std::string kCut = "\xE2\x82";              // a sequence cut short

TEST(Utf8, ValidAndReplaced)
{
    struct Case {
        std::string in;
        bool valid;
        std::string replaced;
    };
    const Case cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {kLatin1, false, "caf\xEF\xBF\xBD"},
        {kSurrogate, false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {kOverlong, false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {kCut + "x", false, "\xEF\xBF\xBD\xEF\xBF\xBDx"},
        {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(qe::isValidUtf8(c.in), c.valid);
        EXPECT_EQ(qe::toValidUtf8(c.in), c.replaced);
        EXPECT_TRUE(qe::isValidUtf8(qe::toValidUtf8(c.in)));
    }
}

class BoundaryTest : public ::testing::Test {
protected:
    harness::TestLibrary lib;

    void SetUp() override
    {
        const auto folder = call("createFolder", std::string("Folder"), OptText(), OptText());
        ASSERT_EQ(folder.action, 0) << folder.errorText();
    }
};

// Text the client cannot decode never gets in: every function refuses it where it reads its
// arguments, with a clear error, and every listing stays decodable.
TEST_F(BoundaryTest, TextThatIsNotUtf8IsRefusedAndListingsStayDecodable)
{
    struct Case {
        const char *function;
        harness::Reply reply;
    };
    for (const std::string &bad : {kLatin1, kSurrogate, kOverlong, kCut}) {
        const Case cases[] = {
            {"setSetting", call("setSetting", std::string("theme"), bad)},
            {"setSetting key", call("setSetting", bad, std::string("dark"))},
            {"getSetting", call("getSetting", bad)},
            {"createFolder", call("createFolder", bad, OptText(), OptText())},
            {"createTagGroup", call("createTagGroup", bad, OptText(), OptText(), OptText())},
            {"updateAssetTitle", call("updateAssetTitle", std::string("00000000-0000-4000-8000-000000000000"), OptText(bad))},
            {"searchLibrary", call("searchLibrary", bad, std::optional<TextList>())},
            {"importAssets", call("importAssets", TextList{(lib.dir / ("x" + bad + ".jpg")).string()}, OptText(), OptText(),
                                  qe::ImportMode::managed, true)},
            {"setMasterPassword", call("setMasterPassword", bad)},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.function) + " with " + qe::toValidUtf8(bad));
            EXPECT_EQ(c.reply.action, 1);
            EXPECT_EQ(c.reply.errorText(), std::string("Invalid text: ") + std::string(c.function).substr(0, std::string(c.function).find(' ')) +
                                               " takes only valid UTF-8 text");
        }
    }
    // Decoding checks every text of a reply too, so these would throw on a stored bad byte.
    EXPECT_NO_THROW(result<std::vector<qe::Folder>>(call("getFolderTree")));
    EXPECT_NO_THROW(result<std::vector<qe::Tag>>(call("getAllTags")));
    EXPECT_NO_THROW(result<std::vector<qe::TagGroup>>(call("getAllTagGroups")));
    EXPECT_NO_THROW(result<std::vector<qe::Asset>>(call("getAllAssets")));
    EXPECT_EQ(result<OptText>(call("getSetting", std::string("theme"))), std::nullopt);
}

// The inputs that once brought the process down answer an error instead (they are also seeds
// of the fuzz corpus).
TEST_F(BoundaryTest, MalformedArgumentBuffersAnswerAnError)
{
    auto raw = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (const auto &p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    auto i32 = [](int32_t v) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    auto text = [&](const std::string &t) { return raw({i32(int32_t(t.size())), std::vector<uint8_t>(t.begin(), t.end())}); };
    const std::vector<uint8_t> tail = raw({{0, 0}, i32(0), {1}}); // no folder, no password, managed, duplicates allowed
    struct Case {
        const char *what;
        const char *function;
        std::vector<uint8_t> args;
        std::string error;
    };
    const Case cases[] = {
        {"a path that is not UTF-8", "importAssets", raw({i32(1), text("/tmp/" + kLatin1 + ".jpg"), tail}),
         "Invalid text: importAssets takes only valid UTF-8 text"},
        {"the same, streamed", "importAssetsStream", raw({text("424242"), i32(1), text("/tmp/" + kLatin1 + ".jpg"), tail}),
         "Invalid text: importAssetsStream takes only valid UTF-8 text"},
        {"a stream sink that is no port", "importAssetsStream", raw({text("sink"), i32(1), text("/nowhere.jpg"), tail}),
         "Malformed arguments for importAssetsStream: the stream sink is not a port number"},
        {"a list longer than the buffer", "importAssets", raw({i32(5), text("/a.jpg")}),
         "Malformed arguments for importAssets: arguments ended early"},
        {"a list of two billion", "importAssets", raw({i32(0x7fffffff), text("/a.jpg"), tail}),
         "Malformed arguments for importAssets: arguments ended early"},
        {"a negative length", "importAssets", raw({i32(1), i32(-7), {'a', 'b', 'c'}}),
         "Malformed arguments for importAssets: negative length"},
        {"an import mode out of range", "importAssets", raw({i32(1), text("/a.jpg"), {0, 0}, i32(7), {1}}),
         "Malformed arguments for importAssets: enumeration index out of range for ImportMode"},
        {"trailing bytes", "importAssets", raw({i32(1), text("/a.jpg"), tail, {1, 2, 3}}),
         "Malformed arguments for importAssets: unexpected trailing bytes in the arguments"},
        {"nothing at all", "importAssets", {}, "Malformed arguments for importAssets: arguments ended early"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto reply = qe::Runtime::instance().call(harness::functionId(c.function), c.args.data(), c.args.size());
        harness::Reply r{reply.empty() ? -1 : reply[0], reply};
        EXPECT_EQ(r.action, 1);
        EXPECT_EQ(r.errorText(), c.error);
    }
}

// A failure a caller acts on carries its kind as a code, whatever its text says: a function this
// engine lacks, a folder it may not write, a database file that is not one.
TEST_F(BoundaryTest, FailuresCarryTheirKindAsACode)
{
    harness::TempDir dir;
    std::filesystem::create_directories(dir / "locked");
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::filesystem::create_directories(dir / "garbage");
    std::ofstream(dir / "garbage" / qe::Library::kDatabaseFile) << std::string(8192, 'x');
    struct Case {
        const char *name;
        harness::Reply reply;
        qe::EngineErrorCode code;
    };
    // Every function of the interface has its handler now, so no call answers notImplemented.
    std::vector<Case> cases = {
        {"damaged database", call("loadLibrary", (dir / "garbage").string()), qe::EngineErrorCode::libraryDamaged},
    };
    // Permissions do not hold back the superuser.
    if (::geteuid() != 0)
        cases.push_back({"read-only parent", call("createLibrary", (dir / "locked").string(), std::string("lib")),
                         qe::EngineErrorCode::permissionDenied});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.reply.action, 1) << c.reply.errorText();
        EXPECT_EQ(c.reply.errorCode(), c.code) << c.reply.errorText();
    }
    std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
}

// Whatever a function makes of text it cannot use, the error it sends back is valid UTF-8.
TEST(Replies, ErrorTextsAreAlwaysValidUtf8)
{
    for (const auto &bytes : {qe::errorReply("cannot open /tmp/" + kLatin1), qe::abortReply("cannot open /tmp/" + kLatin1)}) {
        ASSERT_GE(bytes.size(), 5u);
        int32_t len = 0;
        std::memcpy(&len, bytes.data() + 1, 4);
        ASSERT_LE(size_t(len), bytes.size() - 5);
        const std::string text(reinterpret_cast<const char *>(bytes.data() + 5), size_t(len));
        EXPECT_EQ(text, "cannot open /tmp/caf\xEF\xBF\xBD");
    }
}

TEST(Replies, OnePortHearsOneFinalReply)
{
    const int64_t port = harness::openPort();
    qe::Runtime::instance().postFinal(port, qe::errorReply("first"));
    qe::Runtime::instance().postFinal(port, qe::errorReply("second"));
    qe::StreamSink(port).end();
    const auto got = harness::messages(port);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "first");

    // A stream ends once, though its function ends it and then fails.
    const int64_t stream = harness::openPort();
    qe::StreamSink sink(stream);
    sink.add("item");
    sink.end();
    sink.error("late");
    const auto streamed = harness::messages(stream);
    ASSERT_EQ(streamed.size(), 2u);
    EXPECT_EQ(streamed[1].action, 2);

    // An asynchronous call answers once, on its port.
    const int64_t reply = harness::openPort();
    const auto args = harness::encode(std::string("k\xE9y"));
    auto *buffer = static_cast<uint8_t *>(std::malloc(args.size()));
    std::memcpy(buffer, args.data(), args.size());
    qe::Runtime::instance().callAsync(harness::functionId("getSetting"), reply, buffer, args.size());
    ASSERT_TRUE(harness::waitForClose(reply));
    const auto answered = harness::messages(reply);
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].action, 1);
}

// No exception leaves a worker thread: the process lives on and the workers keep working.
TEST(Workers, ExceptionsStopAtTheJobBoundary)
{
    for (int i = 0; i < 8; ++i) {
        qe::Runtime::instance().submit([] { throw std::runtime_error("plain"); });
        qe::Runtime::instance().submit([] { [[maybe_unused]] auto parsed = nlohmann::json::parse("{not json"); });
        qe::Runtime::instance().submit([] { throw 42; });
    }
    auto done = std::make_shared<std::promise<int>>();
    auto value = done->get_future();
    qe::Runtime::instance().submit([done] { done->set_value(7); });
    ASSERT_EQ(value.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(value.get(), 7);

    // Work spread over the workers, or over the background threads, hands an item's failure to
    // its caller, after every item ran.
    using Spread = void (*)(size_t, const std::function<void(size_t)> &);
    const Spread spreads[] = {[](size_t n, const std::function<void(size_t)> &fn) { qe::parallelFor(n, fn); },
                              &qe::parallelForInBackground};
    for (const Spread spread : spreads) {
        std::atomic<int> ran{0};
        EXPECT_THROW(spread(64,
                            [&](size_t i) {
                                ++ran;
                                if (i % 7 == 3)
                                    [[maybe_unused]] auto parsed = nlohmann::json::parse("[");
                            }),
                     nlohmann::json::parse_error);
        EXPECT_EQ(ran.load(), 64);
    }
}

// A host that takes the messages of one port and holds back the items (every text but
// "after") until it is opened, as a busy window would.
struct HeldHost {
    static inline std::mutex mutex;
    static inline std::condition_variable opened;
    static inline bool open = false;
    static inline std::vector<std::string> texts;
    static inline bool ended = false;

    static bool post(int64_t, void *raw)
    {
        const auto *message = static_cast<QuontaHostMessage *>(raw);
        const uint8_t action = message->bytes[0];
        std::string text;
        if (action == 0) {
            int32_t len = 0;
            std::memcpy(&len, message->bytes + 1, 4);
            text.assign(reinterpret_cast<const char *>(message->bytes + 5), size_t(len));
        }
        std::unique_lock lock(mutex);
        if (action == 0 && text != "after")
            opened.wait(lock, [] { return open; });
        if (action == 2)
            ended = true;
        else
            texts.push_back(text);
        opened.notify_all();
        return true;
    }
};

// Bulk work yields the processors to the process's other threads, and what it posts reaches the
// host before whatever its caller posts once the work is done, however slowly the host takes
// them (a stream's end never overtakes its items).
TEST(Workers, BackgroundWorkYieldsAndKeepsItsMessagesFirst)
{
    qe::Runtime::instance().setPost(&HeldHost::post);
    struct BackToThePostBox {
        ~BackToThePostBox() { harness::installPostBox(); }
    } restore;
    const qe::StreamSink sink(4242);
    const int callerNice = getpriority(PRIO_PROCESS, id_t(gettid()));
    constexpr size_t kItems = 64;
    std::atomic<int> yielding{0};
    qe::parallelForInBackground(kItems, [&](size_t i) {
        if (getpriority(PRIO_PROCESS, id_t(gettid())) > callerNice && gettid() != getpid())
            ++yielding;
        sink.add(std::to_string(i));
    });
    sink.add("after");
    {
        std::unique_lock lock(HeldHost::mutex);
        HeldHost::open = true;
        HeldHost::opened.notify_all();
    }
    sink.end();
    {
        std::unique_lock lock(HeldHost::mutex);
        ASSERT_TRUE(HeldHost::opened.wait_for(lock, std::chrono::seconds(60), [] { return HeldHost::ended; }));
    }
    EXPECT_EQ(yielding.load(), int(kItems));
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(gettid())), callerNice);

    const auto &got = HeldHost::texts;
    ASSERT_EQ(got.size(), kItems + 1);
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end() - 1).size(), kItems);
    EXPECT_EQ(got.back(), "after");
}

} // namespace
