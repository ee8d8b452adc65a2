/*
 * Writes assets with their folders, tags and previews into a tar archive, and brings such an
 * archive into a library. Export plans what goes in, describes it in a JSON manifest, then streams
 * manifest, previews and files into a temporary file that is renamed into place. Import checks the
 * whole archive before it changes the library, makes the folders, groups and tags, then lets one
 * thread stage members while background workers insert them. An asset's number in the manifest
 * also names its members, which ties record, preview and file together. A duplicate blocks its
 * worker until an answer arrives through the shared question table.
 */
#include "import/pack.h"

#include "core/app_state.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/util.h"
#include "crypto/qrx.h"
#include "import/import_items.h"
#include "import/import_paths.h"
#include "import/importer.h"
#include "import/parallel.h"
#include "media/previews.h"
#include "store/asset_edit.h"
#include "store/asset_store.h"
#include "store/filter_query.h"
#include "store/folder_store.h"
#include "store/store_internal.h"
#include "store/tag_store.h"
#include "store/virtual_assets.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <utility>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qe {

namespace {

// Written into each manifest, and the highest version parseManifest accepts; it also takes lower
// ones down to 1.
constexpr int kPackVersion = 1;
// Stands in for the group key when a pack's tag assignment names no group.
constexpr const char *kFallbackGroupKey = "General";
// 1,048,576 bytes, used both as the archive's block size and as the size of the export's read
// buffer.
constexpr size_t kBlock = 1 << 20;
// A question nobody answers in this time is answered "cancel" for them.
constexpr auto kLongestWait = std::chrono::hours(12);

// Frees the reader on each way out, including the exceptions badPack throws in the middle of an
// archive.
struct ArchiveReader {
    archive *a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
};
// Freeing a writer that is still open also closes it, which can send buffered bytes to the write
// callback. Whatever that callback uses has to outlive this object.
struct ArchiveWriter {
    archive *a = archive_write_new();
    ~ArchiveWriter() { archive_write_free(a); }
};
struct EntryHolder {
    archive_entry *e = archive_entry_new();
    ~EntryHolder() { archive_entry_free(e); }
};

// libarchive returns null when it recorded no error text, and building a std::string from null
// would be undefined.
std::string archiveError(archive *a)
{
    const char *text = archive_error_string(a);
    return text ? std::string(text) : std::string("unknown archive error");
}

// ---- export

json optionalJson(const std::optional<std::string> &v)
{
    // An absent value is written as null, so the key is still there; optionalText reads null and a
    // missing key the same way.
    return v ? json(*v) : json(nullptr);
}

// Tar stores the size in the header, ahead of the data, so `body` must deliver exactly `size`
// bytes.
void writeMember(archive *a, const std::string &name, int64_t size, const std::function<void(archive *)> &body)
{
    EntryHolder entry;
    archive_entry_set_pathname(entry.e, name.c_str());
    archive_entry_set_size(entry.e, size);
    archive_entry_set_filetype(entry.e, AE_IFREG);
    archive_entry_set_perm(entry.e, 0644);
    archive_entry_set_mtime(entry.e, std::time(nullptr), 0);
    // Only ARCHIVE_OK passes, so a mere warning about the header ends the export as well.
    if (archive_write_header(a, entry.e) != ARCHIVE_OK)
        throw Failure("The pack could not be written: " + archiveError(a));
    body(a);
}

// `buffer` is the export's one read buffer: a member costs no allocation of its own.
void writeFileMember(archive *a, const std::string &name, const fs::path &file, std::vector<char> &buffer)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw systemFailure("The file could not be read: " + pathToText(file), errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The size comes from the open descriptor, not from the path, so it belongs to the very file
    // that is read below even if the path is replaced meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw Failure("The file could not be read: " + pathToText(file));
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const uint64_t size = uint64_t(st.st_size);
    writeMember(a, name, int64_t(size), [&](archive *w) {
        uint64_t left = size;
        while (left > 0) {
            // Asks for no more than what is left of the size in the header: a file that grew since
            // fstat is cut at that size.
            const ssize_t n = ::read(fd, buffer.data(), size_t(std::min<uint64_t>(left, buffer.size())));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw systemFailure("The file could not be read: " + pathToText(file), errno);
            // End of file before `left` reaches zero means the file shrank. Going on would leave a
            // member with fewer bytes than its header promises.
            if (n == 0)
                throw Failure("The file changed while it was written into the pack: " + pathToText(file));
            // A short count is a failure too, since the bytes not taken would be lost.
            if (archive_write_data(w, buffer.data(), size_t(n)) != n)
                throw Failure("The pack could not be written: " + archiveError(w));
            left -= uint64_t(n);
        }
    });
}

// Where the archive's blocks go: the temporary file, in whole-block writes. Every
// kWritebackStep bytes the kernel is asked to start writing out what came before, so the one
// fsync at the end waits for the tail only, not for the whole pack at once.
class PackFileSink {
public:
    explicit PackFileSink(const fs::path &path) : m_path(path)
    {
        // O_EXCL makes the open fail when the path already exists, so an existing file is not
        // truncated.
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw systemFailure("The pack could not be written: " + pathToText(path), errno);
    }
    // Closes the descriptor of an export that was abandoned. After finish() m_fd is -1 and there
    // is nothing left to close.
    ~PackFileSink()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PackFileSink(const PackFileSink &) = delete;
    PackFileSink &operator=(const PackFileSink &) = delete;

    // The callback libarchive hands its blocks to; `self` is the pointer given to
    // archive_write_open. It returns the full size once everything is written, or -1 with the
    // error text set on the archive, which archiveError later reads.
    static la_ssize_t write(archive *a, void *self, const void *data, size_t size)
    {
        auto *sink = static_cast<PackFileSink *>(self);
        const char *at = static_cast<const char *>(data);
        size_t left = size;
        // One write call may take only part of the block, so it repeats from where the last one
        // stopped.
        while (left > 0) {
            const ssize_t n = ::write(sink->m_fd, at, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                archive_set_error(a, errno, "%s", std::strerror(errno));
                return -1;
            }
            at += n;
            left -= size_t(n);
        }
        sink->m_written += size;
        // With blocks of 1 MiB, the 32nd block brings the gap to 33,554,432 bytes and starts a
        // writeback of that range; then the count begins again. This only starts the writing and
        // promises nothing about durability, which is left to the fsync in finish().
        if (sink->m_written - sink->m_flushed >= kWritebackStep) {
            ::sync_file_range(sink->m_fd, off_t(sink->m_flushed), off_t(sink->m_written - sink->m_flushed), SYNC_FILE_RANGE_WRITE);
            sink->m_flushed = sink->m_written;
        }
        return la_ssize_t(size);
    }

    // On disk, or a failure: a pack the disk did not take is never renamed into place.
    void finish()
    {
        // Takes the descriptor out of the object first, so the destructor does not close it a
        // second time whichever way this ends.
        const int fd = std::exchange(m_fd, -1);
        if (::fsync(fd) != 0) {
            // Saved because the close that follows may overwrite errno.
            const int err = errno;
            ::close(fd);
            throw systemFailure("The pack could not be written: " + pathToText(m_path), err);
        }
        // Some file systems report a delayed write error only here, so the result of close counts
        // as well.
        if (::close(fd) != 0)
            throw systemFailure("The pack could not be written: " + pathToText(m_path), errno);
    }

private:
    static constexpr uint64_t kWritebackStep = uint64_t(32) << 20;
    fs::path m_path;
    int m_fd = -1;
    uint64_t m_written = 0;
    uint64_t m_flushed = 0;
};

// What an export will write. An asset's position in `assets` becomes its number in the manifest
// and in the member names, so the order must not change once the manifest is made.
struct ExportPlan {
    std::vector<Asset> assets;
    std::vector<Folder> folders;
    int skipped = 0;
};

// Gathers candidates in one of three ways: a folder with its subtree, a list of asset ids, or the
// whole library; a folder wins when both it and ids are given. One filter then judges them all.
// For a list of ids the folders come from the assets kept: an asset in C, under B, under A adds
// all three, and a later asset in C stops at once because C is already in.
ExportPlan planExport(Library &lib, const PackSelection &selection)
{
    ExportPlan plan;
    const std::vector<std::string> hiddenList = hiddenFolderIds(lib);
    const std::set<std::string> hidden(hiddenList.begin(), hiddenList.end());
    std::map<std::string, Folder> folders;
    for (auto &f : allFoldersFlat(lib))
        folders.emplace(f.id, f);
    auto encrypting = [&](const std::string &id) { return folderProtection(lib, id).encryptsFiles(); };

    std::vector<Asset> candidates;
    std::set<std::string> wantedFolders;
    if (selection.folderId) {
        // A hidden folder gets the same message as one that does not exist.
        if (!findFolder(lib, *selection.folderId) || hidden.count(*selection.folderId))
            throw Failure("Folder not found: " + *selection.folderId);
        // An asset may sit in several folders of the subtree; it is taken at the first one and
        // passed over after that.
        std::set<std::string> seen;
        for (const std::string &id : subtreeIds(lib, *selection.folderId)) {
            // Leaves out this folder only; each descendant is judged by its own entry in the
            // hidden list.
            if (hidden.count(id)) {
                continue;
            }
            wantedFolders.insert(id);
            for (auto &a : assetsInFolder(lib, id))
                if (seen.insert(a.id).second)
                    candidates.push_back(std::move(a));
        }
    } else if (selection.assetIds) {
        std::set<std::string> seen;
        for (const auto &id : *selection.assetIds) {
            // A repeated id is dropped quietly: it is neither packed twice nor counted as skipped.
            if (!seen.insert(id).second)
                continue;
            if (auto a = findAssetById(lib, id))
                candidates.push_back(std::move(*a));
            else
                ++plan.skipped; // unknown, or inside a locked folder
        }
    } else {
        candidates = allAssets(lib);
        for (const auto &[id, f] : folders)
            if (!hidden.count(id))
                wantedFolders.insert(id);
    }

    for (auto &a : candidates) {
        // A board's item and a derived asset have no file to carry.
        bool keep = !a.deletedAt && !a.isMissing && !qrx::isEncryptedPath(a.filePath) && !isVirtualAssetPath(a.filePath);
        // A single hidden or encrypting folder is enough to keep the asset out, even when its
        // other folders are open.
        for (const auto &f : a.folders)
            keep = keep && !hidden.count(f.id) && !encrypting(f.id);
        if (!keep) {
            ++plan.skipped;
            continue;
        }
        // A selection carries the folders its assets are in, with their ancestors.
        if (!selection.folderId && selection.assetIds)
            for (const auto &f : a.folders)
                for (auto it = folders.find(f.id); it != folders.end() && wantedFolders.insert(it->first).second;)
                    it = it->second.parentId ? folders.find(*it->second.parentId) : folders.end();
        plan.assets.push_back(std::move(a));
    }
    for (const auto &id : wantedFolders) {
        auto it = folders.find(id);
        if (it == folders.end())
            continue;
        // A copy, because its parent may be cleared for the pack while the map keeps the library's
        // own record.
        Folder f = it->second;
        // The exported folder is the pack's top; a parent left out makes its child a top folder.
        if (f.parentId && (f.id == selection.folderId || !wantedFolders.count(*f.parentId)))
            f.parentId.reset();
        plan.folders.push_back(std::move(f));
    }
    return plan;
}

// Describes the plan as JSON. Tags are collected while the assets are walked, so only tags that a
// packed asset carries are written; groups come from the assignments and from the tags' own group
// lists.
json packManifest(Library &lib, const ExportPlan &plan)
{
    json folders = json::array();
    std::set<std::string> packed;
    for (const auto &f : plan.folders) {
        folders.push_back({{"id", f.id}, {"name", f.name}, {"parent_id", optionalJson(f.parentId)}});
        packed.insert(f.id);
    }
    // Keyed by id, so a tag found on many assets is written once.
    std::map<std::string, Tag> tags;
    std::set<std::string> groupKeys;
    json assets = json::array();
    // This index is the `n` of the record, and exportPack uses the same index for "files/<n>" and
    // "previews/<n>.jpg".
    for (size_t n = 0; n < plan.assets.size(); ++n) {
        const Asset &a = plan.assets[n];
        json assetTags = json::array();
        // A tag that appears under two group keys gives two entries, so each assignment is kept
        // with its group.
        for (const auto &[key, list] : a.groupedTags)
            for (const auto &t : list) {
                tags.emplace(t.id, t);
                groupKeys.insert(key);
                assetTags.push_back({{"tag", t.id}, {"group", key}});
            }
        json assetFolders = json::array();
        // Only the memberships the pack can hold: a folder outside the exported tree is not in it.
        for (const auto &f : a.folders)
            if (packed.count(f.id))
                assetFolders.push_back(f.id);
        // On import `file_size` must equal the size of the member. `file_hash` is not read back by
        // parseManifest: the import hashes the staged bytes itself.
        assets.push_back({{"n", n},
                          {"filename", a.filename},
                          {"file_size", a.fileSize},
                          {"file_hash", a.fileHash},
                          {"modified_at", a.modifiedAt},
                          {"title", optionalJson(a.title)},
                          {"description", optionalJson(a.description)},
                          {"notes", optionalJson(a.notes)},
                          {"ai_prompt", optionalJson(a.aiPrompt)},
                          {"negative_prompt", optionalJson(a.negativePrompt)},
                          {"links", optionalJson(a.links)},
                          {"rating", a.rating ? json(int(*a.rating)) : json(nullptr)},
                          {"folders", assetFolders},
                          {"tags", assetTags}});
    }
    std::map<std::string, TagGroup> groups;
    for (auto &g : allTagGroups(lib))
        groups.emplace(g.id, g);
    // Groups a tag belongs to travel with it, so a tag keeps its groups in the other library.
    for (const auto &[id, t] : tags)
        for (const auto &g : t.groupIds)
            groupKeys.insert(g);
    json groupsJson = json::array();
    // A key with no group record gets no entry here, yet it stays in the assets' assignments;
    // groupKeyOf passes such a key on unchanged.
    for (const auto &key : groupKeys)
        if (auto it = groups.find(key); it != groups.end())
            groupsJson.push_back({{"id", key}, {"name", it->second.name}, {"color", optionalJson(it->second.color)}});
    json tagsJson = json::array();
    for (const auto &[id, t] : tags) {
        json parents = json::array();
        // Parents that no packed asset carries are left out, because orderedByParents refuses a
        // pack whose tag names an unknown parent.
        for (const auto &p : t.parentIds)
            if (tags.count(p))
                parents.push_back(p);
        json groupIds = json::array();
        for (const auto &g : t.groupIds)
            if (groups.count(g))
                groupIds.push_back(g);
        tagsJson.push_back({{"id", id},
                            {"name", t.name},
                            {"color", optionalJson(t.color)},
                            {"description", optionalJson(t.description)},
                            {"groups", groupIds},
                            {"parents", parents}});
    }
    return {{"format", "quontapack"}, {"version", kPackVersion}, {"folders", folders}, {"tags", tagsJson},
            {"groups", groupsJson},   {"assets", assets}};
}

// ---- reading a pack

struct PackAsset {
    // The number that joins this record to its members; it is also the key in
    // PackContents::assets.
    int64_t n = 0;
    std::string filename;
    // Compared with the size of the member in checkPack; a difference refuses the pack.
    int64_t fileSize = 0;
    // Kept as the raw text from the manifest; importOne decides whether its form is usable.
    std::optional<std::string> modifiedAt;
    std::optional<std::string> title, description, notes, aiPrompt, negativePrompt, links;
    std::optional<uint8_t> rating;
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> tags; // tag, group key
    // Set when checkPack meets "files/<n>". It catches a second file of the same number and, at
    // the end, a record without one.
    bool hasFile = false;
};
// The ids here are the pack's own. makeStructure maps them to the ids of the library's folders.
struct PackFolder {
    std::string id, name;
    std::optional<std::string> parentId;
};
struct PackTag {
    std::string id, name;
    std::optional<std::string> color, description;
    std::vector<std::string> groups, parents;
};
struct PackGroup {
    std::string id, name;
    std::optional<std::string> color;
};
// The checked manifest, which stays unchanged while the reader and the workers use it. Tags, like
// folders, are ordered with parents before children, which makeStructure depends on.
struct PackContents {
    std::vector<PackFolder> folders; // parents before children
    size_t foldersTooDeep = 0;       // left out, with everything below them
    size_t membershipsLeftOut = 0;   // in folders the pack does not hold
    std::vector<PackTag> tags;
    std::vector<PackGroup> groups;
    std::map<int64_t, PackAsset> assets;
};

// Declared noreturn: callers test an iterator, call this, and dereference it on the next line
// without an else.
[[noreturn]] void badPack(const std::string &why)
{
    throw Failure("This file is not a usable Quonta Pack: " + why);
}

// A missing key and a null count alike: refused when required, an empty text otherwise. A value of
// another type refuses the pack in both cases.
std::string textField(const json &o, const char *key, bool required = true)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) {
        if (required)
            badPack(std::string("\"") + key + "\" is missing");
        return {};
    }
    if (!it->is_string())
        badPack(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}
// Keeps an empty text apart from an absent one: "" comes back as a value, null as nothing.
std::optional<std::string> optionalText(const json &o, const char *key)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        badPack(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}
// An absent list is empty, but a single element that is not a text refuses the whole pack.
std::vector<std::string> textList(const json &o, const char *key)
{
    std::vector<std::string> out;
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return out;
    if (!it->is_array())
        badPack(std::string("\"") + key + "\" is not a list");
    for (const auto &v : *it) {
        if (!v.is_string())
            badPack(std::string("\"") + key + "\" holds something that is not a text");
        out.push_back(v.get<std::string>());
    }
    return out;
}
// Returns a reference into `o`, or to the shared empty array, so `o` must outlive the result. An
// entry of the list is not checked here; each caller tests its elements.
const json &listField(const json &o, const char *key)
{
    static const json empty = json::array();
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return empty;
    if (!it->is_array())
        badPack(std::string("\"") + key + "\" is not a list");
    return *it;
}

// Parents first; a parent that is unknown or a cycle refuses the pack. Walked with a stack of its
// own: a pack may chain its entries far deeper than a thread's stack.
template<class T, class ParentsOf>
std::vector<T> orderedByParents(std::vector<T> items, ParentsOf parentsOf, const char *what)
{
    // Ids must be unique, since parents are looked up by id; emplace reports a second one by not
    // inserting.
    std::map<std::string, size_t> byId;
    for (size_t i = 0; i < items.size(); ++i)
        if (!byId.emplace(items[i].id, i).second)
            badPack(std::string(what) + " \"" + items[i].name + "\" appears twice");
    std::vector<int> state(items.size(), 0); // 0 new, 1 on the path, 2 placed
    std::vector<T> out;
    // An item whose parents are still being placed. `next` is the parent to look at next; once it
    // reaches the end of the list, the item itself can be placed.
    struct Visit {
        size_t item;
        std::vector<std::string> parents;
        size_t next = 0;
    };
    std::vector<Visit> path;
    // Reaching an item that is still on the path means the walk has come back to where it began.
    // When A names B and B names A, A is entered, then B, and the second entry of A finds state 1
    // and refuses the pack.
    auto enter = [&](size_t i) {
        if (state[i] == 1)
            badPack(std::string("the parents of ") + what + " \"" + items[i].name + "\" form a cycle");
        state[i] = 1;
        path.push_back({i, parentsOf(items[i])});
    };
    for (size_t start = 0; start < items.size(); ++start) {
        if (state[start] == 2)
            continue;
        // The path is empty between starts, so an item met here is either placed already or new.
        enter(start);
        while (!path.empty()) {
            // enter() appends to `path` and can move its elements, which leaves this reference
            // dangling. That is why `next` is advanced before the call and `v` is not touched
            // after it.
            Visit &v = path.back();
            if (v.next == v.parents.size()) {
                state[v.item] = 2;
                // Copied, not moved, because the names and ids in `items` are still needed for
                // messages and lookups.
                out.push_back(items[v.item]);
                path.pop_back();
                continue;
            }
            auto it = byId.find(v.parents[v.next++]);
            if (it == byId.end())
                badPack(std::string(what) + " \"" + items[v.item].name + "\" names an unknown parent");
            // A parent shared by several items is placed once and skipped afterwards. One in state
            // 1 goes to enter(), which reports the cycle.
            if (state[it->second] != 2)
                enter(it->second);
        }
    }
    return out;
}

// Turns the text of pack.json into checked records. Malformed structure refuses the pack; only
// folders that are too deep and memberships in folders not held are dropped and counted instead.
PackContents parseManifest(const std::string &bytes)
{
    // With exceptions turned off, a syntax error gives a discarded value, so it ends in the same
    // message as a document that is not an object.
    json doc = json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        badPack("its pack.json is not a JSON object");
    if (textField(doc, "format") != "quontapack")
        badPack("its pack.json is of another format");
    const auto version = doc.find("version");
    // The type is tested first, since reading a text as a number would throw an error of the JSON
    // library instead of the pack's message.
    if (version == doc.end() || !version->is_number_integer() || version->get<int64_t>() < 1 || version->get<int64_t>() > kPackVersion)
        badPack("its version is not one this program reads");

    PackContents c;
    std::vector<PackFolder> folders;
    for (const auto &f : listField(doc, "folders")) {
        if (!f.is_object())
            badPack("a folder is not an object");
        folders.push_back({textField(f, "id"), textField(f, "name"), optionalText(f, "parent_id")});
        if (detail::trimmed(folders.back().name).empty())
            badPack("a folder has no name");
    }
    // A folder has one parent at most; it is wrapped in a list so that folders and tags share the
    // same ordering.
    c.folders = orderedByParents(std::move(folders), [](const PackFolder &f) {
        return f.parentId ? std::vector<std::string>{*f.parentId} : std::vector<std::string>{};
    }, "folder");
    // A folder deeper than one can be made here is left out with everything below it; the
    // memberships in it are left out like those of any folder the pack does not hold.
    {
        std::map<std::string, size_t> depth;
        std::vector<PackFolder> kept;
        for (auto &f : c.folders) {
            // Top folders are level 1. Parents come first, so `at` finds the parent's level, also
            // for a parent that was itself left out: its child gets a still higher level and is
            // left out too.
            const size_t level = f.parentId ? depth.at(*f.parentId) + 1 : 1;
            depth.emplace(f.id, level);
            if (level <= kMaxFolderDepth)
                kept.push_back(std::move(f));
            else
                ++c.foldersTooDeep;
        }
        c.folders = std::move(kept);
    }
    for (const auto &g : listField(doc, "groups")) {
        if (!g.is_object())
            badPack("a tag group is not an object");
        c.groups.push_back({textField(g, "id"), textField(g, "name"), optionalText(g, "color")});
    }
    std::vector<PackTag> tags;
    for (const auto &t : listField(doc, "tags")) {
        if (!t.is_object())
            badPack("a tag is not an object");
        tags.push_back({textField(t, "id"), textField(t, "name"), optionalText(t, "color"), optionalText(t, "description"),
                        textList(t, "groups"), textList(t, "parents")});
        if (detail::trimmed(tags.back().name).empty())
            badPack("a tag has no name");
    }
    c.tags = orderedByParents(std::move(tags), [](const PackTag &t) { return t.parents; }, "tag");

    // Built from the folders that passed the depth limit, so a membership in one that was cut is
    // counted as left out further down.
    std::set<std::string> folderIds, tagIds;
    for (const auto &f : c.folders)
        folderIds.insert(f.id);
    for (const auto &t : c.tags)
        tagIds.insert(t.id);
    for (const auto &a : listField(doc, "assets")) {
        if (!a.is_object())
            badPack("an asset is not an object");
        PackAsset p;
        const auto n = a.find("n");
        const auto size = a.find("file_size");
        // Zero is a valid number, and the first asset of an export has it; negative numbers are
        // refused because no member name can express them.
        if (n == a.end() || !n->is_number_integer() || n->get<int64_t>() < 0)
            badPack("an asset has no number");
        if (size == a.end() || !size->is_number_integer() || size->get<int64_t>() < 0)
            badPack("an asset has no file size");
        p.n = n->get<int64_t>();
        p.fileSize = size->get<int64_t>();
        p.filename = textField(a, "filename");
        p.modifiedAt = optionalText(a, "modified_at");
        p.title = optionalText(a, "title");
        p.description = optionalText(a, "description");
        p.notes = optionalText(a, "notes");
        p.aiPrompt = optionalText(a, "ai_prompt");
        p.negativePrompt = optionalText(a, "negative_prompt");
        p.links = optionalText(a, "links");
        // Null or absent means unrated. Zero is not taken as unrated but refused, like anything
        // else outside 1 to 5, so the cast below always fits.
        if (auto r = a.find("rating"); r != a.end() && !r->is_null()) {
            if (!r->is_number_integer() || r->get<int64_t>() < 1 || r->get<int64_t>() > 5)
                badPack("an asset's rating is not 1 to 5");
            p.rating = uint8_t(r->get<int64_t>());
        }
        // A membership in a folder the pack does not hold is left out and counted, not a reason
        // to refuse the pack: packs of older versions carried the asset's folders outside the
        // exported tree.
        for (auto &f : textList(a, "folders")) {
            if (folderIds.count(f))
                p.folders.push_back(std::move(f));
            else
                ++c.membershipsLeftOut;
        }
        for (const auto &t : listField(a, "tags")) {
            if (!t.is_object())
                badPack("an asset's tag is not an object");
            const std::string tag = textField(t, "tag");
            // Unlike a folder, an unknown tag refuses the pack: packManifest writes each tag its
            // assets carry, so a gap means a broken manifest.
            if (!tagIds.count(tag))
                badPack("an asset names an unknown tag");
            std::string group = textField(t, "group", false);
            p.tags.emplace_back(tag, group.empty() ? kFallbackGroupKey : group);
        }
        // Members find their record by number, so numbers must be unique. They need not be
        // consecutive.
        if (!c.assets.emplace(p.n, std::move(p)).second)
            badPack("two assets have the same number");
    }
    return c;
}

// "files/<n>" or "previews/<n>.jpg" with n a plain decimal number, else nothing.
std::optional<std::pair<bool, int64_t>> memberOf(const std::string &name)
{
    // Accepts one spelling per number: "0" and "17" pass, "007" and "" do not. Otherwise two
    // different names could mean the same asset. At most 12 digits keeps the value far below the
    // limit of int64_t.
    auto number = [](std::string_view s) -> std::optional<int64_t> {
        if (s.empty() || s.size() > 12 || (s.size() > 1 && s[0] == '0'))
            return std::nullopt;
        int64_t v = 0;
        for (char ch : s) {
            if (ch < '0' || ch > '9')
                return std::nullopt;
            v = v * 10 + (ch - '0');
        }
        return v;
    };
    const std::string_view view(name);
    if (view.starts_with("files/"))
        if (auto n = number(view.substr(6)))
            return std::make_pair(true, *n);
    // The prefix has 9 characters and the suffix 4, hence 13. "previews/17.jpg" has 15, so two
    // characters from position 9 give "17". The prefix ends in a slash and the suffix begins with
    // a dot, so they cannot overlap and the subtraction cannot go below zero.
    if (view.starts_with("previews/") && view.ends_with(".jpg"))
        if (auto n = number(view.substr(9, view.size() - 13)))
            return std::make_pair(false, *n);
    return std::nullopt;
}

// Only the tar format is enabled, with no decompression, so a compressed archive is refused. This
// also makes the header positions checkPack reads real offsets in the file.
void openPack(archive *a, const fs::path &pack)
{
    archive_read_support_format_tar(a);
    if (archive_read_open_filename(a, pack.c_str(), 1 << 16) != ARCHIVE_OK)
        badPack("it is not a tar archive (" + archiveError(a) + ")");
}

// Allocates the full size at once, so the caller must have limited it; checkPack compares it with
// maxJsonBytes first.
std::string readWhole(archive *a, uint64_t size)
{
    std::string out(size, '\0');
    size_t got = 0;
    // One call may return fewer bytes than asked for, so it goes on until the size is reached; an
    // early end refuses the pack.
    while (got < size) {
        const la_ssize_t n = archive_read_data(a, out.data() + got, size - got);
        if (n < 0)
            badPack("it is damaged: " + archiveError(a));
        if (n == 0)
            badPack("it ends early");
        got += size_t(n);
    }
    return out;
}

// The whole pack, read through without writing anything: member names and kinds, sizes
// against the limits, the free space and the file's own length, and the JSON.
PackContents checkPack(const Library &lib, const fs::path &pack, const PackLimits &limits)
{
    std::error_code ec;
    if (!fs::is_regular_file(pack, ec))
        throw Failure("Quonta Pack file not found: " + pathToText(pack));
    const uint64_t packSize = fs::file_size(pack, ec);
    ArchiveReader r;
    openPack(r.a, pack);
    archive_entry *entry = nullptr;
    std::optional<PackContents> contents;
    // Used only to notice a second preview of the same number.
    std::map<int64_t, bool> previews;
    uint64_t total = 0;
    bool first = true;
    for (;;) {
        const int rc = archive_read_next_header(r.a, &entry);
        if (rc == ARCHIVE_EOF)
            break;
        // A warning still leaves a usable header, so the checks below decide about that member.
        if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
            badPack(first ? "it is not a tar archive" : "it is damaged or cut short: " + archiveError(r.a));
        const char *rawName = archive_entry_pathname(entry);
        const std::string name = rawName ? rawName : "";
        // Folders, links and devices are refused, leaving only members that carry bytes of their
        // own.
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            badPack("\"" + name + "\" is not a plain file");
        if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0)
            badPack("\"" + name + "\" has no size");
        const uint64_t size = uint64_t(archive_entry_size(entry));
        // Data follows its header, so a member that would end past the file's end is cut short.
        const la_int64_t at = archive_read_header_position(r.a);
        // Counts one header block of 512 bytes plus the data. A member at position 1024 with 3000
        // bytes needs a file of at least 4536 bytes.
        if (at < 0 || uint64_t(at) + 512 + size > packSize)
            badPack("\"" + name + "\" is cut short");
        // The manifest must come first, since each later member is checked against its record
        // during this single pass.
        if (first) {
            if (name != "pack.json")
                badPack("it does not start with pack.json");
            if (size > limits.maxJsonBytes)
                badPack("its pack.json is too large");
            contents = parseManifest(readWhole(r.a, size));
            first = false;
            continue;
        }
        // A second pack.json ends here as an unexpected member, because only the first member is
        // read as the manifest.
        const auto member = memberOf(name);
        if (!member)
            badPack("it holds an unexpected member \"" + name + "\"");
        auto asset = contents->assets.find(member->second);
        if (asset == contents->assets.end())
            badPack("\"" + name + "\" belongs to no asset");
        if (member->first) {
            if (asset->second.hasFile)
                badPack("\"" + name + "\" appears twice");
            if (int64_t(size) != asset->second.fileSize)
                badPack("\"" + name + "\" is not the size its record gives");
            if (size > limits.maxEntryBytes)
                badPack("\"" + name + "\" is larger than a pack may hold");
            asset->second.hasFile = true;
        } else {
            // Previews share the size limit of the manifest. The insertion runs only when the size
            // passes, and it fails for a number already seen.
            if (size > limits.maxJsonBytes || !previews.emplace(member->second, true).second)
                badPack("the preview \"" + name + "\" is unusable");
        }
        // Adds up files and previews but not pack.json, whose branch leaves the loop body earlier.
        // The limit is tested after each addition.
        total += size;
        if (total > limits.maxTotalBytes)
            badPack("it is larger than a pack may hold");
        // Skipping walks past the data, so damage or a cut shows up in this pass, before the
        // library is changed.
        if (archive_read_data_skip(r.a) != ARCHIVE_OK)
            badPack("it is damaged or cut short: " + archiveError(r.a));
    }
    if (!contents)
        badPack("it is empty");
    // A preview may be absent, a file may not.
    for (const auto &[n, a] : contents->assets)
        if (!a.hasFile)
            badPack("the file of \"" + a.filename + "\" is missing");
    // When the free space cannot be determined, the check is passed over. The total is compared
    // once because staged files are later moved into the library, not copied.
    const fs::space_info space = fs::space(lib.folder(), ec);
    if (!ec && total > space.available)
        throw Failure("There is not enough free space for this pack", EngineErrorCode::diskFull);
    return std::move(*contents);
}

// Writes the member being read into a new file directly in the staging folder, hashing it on the way.
struct StagedFile {
    // Empty until stageMember picks a name. From then on the destructor removes whatever lies
    // there, including a file only partly written.
    fs::path path;
    std::string hash;
    // Set once the file has been moved into the library, so that the destructor leaves the path
    // alone.
    bool kept = false;
    ~StagedFile()
    {
        if (!kept && !path.empty()) {
            std::error_code ec;
            fs::remove(path, ec);
        }
    }
};

// The name on disk is made here from a fresh id; of the pack's data only the extension the caller
// passes takes part in it. Throws when the member cannot be read or written, leaving the partial
// file to the destructor of `out`.
void stageMember(archive *a, const Library &lib, const std::string &extension, StagedFile &out, bool hash)
{
    const fs::path staging = lib.stagingDir();
    fs::create_directories(staging);
    out.path = staging / ("pack-" + uuidV4() + extension);
    // Tested before the open, so no file is created when the path falls outside the library
    // folder.
    if (!isInside(lib.folder(), out.path))
        throw Failure("The staging folder lies outside the library");
    // The file must be new, a symbolic link in its place is not followed, and only the user may
    // read or write it.
    const int fd = ::open(out.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw systemFailure("The pack's file could not be written", std::error_code(errno, std::generic_category()));
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    const void *block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int64_t written = 0;
    bool failed = false;
    std::string why;
    for (;;) {
        // The block stays in libarchive's own memory and is good until the next read, so it is
        // written and hashed before the loop goes round.
        const int rc = archive_read_data_block(a, &block, &size, &offset);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc != ARCHIVE_OK) {
            failed = true;
            why = "the pack is damaged: " + archiveError(a);
            break;
        }
        // Each block must begin where the last one ended: after 65,536 bytes the next offset has
        // to be 65,536. A gap would be a hole, which neither the file nor the hash would show.
        if (offset != written) {
            failed = true;
            why = "the pack holds a sparse member";
            break;
        }
        const char *p = static_cast<const char *>(block);
        size_t left = size;
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                failed = true;
                why = std::string("the file could not be written: ") + std::strerror(errno);
                break;
            }
            p += n;
            left -= size_t(n);
        }
        // The break above leaves only the write loop; this one leaves the loop over blocks.
        if (failed)
            break;
        // Covers the same bytes that were written. Previews pass false, as nothing looks them up
        // by content.
        if (hash)
            crypto_hash_sha256_update(&state, static_cast<const unsigned char *>(block), size);
        written += int64_t(size);
    }
    ::close(fd);
    // Errors are thrown only now, so that the descriptor is closed on each path.
    if (failed)
        throw Failure(why);
    if (hash) {
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&state, digest);
        // Two hex digits for each of the 32 bytes and a closing zero make 65 characters.
        char hex[crypto_hash_sha256_BYTES * 2 + 1];
        sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
        out.hash = hex;
    }
}

// ---- duplicate questions

struct PendingQuestion {
    // Guards the fields below. An empty `resolution` means unanswered; it is set once, either by
    // an answer or by the waiting side when it gives up.
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<std::string> resolution;
    std::string selectedAssetId;
    bool mergeTags = false;
};

// Guards only the table. The content of a question has its own mutex, and answerPackDuplicate lets
// go of this one before it takes the other.
std::mutex g_questionsMutex;
std::map<std::string, std::shared_ptr<PendingQuestion>> g_questions;

// Keeps a question in the table for as long as someone waits for it. Once the slot is gone, an
// answer with its id is refused as unknown.
struct QuestionSlot {
    std::string id = uuidV4();
    // Shared, because an answering thread may still hold the question when the slot goes away.
    std::shared_ptr<PendingQuestion> question = std::make_shared<PendingQuestion>();
    QuestionSlot()
    {
        std::lock_guard guard(g_questionsMutex);
        g_questions.emplace(id, question);
    }
    ~QuestionSlot()
    {
        std::lock_guard guard(g_questionsMutex);
        g_questions.erase(id);
    }
};

// The defaults mean "cancel", so returning an empty Answer is a refusal to import.
struct Answer {
    std::string resolution = "cancel";
    std::string selectedAssetId;
    bool mergeTags = false;
};

// Blocks the calling worker until there is an answer, `stop` turns true or the longest wait is
// over.
Answer waitForAnswer(QuestionSlot &slot, const std::function<bool()> &stop)
{
    const auto until = std::chrono::steady_clock::now() + kLongestWait;
    std::unique_lock lock(slot.question->mutex);
    while (!slot.question->resolution) {
        if (stop() || std::chrono::steady_clock::now() >= until) {
            // Recorded in the question too, so an answer that comes just after is refused as
            // already given instead of being accepted without effect.
            slot.question->resolution = "cancel";
            return {};
        }
        // An answer wakes this at once. Cancelling the import does not notify the condition, so
        // `stop` is asked again at least about every 100 ms.
        slot.question->answered.wait_for(lock, std::chrono::milliseconds(100));
    }
    return {*slot.question->resolution, slot.question->selectedAssetId, slot.question->mergeTags};
}

// ---- import

class PackImport {
public:
    // A staged file with its record and its staged preview.
    struct Entry {
        // Points into the PackContents held by run(), which outlives both the reading thread and
        // the workers.
        const PackAsset *asset;
        std::shared_ptr<StagedFile> file;
        // Null when the pack has no preview for this file, or when it could not be staged.
        std::shared_ptr<StagedFile> preview;
    };

    // The emitter is kept by reference, so it must live until run() returns.
    PackImport(std::shared_ptr<Library> lib, fs::path pack, const PackEmitter &emit, const PackLimits &limits)
        : m_libPtr(std::move(lib)), m_lib(*m_libPtr), m_pack(std::move(pack)), m_emit(emit), m_limits(limits)
    {
    }

    ImportPackSummary run()
    {
        progress(0.0, "Checking the pack", "checking");
        // Finishes, or throws, before the first folder or tag is made, so a refused pack leaves
        // the library as it was.
        const PackContents contents = checkPack(m_lib, m_pack, m_limits);
        LibraryImportLock lock(m_lib, false);
        if (contents.foldersTooDeep)
            progress(0.0, std::to_string(contents.foldersTooDeep) + " folders lie deeper than " + std::to_string(kMaxFolderDepth) +
                              " levels and are left out, with the memberships in them", "error");
        makeStructure(contents);
        // At least 1, because the progress fractions divide by it and a pack may hold no assets.
        m_total = std::max<size_t>(contents.assets.size(), 1);

        // The archive is read once, in order, on a thread of its own, each file staged and hashed
        // on the way, while the staged files go in side by side on the background threads. A
        // staged file is moved into the library, so the pack's content is on disk once at a time.
        const size_t expected = contents.assets.size();
        // Given its full size up front, so the vector does not move while the reader fills one
        // slot and workers hold references to others.
        std::vector<Entry> entries(expected);
        std::mutex stagedMutex;
        std::condition_variable stagedMore;
        // The number of slots filled, guarded by stagedMutex. Slot k may be used once this exceeds
        // k.
        size_t staged = 0;
        bool reading = true;
        std::exception_ptr readFailure;
        // An exception that left a thread's function would end the process, so it is kept in
        // readFailure and thrown again after the join.
        std::thread reader([&] {
            try {
                readEntries(contents, [&](Entry e) {
                    std::lock_guard guard(stagedMutex);
                    // The check allows one file per record, so more entries than slots could come
                    // only from an archive that changed since; they are dropped here.
                    if (staged < expected)
                        entries[staged++] = std::move(e);
                    stagedMore.notify_all();
                });
            } catch (...) {
                readFailure = std::current_exception();
            }
            // Reached after success and failure alike. Without it, workers waiting for slots that
            // will not be filled would wait forever.
            std::lock_guard guard(stagedMutex);
            reading = false;
            stagedMore.notify_all();
        });
        parallelForInBackground(expected, [&](size_t k) {
            {
                std::unique_lock lock(stagedMutex);
                // Files that could not be staged take no slot, so with 10 assets and 2 such
                // failures the calls for k = 8 and 9 wake when the reading ends and return.
                stagedMore.wait(lock, [&] { return staged > k || !reading; });
                if (staged <= k)
                    return; // the read ended before this file
            }
            // Needs no lock: the slot was filled before `staged` passed k, and the reader does not
            // write to it again.
            Entry &e = entries[k];
            // After a stop the remaining entries are not imported, but they still pass through the
            // clean-up and the count below.
            if (!stopped()) {
                try {
                    importOne(*e.asset, *e.file, e.preview ? std::optional(e.preview->path) : std::nullopt);
                } catch (const std::exception &error) {
                    fail(*e.asset, error);
                }
            }
            // Lets go of the staged file now, so one that was not moved is removed without waiting
            // for the whole run. The preview goes once the reader's own map has dropped it as
            // well.
            e.file.reset();
            e.preview.reset();
            const size_t done = ++m_done;
            progress(double(done) / double(m_total), displayName(e.asset->filename), "importing");
        });
        // The join also makes readFailure visible here, which is why it can be read without the
        // mutex.
        reader.join();
        if (readFailure)
            std::rethrow_exception(readFailure);

        const int imported = m_imported.load(), skipped = m_skipped.load(), failed = m_failed.load();
        const int leftOut = int(contents.membershipsLeftOut);
        ImportPackSummary summary{imported, skipped,
                                  std::to_string(imported) + " imported, " + std::to_string(skipped) + " skipped, " +
                                      std::to_string(failed) + " failed" +
                                      (leftOut ? ", " + std::to_string(leftOut) + " folder memberships left out" : "")};
        // A cancelled run still returns its summary, with the counts reached so far.
        if (stopped())
            progress(double(m_done.load()) / double(m_total), "Import cancelled", "cancelled");
        else
            // The counts travel as numbers: the client writes its own line in the user's language.
            post({{"type", "ImportProgress"}, {"state", "done"}, {"progress", 1.0}, {"message", summary.summaryText}, {"library_id", m_lib.id()},
                  {"imported", imported}, {"skipped", skipped}, {"failed", failed}, {"memberships_left_out", leftOut}});
        return summary;
    }

private:
    // Stages every file of the pack in archive order and hands each on; a file that cannot be
    // staged is reported and skipped.
    void readEntries(const PackContents &contents, const std::function<void(Entry)> &take)
    {
        ArchiveReader r;
        openPack(r.a, m_pack);
        archive_entry *entry = nullptr;
        // A file picks up its preview only if that came earlier in the archive, the order
        // exportPack writes. One that comes later is staged but not attached, and is removed when
        // the reading ends.
        std::map<int64_t, std::shared_ptr<StagedFile>> previews;
        while (!stopped()) {
            const int rc = archive_read_next_header(r.a, &entry);
            if (rc == ARCHIVE_EOF)
                break;
            if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN)
                throw Failure("The pack could not be read: " + archiveError(r.a));
            const auto member = memberOf(archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "");
            if (!member)
                continue; // pack.json, read in the check
            // checkPack has made sure that each such member has a record.
            const PackAsset &asset = contents.assets.at(member->second);
            if (!member->first) {
                auto preview = std::make_shared<StagedFile>();
                // A preview is optional, so a failure is only logged and its file still goes in.
                // The next header read skips what is left of the member.
                try {
                    stageMember(r.a, m_lib, ".jpg", *preview, false);
                    previews[asset.n] = std::move(preview);
                } catch (const std::exception &e) {
                    logWarning(lcImport, "A pack preview was not kept: ", e.what());
                }
                continue;
            }
            Entry e{&asset, std::make_shared<StagedFile>(), nullptr};
            if (auto preview = previews.find(asset.n); preview != previews.end())
                e.preview = preview->second;
            try {
                // Hashed while it is written, so importOne can look for duplicates without reading
                // the file again.
                stageMember(r.a, m_lib, safeExtension(fs::path(asset.filename)), *e.file, true);
            } catch (const std::exception &error) {
                fail(asset, error);
                // No worker will see this asset, so it is counted as done here.
                ++m_done;
                continue;
            }
            take(std::move(e));
        }
    }

    // One content in at a time: a second copy of it waits for the first, then meets it as a
    // duplicate.
    class ContentClaim {
    public:
        // Looking for a hash and inserting its row are separate steps, and two workers with equal
        // content could both find nothing. Holding the hash from before the lookup until the
        // worker is finished makes the second one look only after the first is done.
        ContentClaim(PackImport &run, std::string hash) : m_run(run), m_hash(std::move(hash))
        {
            std::unique_lock lock(m_run.m_claimMutex);
            m_run.m_claimFreed.wait(lock, [&] { return !m_run.m_claimed.count(m_hash); });
            m_run.m_claimed.insert(m_hash);
        }
        ~ContentClaim()
        {
            std::lock_guard guard(m_run.m_claimMutex);
            m_run.m_claimed.erase(m_hash);
            // Wakes all waiters, since they may wait for different hashes and a single wake-up
            // could reach one whose hash is still taken.
            m_run.m_claimFreed.notify_all();
        }

    private:
        PackImport &m_run;
        std::string m_hash;
    };

    // Besides a cancel request, opening another library or closing this one stops the run, as the
    // pointers then differ.
    bool stopped() const
    {
        return m_running.cancelled() || AppState::instance().libraryOrNull() != m_libPtr;
    }

    void post(const json &item)
    {
        // Bytes that are not valid UTF-8, as a file name may contain, are replaced instead of
        // making dump throw.
        const std::string text = item.dump(-1, ' ', false, json::error_handler_t::replace);
        // The reader and several workers post; the mutex hands their items to the emitter one at a
        // time.
        std::lock_guard guard(m_postMutex);
        if (m_emit)
            m_emit(text);
    }

    // Counts and reports the failure but leaves m_done alone; the caller advances that.
    void fail(const PackAsset &asset, const std::exception &error)
    {
        ++m_failed;
        progress(double(m_done.load()) / double(m_total), displayName(asset.filename) + ": " + error.what(), "error");
    }


    void progress(double fraction, const std::string &message, const char *state)
    {
        post({{"type", "ImportProgress"}, {"state", state}, {"progress", fraction}, {"message", message}, {"library_id", m_lib.id()}});
    }

    // Folders matched by name under their matched parent, tags by name, groups by name; what
    // is missing is made.
    void makeStructure(const PackContents &c)
    {
        // Keyed by the parent's id and the trimmed name, with an empty parent for top folders. A
        // pack folder "Icons " under "Work" therefore meets the library's "Icons" only under the
        // matched "Work", not one elsewhere.
        std::map<std::pair<std::string, std::string>, std::string> existing;
        for (const auto &f : allFoldersFlat(m_lib))
            existing.emplace(std::make_pair(f.parentId.value_or(""), detail::trimmed(f.name)), f.id);
        for (const auto &f : c.folders) {
            std::string parent;
            // Parents come first in the list, so the parent's library id is already known.
            if (f.parentId)
                parent = m_folders.at(*f.parentId);
            const std::string name = detail::trimmed(f.name);
            m_folderNames[f.id] = name;
            const auto key = std::make_pair(parent, name);
            if (auto it = existing.find(key); it != existing.end()) {
                m_folders[f.id] = it->second;
                continue;
            }
            const Folder made = createFolder(m_lib, name, parent.empty() ? std::nullopt : std::optional(parent));
            // A folder made here can be matched by a later one, so two pack siblings whose names
            // differ only in outer spaces end in one folder.
            existing.emplace(key, made.id);
            m_folders[f.id] = made.id;
        }
        // Group names are compared exactly as they stand, without the trimming that folders and
        // tags get.
        std::map<std::string, std::string> groupsByName;
        for (const auto &g : allTagGroups(m_lib))
            groupsByName.emplace(g.name, g.id);
        for (const auto &g : c.groups) {
            auto it = groupsByName.find(g.name);
            if (it == groupsByName.end())
                it = groupsByName.emplace(g.name, createTagGroup(m_lib, g.name, g.color, std::nullopt).id).first;
            m_groups[g.id] = it->second;
        }
        for (const auto &t : c.tags) {
            Tag tag;
            tag.name = detail::trimmed(t.name);
            tag.color = t.color;
            tag.description = t.description;
            std::vector<std::string> groupIds, parentIds;
            for (const auto &g : t.groups)
                if (auto it = m_groups.find(g); it != m_groups.end())
                    groupIds.push_back(it->second);
            for (const auto &p : t.parents)
                parentIds.push_back(m_tags.at(p));
            // Asked before createTag, because afterwards the name would exist in either case. A
            // new tag gets all its groups and parents in one call; a known one gets them one by
            // one below.
            const bool known = findTagIdByName(m_lib, tag.name).has_value();
            const std::string id = createTag(m_lib, tag, known ? std::vector<std::string>{} : groupIds,
                                             known ? std::vector<std::string>{} : parentIds);
            m_tags[t.id] = id;
            if (known) {
                // An existing tag gains the pack's groups and parents it lacks.
                for (const auto &g : groupIds)
                    tryStep([&] { addTagToGroup(m_lib, id, g); });
                for (const auto &p : parentIds)
                    tryStep([&] { addTagParent(m_lib, id, p); });
            }
        }
    }

    // Runs one relation on its own, so that one the store refuses is logged while the rest still
    // go in.
    template<class F> void tryStep(F &&f)
    {
        try {
            f();
        } catch (const std::exception &e) {
            logWarning(lcImport, "A pack's tag relation was left out: ", e.what());
        }
    }

    // Translates a pack's group id to the library's. A key the pack lists no group for, such as
    // the fallback key, is used as it is.
    std::string groupKeyOf(const std::string &packKey) const
    {
        auto it = m_groups.find(packKey);
        return it != m_groups.end() ? it->second : packKey;
    }

    // Two folders of the pack may have been matched to one library folder, so an id already in the
    // list is not added again.
    std::vector<std::string> folderIdsOf(const PackAsset &a) const
    {
        std::vector<std::string> out;
        for (const auto &f : a.folders)
            if (auto it = m_folders.find(f); it != m_folders.end())
                if (std::find(out.begin(), out.end(), it->second) == out.end())
                    out.push_back(it->second);
        return out;
    }

    // Each tag has an entry in m_tags, as parseManifest refused unknown ones and makeStructure
    // mapped the rest. Both callers run this inside a transaction, so a failure undoes the
    // assignments made before it.
    void assignTagsOf(const PackAsset &a, const std::string &assetId)
    {
        for (const auto &[tag, group] : a.tags)
            assignTag(m_lib, {assetId}, m_tags.at(tag), groupKeyOf(group));
    }

    void importOne(const PackAsset &asset, StagedFile &staged, const std::optional<fs::path> &preview)
    {
        // Declared first so it is released last, after the commit or the answer. Other copies of
        // this content therefore wait while its question is open.
        const ContentClaim claim(*this, staged.hash);
        std::vector<std::string> existing = findAssetIdsByHash(m_lib, staged.hash);
        const auto hidden = hiddenAssetIds(m_lib, existing);
        // Hidden assets are not offered as duplicates. When they are the only copies, the file is
        // imported without a question.
        std::erase_if(existing, [&](const std::string &id) { return hidden.count(id) != 0; });
        bool replace = false;
        std::string selected;
        if (!existing.empty()) {
            const Answer answer = ask(asset, staged, preview, existing);
            // An answer that names no asset means the first candidate.
            selected = answer.selectedAssetId.empty() ? existing.front() : answer.selectedAssetId;
            if (std::find(existing.begin(), existing.end(), selected) == existing.end())
                throw Failure("the answer names an asset that is not one of its duplicates");
            if (answer.resolution == "cancel") {
                ++m_skipped;
                return;
            }
            // Nothing new is stored; the staged file is removed when its entry lets go of it. With
            // mergeTags the chosen asset gains the pack's folders and tags in one transaction.
            if (answer.resolution == "useExisting") {
                if (answer.mergeTags) {
                    m_lib.db().transaction([&] {
                        for (const auto &f : folderIdsOf(asset))
                            addAssetsToFolder(m_lib, {selected}, f);
                        assignTagsOf(asset, selected);
                    });
                }
                ++m_skipped;
                return;
            }
            // The remaining resolution, "keepBoth", goes on with `replace` false and simply adds a
            // second asset.
            replace = answer.resolution == "replaceExisting";
        }

        const std::string assetId = uuidV4();
        ImportedFile file = importFileContent(m_lib, staged.path, staged.hash, assetId, ImportMode::managed,
                                              [this] { return stopped(); });
        staged.kept = true; // moved into the library
        // Separates two kinds of failure. Before the commit no row claims the file, so it is
        // discarded; after it the file belongs to a row and must stay, even if the announcement
        // throws.
        bool committed = false;
        try {
            NewAsset &row = file.row;
            row.filename = safeFileName(asset.filename);
            // Tests only the length and the last letter, which fits YYYY-MM-DDTHH:MM:SS.mmmZ with
            // its 24 characters. Any other text leaves the time importFileContent recorded.
            if (asset.modifiedAt && asset.modifiedAt->size() == 24 && asset.modifiedAt->back() == 'Z')
                row.modifiedAt = *asset.modifiedAt;
            row.title = asset.title;
            row.description = asset.description;
            row.notes = asset.notes;
            row.aiPrompt = asset.aiPrompt;
            row.negativePrompt = asset.negativePrompt;
            row.links = asset.links;
            row.rating = asset.rating;
            row.folderIds = folderIdsOf(asset);
            // The row and its tags go in together, so a failing tag assignment leaves no asset
            // behind.
            m_lib.db().transaction([&] {
                insertAsset(m_lib, row);
                assignTagsOf(asset, assetId);
            });
            committed = true;
            ++m_imported;
            announceImportedAsset(m_lib, assetId, row.folderIds.empty() ? std::nullopt : std::optional(row.folderIds.front()),
                                  pathToText(m_pack));
        } catch (...) {
            if (!committed)
                discardImportedFile(m_lib, file);
            throw;
        }
        // The old asset goes to the trash only once the new one is in, so a failed import does not
        // cost the existing copy.
        if (replace)
            trashAssets(m_lib, {selected});
    }

    Answer ask(const PackAsset &asset, const StagedFile &staged, const std::optional<fs::path> &preview,
               const std::vector<std::string> &existing)
    {
        // Entered in the table before the event is posted, so even an immediate answer finds its
        // question.
        QuestionSlot slot;
        json candidates = json::array();
        // The candidates were found by an equal SHA-256 hash, hence the full confidence.
        for (const auto &id : existing)
            candidates.push_back({{"asset_id", id}, {"confidence", 100}, {"signals", json::array({"exact_sha256"})}});
        json folderNames = json::array(), tagNames = json::array();
        for (const auto &f : asset.folders)
            folderNames.push_back(m_folderNames.count(f) ? m_folderNames.at(f) : f);
        for (const auto &[tag, group] : asset.tags)
            if (auto t = tagDetails(m_lib, m_tags.at(tag)))
                tagNames.push_back(t->name);
        // The staged file and its preview stay on disk while the question is open, as the worker's
        // entry still holds them, so both paths can be shown to the user.
        post({{"type", "PackDuplicateDetected"},
              {"request_id", slot.id},
              {"existing_asset_id", existing.front()},
              {"duplicate_candidates", candidates},
              {"requested_folder_names", folderNames},
              {"requested_tag_names", tagNames},
              {"new_file_path", pathToText(staged.path)},
              {"new_preview_path", preview ? json(pathToText(*preview)) : json(nullptr)},
              {"file_hash", staged.hash},
              {"library_id", m_lib.id()}});
        return waitForAnswer(slot, [this] { return stopped(); });
    }

    // Declared ahead of m_lib, which is bound to what it points to; members are initialised in
    // this order.
    std::shared_ptr<Library> m_libPtr;
    Library &m_lib;
    fs::path m_pack;
    const PackEmitter &m_emit;
    PackLimits m_limits;
    RunningImport m_running;
    // From the pack's ids to the library's, and for m_folderNames to the trimmed names.
    // makeStructure fills them before the threads start and they are only read after that, so they
    // need no lock.
    std::map<std::string, std::string> m_folders, m_tags, m_groups, m_folderNames;
    // Atomic because the workers, and the reading thread for failures, count at the same time.
    std::atomic<int> m_imported = 0, m_skipped = 0, m_failed = 0;
    std::atomic<size_t> m_done = 0;
    size_t m_total = 1;
    std::mutex m_postMutex;
    std::mutex m_claimMutex;
    std::condition_variable m_claimFreed;
    std::set<std::string> m_claimed;
};

} // namespace

PackExportResult exportPack(Library &lib, const PackSelection &selection, const fs::path &target)
{
    // A path that ends in a slash has no file name and is refused here.
    if (target.empty() || !target.has_filename())
        throw Failure("No file was named for the pack");
    std::error_code ec;
    // A bare file name has no parent path and means the current folder.
    const fs::path folder = target.parent_path().empty() ? fs::current_path() : target.parent_path();
    if (!fs::is_directory(folder, ec))
        throw Failure("The folder for the pack does not exist: " + pathToText(folder), EngineErrorCode::pathNotFound);
    // Without this test the rename would fail only after the whole pack had been written.
    if (fs::is_directory(target, ec))
        throw Failure("A folder already has the pack's name: " + pathToText(target));
    // The plan and the manifest are finished before the temporary file is created, so an error in
    // them leaves nothing to remove.
    const ExportPlan plan = planExport(lib, selection);
    const std::string manifest = packManifest(lib, plan).dump(-1, ' ', false, json::error_handler_t::replace);

    // Placed beside the target so that the rename stays within one file system. The fresh id keeps
    // two exports to the same target apart.
    const fs::path temporary = folder / ("." + target.filename().string() + ".tmp-" + uuidV4());
    try {
        // Must be declared before the writer: locals are destroyed in reverse order, and freeing
        // an open writer may still write through this sink.
        PackFileSink sink(temporary);
        ArchiveWriter w;
        // This format adds extended headers only to members whose name or size does not fit a
        // plain tar header.
        archive_write_set_format_pax_restricted(w.a);
        archive_write_set_bytes_per_block(w.a, int(kBlock));
        // The last block keeps its real length instead of being filled up to 1 MiB.
        archive_write_set_bytes_in_last_block(w.a, 1);
        if (archive_write_open(w.a, &sink, nullptr, &PackFileSink::write, nullptr) != ARCHIVE_OK)
            throw Failure("The pack could not be written: " + archiveError(w.a));
        // Has to be the first member, since checkPack refuses a pack that starts with anything
        // else.
        writeMember(w.a, "pack.json", int64_t(manifest.size()), [&](archive *a) {
            if (archive_write_data(a, manifest.data(), manifest.size()) != la_ssize_t(manifest.size()))
                throw Failure("The pack could not be written: " + archiveError(a));
        });
        std::vector<char> buffer(kBlock);
        for (size_t n = 0; n < plan.assets.size(); ++n) {
            const Asset &a = plan.assets[n];
            const fs::path preview = previewPath(lib.folder(), a.id, PreviewSize::Medium);
            // Not having a preview is fine. It goes ahead of its file because the import attaches
            // only previews it has already met.
            if (fs::is_regular_file(preview, ec))
                writeFileMember(w.a, "previews/" + std::to_string(n) + ".jpg", preview, buffer);
            writeFileMember(w.a, "files/" + std::to_string(n), pathFromText(absoluteAssetPath(lib, a)), buffer);
        }
        // Writes the archive's end marker and sends out the last buffered block, so it has to come
        // before finish() gives up the descriptor.
        if (archive_write_close(w.a) != ARCHIVE_OK)
            throw Failure("The pack could not be written: " + archiveError(w.a));
        sink.finish();
        // Replaces an earlier pack of this name in one step, and only after the new one has
        // reached the disk.
        fs::rename(temporary, target);
    } catch (...) {
        // The sink and the writer are already gone at this point. An error while removing goes
        // into `ec`, so the original one is what the caller sees.
        fs::remove(temporary, ec);
        throw;
    }
    return {int(plan.assets.size()), plan.skipped};
}

ImportPackSummary importPack(const std::shared_ptr<Library> &lib, const fs::path &pack, const PackEmitter &emit,
                             const PackLimits &limits)
{
    // Works on the calling thread until the last file is handled, and each run has its own
    // counters and maps.
    PackImport run(lib, pack, emit, limits);
    return run.run();
}

void answerPackDuplicate(const std::string &requestId, const std::string &resolution, const std::string &selectedAssetId,
                         bool mergeTags)
{
    // Tested before the question is looked up, so a misspelt resolution leaves the question open
    // for another try.
    static const std::set<std::string> known = {"replaceExisting", "keepBoth", "useExisting", "cancel"};
    if (!known.count(resolution))
        throw Failure("Unknown duplicate resolution: " + resolution);
    std::shared_ptr<PendingQuestion> question;
    {
        std::lock_guard guard(g_questionsMutex);
        auto it = g_questions.find(requestId);
        if (it == g_questions.end())
            throw Failure("No pack import is waiting for this answer: " + requestId);
        question = it->second;
    }
    std::lock_guard lock(question->mutex);
    // The first answer stands, and the "cancel" waitForAnswer records when it gives up counts as
    // one.
    if (question->resolution)
        throw Failure("This duplicate question was already answered: " + requestId);
    question->resolution = resolution;
    question->selectedAssetId = selectedAssetId;
    question->mergeTags = mergeTags;
    question->answered.notify_all();
}

} // namespace qe
