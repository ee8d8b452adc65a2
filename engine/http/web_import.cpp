/*
 * Turns one item from a request body into an asset: the item is staged as a file, handed to the
 * importer, and each stage is reported as an event on the reply's stream. startWebImport checks
 * the body before it answers; the work starts when the stream function it returns is called and
 * builds a Run. Run takes decoded bytes, a download or a file receiveUpload stored earlier,
 * imports it on a second thread and then names, titles and links the new asset. Two mutex-guarded
 * maps carry files between requests: uploads wait by token for their import, and files kept for a
 * duplicate wait by library id until finishWebImport deletes them.
 */
#include "http/web_import.h"

#include "core/app_state.h"
#include "core/events.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/util.h"
#include "engine_types_events.h"
#include "import/importer.h"
#include "store/asset_edit.h"
#include "store/library.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <fstream>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qe {

namespace {

std::atomic<bool> g_admitLoopback{false};

constexpr long kConnectSeconds = 15;
// Not a limit on the whole transfer. Together with the floor of one byte per second set in
// download(), it ends a transfer that has been practically silent for 90 seconds; a slow one that
// keeps moving may run longer.
constexpr long kSilenceSeconds = 90;
constexpr int kMaxRedirects = 5;
// The LL makes the product 64-bit: 2 * 1024 * 1024 * 1024 is 2147483648, one more than a 32-bit
// int can hold.
constexpr curl_off_t kMaxDownload = 2LL * 1024 * 1024 * 1024;
constexpr size_t kMaxUrl = 8192;
constexpr auto kCommentEvery = std::chrono::seconds(10);

// The staged files of the desktop's runs that were kept for a duplicate, by library id.
std::mutex g_leftoversMutex;
// Filled by Run::finishImport and emptied by finishWebImport. Only paths are held here; the files
// themselves stay in the staging folder until then.
std::map<std::string, std::vector<fs::path>> g_leftovers;

// Uploaded files waiting for their import, by the token their upload answered. A token names
// a file of one library and is taken by the first import that names it.
struct Upload {
    std::string libraryId;
    fs::path staged;
    std::string filename;
};
std::mutex g_uploadsMutex;
std::map<std::string, Upload> g_uploads;

// Lookup and erase happen under one lock, so two imports that name the same token cannot both get
// the file. A token of another library is answered like an unknown one and stays in the map for
// its own library.
std::optional<Upload> takeUpload(const std::string &libraryId, const std::string &token)
{
    std::lock_guard lock(g_uploadsMutex);
    const auto it = g_uploads.find(token);
    if (it == g_uploads.end() || it->second.libraryId != libraryId)
        return std::nullopt;
    Upload upload = std::move(it->second);
    g_uploads.erase(it);
    return upload;
}

ApiResponse refusal(int status, const char *code)
{
    ApiResponse r;
    r.status = status;
    r.body = json{{"error", code}}.dump();
    return r;
}

// Looks at length, line breaks and scheme only. The host is judged later, in openSocket, once its
// name has been resolved to an address.
bool isWebAddress(const std::string &url)
{
    if (url.empty() || url.size() > kMaxUrl || url.find_first_of("\r\n") != std::string::npos)
        return false;
    const auto lowered = [&](size_t n) {
        std::string s = url.substr(0, n);
        for (char &c : s)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return lowered(7) == "http://" || lowered(8) == "https://";
}

// Characters outside the alphabet, line breaks and spaces included, give nothing, as do data after
// a '=' and more than two '='. Missing padding is accepted.
std::optional<std::string> base64Decode(const std::string &text)
{
    // Built once, on the first call. -1 marks a byte outside the alphabet; the casts to unsigned
    // char matter because a plain char may be negative and would index before the array.
    static const auto table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = i;
        return t;
    }();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t buffer = 0;
    int bits = 0;
    size_t padding = 0;
    for (const char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        if (padding > 0)
            return std::nullopt;
        const int v = table[static_cast<unsigned char>(c)];
        if (v < 0)
            return std::nullopt;
        // Six bits enter per character and a byte leaves once eight are there. For "TWFu", T is 19
        // and W is 22, so the buffer holds 19 * 64 + 22 = 1238 with 12 bits; 1238 >> 4 = 77 is
        // 'M', and 4 bits wait for the next character. Old bits fall off the top of the unsigned
        // buffer.
        buffer = (buffer << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((buffer >> bits) & 0xFF));
        }
    }
    if (padding > 2)
        return std::nullopt;
    return out;
}

// The last part of a name a page or a URL gives, without folders, control characters or
// leading dots; "download" when nothing is left.
std::string safeBaseName(std::string name)
{
    // The query goes first because it may contain slashes itself: "img/cat.png?from=a/b" becomes
    // "cat.png", where cutting at the last slash first would leave "b".
    if (const auto query = name.find_first_of("?#"); query != std::string::npos)
        name.resize(query);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    std::string out;
    // Bytes from 0x80 up are kept, so UTF-8 names survive. Percent sequences are not decoded, they
    // only lose their sign: "a%20b.png" becomes "a20b.png".
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && c != ':' && c != '%')
            out.push_back(c);
    while (!out.empty() && (out.front() == '.' || out.front() == ' '))
        out.erase(out.begin());
    // Lengths are in bytes. An extension of up to 10 bytes, dot included, is kept: a 200-byte name
    // ending in ".jpeg" has its stem cut to 115 bytes and comes out at 120 at most.
    if (out.size() > 120) {
        const auto dot = out.find_last_of('.');
        const std::string extension = dot != std::string::npos && out.size() - dot <= 10 ? out.substr(dot) : std::string();
        out.resize(120 - extension.size());
        // Never cut inside a UTF-8 sequence.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
            out.pop_back();
        // The loop above has removed the trailing continuation bytes, so a lead byte at the end
        // now stands alone and has to go too. A character that was complete goes with it, which
        // costs one character at most.
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0)
            out.pop_back();
        out += extension;
    }
    return out.empty() ? std::string("download") : out;
}

// Filled by readItem in one of three shapes: bytes, an address to download, or an upload's token.
// An address may also come along with bytes; stage() looks at the bytes first, so it is then only
// recorded in the asset's links.
struct WebItem {
    std::optional<std::string> bytes;       // decoded
    std::optional<std::string> downloadUrl; // when no bytes
    std::string filename;
    std::optional<std::string> sourceUrl;
    std::optional<std::string> title;
    // The text of a JSON array, stored as it came in place of the link that linksFor would build.
    std::optional<std::string> linkOverride;
    std::optional<std::string> folderId;
    // "desktop_web_import" changes how a duplicate is answered; otherwise the value travels as the
    // source of the duplicate event.
    std::string strategy;
    std::optional<std::string> uploadToken; // a file uploaded before, named by its token
    std::optional<fs::path> staged;         // that file, once its token was taken
};

// One of the body's shapes, or nothing.
std::optional<WebItem> readItem(const std::string &body)
{
    json j;
    try {
        j = json::parse(body);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!j.is_object())
        return std::nullopt;
    // A missing key and a null both read as nothing. A value of another type throws, which the
    // catch below turns into a refusal of the whole body.
    const auto text = [&](const char *key) -> std::optional<std::string> {
        if (!j.contains(key) || j[key].is_null())
            return std::nullopt;
        if (!j[key].is_string())
            throw std::invalid_argument(key);
        return j[key].get<std::string>();
    };
    WebItem item;
    try {
        const auto base64 = text("base64");
        const auto url = text("url");
        const auto download = text("download_url");
        item.sourceUrl = text("source_url");
        item.title = text("title");
        item.linkOverride = text("link_override");
        item.folderId = text("folder_id");
        item.strategy = text("import_source_strategy").value_or("");
        const auto filename = text("filename");
        // A bad source_url refuses the item even when its bytes are fine, because it would end up
        // in the asset's links. A bad download_url next to bytes is merely dropped further down.
        if (item.sourceUrl && !isWebAddress(*item.sourceUrl))
            return std::nullopt;
        if (const auto token = text("temp_path")) {
            // An uploaded file: nothing else to fetch, and it is imported whatever looks like it,
            // unless its content is already there.
            const bool allowed = j.contains("allow_duplicate") && j["allow_duplicate"] == json(true);
            // allow_duplicate has to be the JSON value true; the string "true" or the number 1 is
            // not enough.
            if (base64 || url || download || token->empty() || !allowed)
                return std::nullopt;
            item.uploadToken = token;
            // Without a name in the body the field stays empty, and startWebImport fills in the
            // name given at the upload.
            if (filename)
                item.filename = safeBaseName(*filename);
        } else if (base64) {
            item.bytes = base64Decode(*base64);
            if (!item.bytes || item.bytes->empty())
                return std::nullopt;
            item.filename = safeBaseName(filename.value_or("clipboard.png"));
            if (download && isWebAddress(*download))
                item.downloadUrl = download;
        } else {
            // "url" wins when both are given. Without a filename the address itself goes through
            // safeBaseName, so one ending in "/cat.png?w=200" gives "cat.png" and one ending in a
            // slash gives "download".
            const auto address = url ? url : download;
            if (!address || !isWebAddress(*address))
                return std::nullopt;
            item.downloadUrl = address;
            item.filename = safeBaseName(filename.value_or(*address));
        }
        // Parsed only to check that it is an array; text that is not JSON throws and is refused by
        // the catch. The entries are not looked at.
        if (item.linkOverride) {
            const json links = json::parse(*item.linkOverride);
            if (!links.is_array())
                return std::nullopt;
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return item;
}

// ---- downloads

bool v4Allowed(uint32_t a)
{
    const auto in = [a](uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    if (in(0x7F000000, 8))
        return g_admitLoopback.load();
    return !(in(0x00000000, 8) || in(0x0A000000, 8) || in(0x64400000, 10) || in(0xA9FE0000, 16) || in(0xAC100000, 12) ||
             in(0xC0000000, 24) || in(0xC0A80000, 16) || in(0xC6120000, 15) || in(0xE0000000, 4) || in(0xF0000000, 4));
}

// What the curl callbacks of one request share. It borrows the stream, so both must outlive the
// transfer; download() declares them before the curl handle, which is therefore destroyed first.
struct Download {
    std::ofstream *out = nullptr;
    curl_off_t written = 0;
    bool tooLarge = false;
    std::function<bool()> keepGoing; // false: the client went away
};

// Returning less than was offered makes curl abort with a write error. tooLarge is what lets
// download() tell a body over the limit from a disk that refused the data.
size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *d = static_cast<Download *>(user);
    const size_t n = size * count;
    // Needed besides curl's own size option, since a server may send a body without announcing its
    // length. Checked before the write, so the file does not grow past the limit.
    if (d->written + curl_off_t(n) > kMaxDownload) {
        d->tooLarge = true;
        return 0;
    }
    d->out->write(data, std::streamsize(n));
    d->written += curl_off_t(n);
    return d->out->good() ? n : 0;
}

// A result other than 0 aborts the transfer. curl calls this about once a second even when no data
// arrives, so keepGoing can also keep the client's stream alive while the server is silent.
int progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *d = static_cast<Download *>(user);
    return d->keepGoing && !d->keepGoing() ? 1 : 0;
}

// curl passes the resolved address it is about to connect to, so the check covers what the name
// really leads to at that moment. CURL_SOCKET_BAD surfaces as CURLE_COULDNT_CONNECT, which is why
// a refused address and a dead host share one message in download().
curl_socket_t openSocket(void *, curlsocktype purpose, struct curl_sockaddr *address)
{
    if (purpose != CURLSOCKTYPE_IPCXN || !webImportAddressAllowed(&address->addr))
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype, address->protocol);
}

// Fetches `url` into `target`, following at most five redirects, each checked again. Throws
// Failure with the reason.
void download(const std::string &url, const fs::path &target, const std::function<bool()> &keepGoing)
{
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::string next = url;
    // Hop 0 is the address asked for and hops 1 to 5 are redirects, six requests at most. A
    // redirect in answer to the sixth ends the loop and throws.
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        if (!isWebAddress(next))
            throw Failure("The page named an address that is not a web address");
        // Truncated on each hop, so the body of a redirect reply does not end up in front of the
        // real content.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (!out)
            throw Failure("The download could not be written");
        Download d{&out, 0, false, keepGoing};
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl)
            throw Failure("The download could not start");
        CURL *c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, next.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed by this loop and not by curl, so that each new address passes
        // isWebAddress before it is requested.
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        // With a proxy in between, openSocket would be given the proxy's address, and its check
        // would say nothing about the host being fetched.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kSilenceSeconds);
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, kMaxDownload);
        curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, openSocket);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &d);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &d);
        // curl calls the progress function only when this is 0; without it a client that went away
        // would not stop the download.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_USERAGENT, "Quonta");
        const CURLcode code = curl_easy_perform(c);
        out.close();
        // Tested before the general codes, because an abort by writeBody arrives here as an
        // ordinary write error.
        if (d.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            throw Failure("The download is larger than 2 GiB");
        if (code == CURLE_COULDNT_CONNECT)
            throw Failure("The download's address is not allowed or does not answer");
        if (code == CURLE_OPERATION_TIMEDOUT)
            throw Failure("The download timed out");
        if (code != CURLE_OK)
            throw Failure(std::string("The download failed: ") + curl_easy_strerror(code));
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 300 && status < 400) {
            char *location = nullptr;
            // curl gives the target as an absolute address even if the server sent a relative one.
            // The text belongs to the handle, so it is copied into next before the handle is
            // destroyed at the end of this round.
            curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
            if (!location)
                throw Failure("The download was redirected nowhere");
            next = location;
            continue;
        }
        // curl counts an error page as a successful transfer, so without this check a 404 page
        // would be imported as the item.
        if (status < 200 || status > 299)
            throw Failure("The download failed with status " + std::to_string(status));
        return;
    }
    throw Failure("The download was redirected too often");
}

// ---- the run

std::string linksFor(const WebItem &item)
{
    // An empty result means no links, and finishImport then leaves the asset's links alone. With
    // only a source address the result is an array of one object holding "label" and "url".
    if (item.linkOverride)
        return *item.linkOverride;
    json link = json::object();
    link["label"] = "Source";
    if (item.sourceUrl)
        link["url"] = *item.sourceUrl;
    if (item.downloadUrl)
        link["download_url"] = *item.downloadUrl;
    if (!item.sourceUrl && !item.downloadUrl)
        return std::string();
    return json::array({link}).dump();
}

// The window shows outside imports as one job: "done" and "error" end it, "duplicate" leaves it
// waiting for the question that follows as a "DuplicateDetected" event.
void postProgress(const Library &lib, const std::string &state, const std::string &message, double progress)
{
    Events::instance().broadcast(EngineEvent{EngineEvent_ImportProgress{lib.id(), state, progress, message}});
}

// One import from staging to the closing event. m_write is called only on the thread that runs
// go(); the import's own thread just fills in the result.
class Run {
public:
    Run(std::shared_ptr<Library> lib, WebItem item, std::function<bool(const std::string &)> write)
        : m_lib(std::move(lib)), m_item(std::move(item)), m_write(std::move(write))
    {
    }

    void go()
    {
        try {
            event(json{{"state", "started"}});
            const fs::path staged = stage();
            // A download can take long enough for the library to be closed or switched meanwhile.
            if (!sameLibrary())
                throw Failure("The library changed");
            postProgress(*m_lib, "importing", m_item.filename, 0.5);
            event(json{{"state", "importing"}});
            finishImport(staged);
        } catch (const std::exception &e) {
            postProgress(*m_lib, "error", e.what(), 1.0);
            event(json{{"state", "error"}, {"message", e.what()}});
        }
    }

private:
    bool sameLibrary() const
    {
        auto current = AppState::instance().libraryOrNull();
        return current && current->id() == m_lib->id();
    }

    // Frames the body as one server-sent event, ended by the blank line. After the first failed
    // write m_alive stays false and nothing more is written, though the run itself goes on.
    bool event(const json &body)
    {
        m_lastWrite = std::chrono::steady_clock::now();
        m_alive = m_alive && m_write("data: " + body.dump() + "\n\n");
        return m_alive;
    }

    // A comment now and then, so the client knows the run is still going.
    bool keepAlive()
    {
        // A line that starts with a colon is a comment in an event stream and is ignored by the
        // client. The failed write is also how a vanished client is noticed: it aborts a download,
        // whereas importStaged ignores the result and lets a started import finish.
        if (std::chrono::steady_clock::now() - m_lastWrite >= kCommentEvery) {
            m_lastWrite = std::chrono::steady_clock::now();
            m_alive = m_alive && m_write(": working\n\n");
        }
        return m_alive;
    }

    fs::path stage()
    {
        if (m_item.staged)
            return *m_item.staged;
        const fs::path dir = m_lib->stagingDir();
        fs::create_directories(dir);
        // The uuid keeps items of the same name apart, and the item's name comes last so the
        // staged file keeps its extension.
        const fs::path staged = dir / ("web-" + uuidV4() + "-" + m_item.filename);
        if (m_item.bytes) {
            std::ofstream out(staged, std::ios::binary);
            out.write(m_item.bytes->data(), std::streamsize(m_item.bytes->size()));
            if (!out)
                throw Failure("The item could not be written");
            m_item.bytes.reset();
            return staged;
        }
        postProgress(*m_lib, "downloading", m_item.filename, 0.1);
        event(json{{"state", "downloading"}});
        try {
            download(*m_item.downloadUrl, staged, [this] { return keepAlive(); });
        } catch (...) {
            // The overload with an error code does not throw, so the failure that led here is the
            // one passed on.
            std::error_code ignored;
            fs::remove(staged, ignored);
            throw;
        }
        return staged;
    }

    struct Imported {
        std::optional<ImportStreamItem_AssetImported> imported;
        std::optional<ImportStreamItem_DuplicateDetected> duplicate;
        std::optional<std::string> failed;
    };

    // The import runs on its own thread so that this one can keep the stream alive. It works on
    // locals by reference, which holds because the function does not return before that thread has
    // finished.
    Imported importStaged(const fs::path &staged, bool allowDuplicates)
    {
        ImportRequest request;
        request.paths = {staged.string()};
        request.folderId = m_item.folderId;
        request.mode = ImportMode::managed;
        request.allowDuplicates = allowDuplicates;
        Imported out;
        std::mutex itemsMutex;
        auto running = std::async(std::launch::async, [&] {
            runImport(m_lib, request, [&](const ImportStreamItem &item) {
                std::lock_guard lock(itemsMutex);
                if (auto *a = std::get_if<ImportStreamItem_AssetImported>(&item.value))
                    out.imported = *a;
                else if (auto *d = std::get_if<ImportStreamItem_DuplicateDetected>(&item.value))
                    out.duplicate = *d;
                else if (auto *e = std::get_if<ImportStreamItem_ImportError>(&item.value))
                    out.failed = e->message;
            });
        });
        while (running.wait_for(std::chrono::seconds(1)) != std::future_status::ready)
            keepAlive();
        try {
            // Rethrows whatever the import threw. After it returns the other thread no longer
            // touches out, so it can be read without the lock.
            running.get();
        } catch (...) {
            std::error_code ignored;
            fs::remove(staged, ignored);
            throw;
        }
        return out;
    }

    // The asset already holding this very content among a duplicate's candidates.
    static std::optional<std::string> identicalAsset(const ImportStreamItem_DuplicateDetected &duplicate)
    {
        // Other signals only say that two files look alike; this one says their content is the
        // same.
        for (const DuplicateCandidate &c : duplicate.duplicate_candidates)
            if (std::find(c.signals_.begin(), c.signals_.end(), "exact_sha256") != c.signals_.end())
                return c.asset_id;
        return std::nullopt;
    }

    // The first attempt does not allow duplicates, so the importer reports them and the choice is
    // made here. Only an uploaded file gets a second attempt.
    void finishImport(const fs::path &staged)
    {
        Imported run = importStaged(staged, false);
        if (run.duplicate && m_item.uploadToken) {
            // An uploaded file links the asset that holds its content already; a file that only
            // looks like another is imported all the same.
            if (const auto identical = identicalAsset(*run.duplicate)) {
                std::error_code ignored;
                fs::remove(staged, ignored);
                postProgress(*m_lib, "done", m_item.filename, 1.0);
                event(json{{"state", "duplicate"}, {"asset_id", *identical}});
                return;
            }
            run = importStaged(staged, true);
        }
        const auto &[imported, duplicate, failed] = run;
        if (imported) {
            // The staged copy's name carries the run's prefix; the asset takes the item's own.
            try {
                // The asset is already in the library at this point, so a failed rename is logged
                // and the import still counts as done.
                renameAssetFile(*m_lib, imported->asset_id, m_item.filename);
            } catch (const std::exception &e) {
                logWarning(lcImport, "web import: the new asset keeps its staged name: ", e.what());
            }
            if (m_item.title && !m_item.title->empty())
                setAssetText(*m_lib, imported->asset_id, AssetTextField::Title, m_item.title);
            if (const std::string links = linksFor(m_item); !links.empty())
                setAssetText(*m_lib, imported->asset_id, AssetTextField::Links, links);
            postProgress(*m_lib, "done", m_item.filename, 1.0);
            event(json{{"state", "done"}, {"asset_id", imported->asset_id}});
            return;
        }
        // The staged file is kept in both cases below, since whether to import it after all is
        // still an open question.
        if (duplicate) {
            if (m_item.strategy == "desktop_web_import") {
                // The desktop asks its own question from the reply: this run is over.
                postProgress(*m_lib, "done", m_item.filename, 1.0);
                {
                    std::lock_guard lock(g_leftoversMutex);
                    // Recorded before the client hears of the duplicate, so a finish request sent
                    // straight after the event finds the file.
                    g_leftovers[m_lib->id()].push_back(staged);
                }
                event(json{{"state", "duplicate"}, {"asset_id", duplicate->existing_asset_id}});
                return;
            }
            postProgress(*m_lib, "duplicate", m_item.filename, 1.0);
            EngineEvent_DuplicateDetected e;
            e.library_id = duplicate->library_id;
            e.source = m_item.strategy;
            e.existing_asset_id = duplicate->existing_asset_id;
            e.new_file_path = duplicate->new_file_path;
            e.file_hash = duplicate->file_hash;
            e.duplicate_candidates = duplicate->duplicate_candidates;
            e.requested_folder_ids = duplicate->requested_folder_ids;
            Events::instance().broadcast(EngineEvent{std::move(e)});
            event(json{{"state", "duplicate_detected"}});
            return;
        }
        // Neither an asset nor a duplicate came out, so nobody needs the staged file. go() turns
        // the exception into the "error" event.
        std::error_code ignored;
        fs::remove(staged, ignored);
        throw Failure(failed.value_or("The item could not be imported"));
    }

    std::shared_ptr<Library> m_lib;
    WebItem m_item;
    std::function<bool(const std::string &)> m_write;
    bool m_alive = true;
    std::chrono::steady_clock::time_point m_lastWrite = std::chrono::steady_clock::now();
};

} // namespace

bool webImportAddressAllowed(const ::sockaddr *address)
{
    if (address->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        return v4Allowed(ntohl(v4->sin_addr.s_addr));
    }
    if (address->sa_family != AF_INET6)
        return false;
    const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
    const uint8_t *b = v6->sin6_addr.s6_addr;
    static const uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(b, mapped, 12) == 0)
        return v4Allowed(uint32_t(b[12]) << 24 | uint32_t(b[13]) << 16 | uint32_t(b[14]) << 8 | b[15]);
    static const uint8_t loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const uint8_t unspecified[16] = {};
    // Has to come before the last check: ::1 also starts with twelve zero bytes and would be
    // refused there even while tests admit loopback.
    if (std::memcmp(b, loopback, 16) == 0)
        return g_admitLoopback.load();
    if (std::memcmp(b, unspecified, 16) == 0)
        return false;
    // Link-local fe80::/10, unique local fc00::/7, multicast ff00::/8, IPv4-compatible ::/96.
    if ((b[0] == 0xFE && (b[1] & 0xC0) == 0x80) || (b[0] & 0xFE) == 0xFC || b[0] == 0xFF)
        return false;
    static const uint8_t zeros[12] = {};
    return std::memcmp(b, zeros, 12) != 0;
}

void webImportAdmitLoopbackForTests(bool admit)
{
    g_admitLoopback = admit;
}

// Whatever can be refused with a status is refused here. Once the stream has begun the status is
// 200, and a failure can only be told as an event.
ApiResponse startWebImport(const std::shared_ptr<Library> &lib, const ApiRequest &request)
{
    if (request.body.size() > kWebImportMaxBody)
        return refusal(413, "too_large");
    std::optional<WebItem> item = readItem(request.body);
    if (!item)
        return refusal(400, "invalid_request");
    if (item->uploadToken) {
        std::optional<Upload> upload = takeUpload(lib->id(), *item->uploadToken);
        if (!upload)
            return apiRefusal(404, "upload_not_found");
        item->staged = upload->staged;
        if (item->filename.empty())
            item->filename = upload->filename;
    }
    ApiResponse response;
    response.status = 200;
    response.contentType = "text/event-stream";
    // std::function needs a copyable closure, and sharing the item spares copying its bytes. The
    // stream function moves the item out, so it can be run only once.
    auto shared = std::make_shared<WebItem>(std::move(*item));
    response.stream = [lib, shared](const std::function<bool(const std::string &)> &write) {
        Run(lib, std::move(*shared), write).go();
    };
    return response;
}

// The body goes to a ".part" file that is renamed when all of it has arrived, and the token is
// registered last, so a token does not name a half-written file.
ApiResponse receiveUpload(const std::shared_ptr<Library> &lib, const ApiRequest &head, const UploadBodyReader &read)
{
    const auto named = head.params.find("filename");
    if (named == head.params.end() || named->second.empty())
        return apiRefusal(400, "invalid_request");
    const std::string filename = safeBaseName(named->second);
    const fs::path dir = lib->stagingDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string token = uuidV4();
    // The part's name is ours alone; what the client called the file never names anything on disk.
    const fs::path part = dir / (".upload-" + token + ".part");
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out)
        return apiRefusal(500, "upload_failed");
    size_t received = 0;
    bool tooLarge = false, libraryGone = false;
    const bool whole = read([&](const char *data, size_t size) {
        if (received + size > kUploadMaxBody) {
            tooLarge = true;
            return false;
        }
        // Compares the object and not its id: a library closed and opened again in the middle of
        // an upload counts as gone.
        if (AppState::instance().libraryOrNull() != lib) {
            libraryGone = true;
            return false;
        }
        out.write(data, std::streamsize(size));
        received += size;
        return bool(out);
    });
    out.close();
    const fs::path staged = dir / ("upload-" + token + "-" + filename);
    // The rename comes last in the condition and runs only if nothing failed before it; the comma
    // then yields its error code. Both names are in one folder, so no data is copied.
    if (!whole || !out || tooLarge || libraryGone || (fs::rename(part, staged, ec), ec)) {
        fs::remove(part, ec);
        return apiRefusal(tooLarge ? 413 : libraryGone ? 404 : 400,
                          tooLarge ? "too_large" : libraryGone ? "library_not_open" : "upload_failed");
    }
    {
        std::lock_guard lock(g_uploadsMutex);
        g_uploads[token] = Upload{lib->id(), staged, filename};
    }
    ApiResponse r;
    r.status = 200;
    r.body = json{{"temp_path", token}, {"filename", filename}}.dump();
    return r;
}

// Takes the list under the lock and deletes the files after releasing it. Having nothing to delete
// is a success too, so the call can be repeated.
ApiResponse finishWebImport(Library &lib)
{
    std::vector<fs::path> leftovers;
    {
        std::lock_guard lock(g_leftoversMutex);
        leftovers = std::move(g_leftovers[lib.id()]);
        g_leftovers.erase(lib.id());
    }
    for (const fs::path &path : leftovers) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    ApiResponse r;
    r.status = 200;
    r.body = json{{"success", true}}.dump();
    return r;
}

} // namespace qe
