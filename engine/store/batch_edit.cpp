/*
 * Renames many assets by one rule, or changes one text field on many assets. Planning reads the
 * visible rows, builds the new names and marks problems on the items. Preview returns that plan;
 * apply plans again inside its transaction and stops if an item has an error. Apply then writes a
 * journal, moves the files in an order that avoids occupied names, and updates the rows and the
 * search index before the commit. A failure inside the transaction puts the files back. Text edits
 * touch the database alone. Two process-wide hooks, guarded by one mutex, let tests follow or
 * break a rename.
 */
#include "store/batch_edit.h"

#include "core/failure.h"
#include "core/util.h"
#include "crypto/qrx.h"
#include "store/asset_store.h"
#include "store/board_store.h"
#include "store/rename_journal.h"
#include "store/search_index.h"
#include "store/similar_assets.h"
#include "store/store_internal.h"
#include "store/time_text.h"

#include <dirent.h>
#include <cerrno>
#include <sys/stat.h>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace qe {

using namespace detail;

namespace {

// Guards both hooks below, which are shared by whatever threads rename or set hooks.
std::mutex g_hookMutex;
std::function<void(const fs::path &, const fs::path &)> g_moveHook;
std::function<void(BatchRenameStep, size_t)> g_stepHook;

} // namespace

void reachedBatchRenameStep(BatchRenameStep step, size_t index)
{
    std::function<void(BatchRenameStep, size_t)> hook;
    {
        // The hook is copied under the lock and called after the lock is released, so a step hook
        // may set or clear hooks itself.
        std::lock_guard lock(g_hookMutex);
        hook = g_stepHook;
    }
    if (hook)
        hook(step, index);
}

namespace {

void moveFile(const fs::path &from, const fs::path &to)
{
    {
        // Unlike the step hook, this one runs with the mutex held, so it must not call either
        // setter: a std::mutex cannot be locked twice by one thread. When it throws, the move
        // below is not reached and the file stays at `from`.
        std::lock_guard lock(g_hookMutex);
        if (g_moveHook)
            g_moveHook(from, to);
    }
    // Never over a file: the plan freed every target, and a move that would meet one is a fault.
    if (!moveNoReplace(from, to))
        throw systemFailure("Cannot rename " + pathToText(from.filename()), std::error_code(errno, std::generic_category()));
}

// One file move, naming its entry by index. An entry that breaks a cycle appears twice in the
// order: first aside, then into place.
struct Move {
    size_t entry;
    bool aside; // to its temporary name; else to its new name (from its old or temporary one)
};

// An order in which no file moves onto a name another file of the rename still holds: a chain
// from its free end, a cycle through one temporary name. Most files move once.
std::vector<Move> moveOrder(const std::vector<RenameJournalEntry> &entries)
{
    // Leads from a wanted name to the entry that holds it at the start, which is the step the walk
    // below repeats.
    std::unordered_map<std::string, size_t> holder; // by old path
    holder.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        holder.emplace(entries[i].from.native(), i);
    // waiting: not reached yet; walking: on the current walk; done: its move is already in `out`,
    // so its old name is free for whatever comes later in the order.
    enum : char { waiting, walking, done };
    std::vector<char> state(entries.size(), waiting);
    std::vector<Move> out;
    out.reserve(entries.size());
    std::vector<size_t> walk;
    for (size_t k = 0; k < entries.size(); ++k) {
        if (state[k] != waiting)
            continue;
        // From k along "my new name is held by": up to a free name, a file already moved, or
        // back onto the walk.
        walk.clear();
        // SIZE_MAX stands for "no cycle met"; otherwise this is the place in `walk` where the
        // cycle begins.
        size_t cycleAt = SIZE_MAX;
        for (size_t at = k;;) {
            state[at] = walking;
            walk.push_back(at);
            const auto held = holder.find(entries[at].to.native());
            // Three ends need no temporary name: nobody in the rename holds the new name, the
            // entry holds it itself (old and new path are equal), or its holder has already been
            // given its move.
            if (held == holder.end() || held->second == at || state[held->second] == done)
                break;
            if (state[held->second] == walking) {
                // The holder is on this walk, so the files wait on one another in a ring. Entries
                // before this place lead into the ring but are not part of it.
                cycleAt = size_t(std::find(walk.begin(), walk.end(), held->second) - walk.begin());
                break;
            }
            at = held->second;
        }
        auto intoPlace = [&](size_t entry) {
            out.push_back({entry, false});
            state[entry] = done;
        };
        // For a→b, b→c, c→a the walk is [0, 1, 2]. Entry 0 goes aside and frees a; then entry 2
        // moves c→a, entry 1 moves b→c, and entry 0 goes from its temporary name to b, which entry
        // 1 has left.
        if (cycleAt != SIZE_MAX) {
            const size_t head = walk[cycleAt];
            out.push_back({head, true});
            for (size_t i = walk.size(); i-- > cycleAt + 1;)
                intoPlace(walk[i]);
            intoPlace(head);
            // Drops the ring, so that the loop below places just the entries that led into it and
            // none is moved twice.
            walk.resize(cycleAt);
        }
        // Backwards, because the last entry of the walk is the one whose new name is free. With
        // a→b and b→c the walk is [0, 1]: b→c goes first, then a→b.
        for (size_t i = walk.size(); i-- > 0;)
            intoPlace(walk[i]);
    }
    return out;
}

struct Row {
    int64_t seq = 0;
    std::string filename;
    std::string filePath;
    bool managed = false;
    std::string importedAt;
    std::optional<std::string> title;
};

// The visible rows of `ids`, by id.
std::unordered_map<std::string, Row> readRows(Library &lib, const std::vector<std::string> &ids)
{
    // The column order here is what the numbered reads below rely on; the id is column 1 and
    // becomes the map key. An id that is unknown or filtered out by visibility is simply absent
    // from the result, which plan() reports as not found.
    Sql q("SELECT a.seq, a.id, a.filename, a.file_path, a.is_managed, a.imported_at, a.title FROM assets a WHERE a.id IN ");
    appendIdList(q, ids);
    appendVisibility(q, lib);
    auto st = q.prepare(lib.db());
    std::unordered_map<std::string, Row> rows;
    rows.reserve(ids.size());
    while (st.step()) {
        Row r;
        r.seq = st.int64(0);
        r.filename = st.text(2);
        r.filePath = st.text(3);
        r.managed = st.int64(4) != 0;
        r.importedAt = st.text(5);
        r.title = st.optText(6);
        rows.emplace(st.text(1), std::move(r));
    }
    return rows;
}

// The part before the last "."; the whole name when it has none or starts with it.
std::pair<std::string, std::string> splitName(const std::string &name)
{
    // The extension keeps its dot, so stem + extension gives the name back: "a.tar.gz" splits into
    // "a.tar" and ".gz", and ".env" is all stem.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

std::string replaceAll(const std::string &text, const std::string &find, const std::string &with)
{
    // An empty search text matches at each position without moving forward, so the loop below
    // would not end.
    if (find.empty())
        return text;
    std::string out;
    size_t at = 0;
    // Goes left to right, and the search resumes after the match in the source text, so inserted
    // text is not searched again: "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t hit; (hit = text.find(find, at)) != std::string::npos; at = hit + find.size())
        out.append(text, at, hit - at).append(with);
    out.append(text, at, std::string::npos);
    return out;
}

std::string localDate(const std::string &stored)
{
    // A stored time that cannot be parsed gives an empty text, so {date} then adds nothing to the
    // name instead of failing the item.
    const auto ms = parseIsoMillis(stored);
    if (!ms)
        return {};
    const std::time_t seconds = std::time_t(*ms / 1000);
    std::tm local{};
    // The day is that of the machine's time zone: a time shortly before midnight UTC can fall on
    // the next day here. localtime_r fills the caller's struct, so threads do not share a buffer.
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string numbered(int64_t n, int padding)
{
    // The lowest number's magnitude does not fit its own type.
    const uint64_t magnitude = n < 0 ? uint64_t(-(n + 1)) + 1 : uint64_t(n);
    std::string digits = std::to_string(magnitude);
    // Padding counts digits without the sign and does not shorten: -5 with padding 3 gives "-005",
    // and 1234 with padding 2 stays "1234".
    if (int(digits.size()) < padding)
        digits.insert(0, size_t(padding) - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

std::string withCase(const std::string &text, BatchLetterCase letterCase)
{
    // Returning early also keeps the bytes exactly as they are; the trip through UnicodeString
    // would put replacement characters in place of malformed UTF-8.
    if (letterCase == BatchLetterCase::none)
        return text;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    // The root locale makes the result the same on each machine; under a Turkish locale, for
    // instance, "i" would not become "I".
    const icu::Locale &root = icu::Locale::getRoot();
    switch (letterCase) {
    case BatchLetterCase::lower:
        u.toLower(root);
        break;
    case BatchLetterCase::upper:
        u.toUpper(root);
        break;
    case BatchLetterCase::title:
        // With no iterator given, ICU finds the words itself and lowercases the rest of each: "MY
        // fILE" becomes "My File".
        u.toTitle(nullptr, root); // by word breaks
        break;
    case BatchLetterCase::none:
        break;
    }
    std::string out;
    u.toUTF8String(out);
    return out;
}

// The new stem by the request's rule, or the item error that stops it.
std::variant<std::string, const char *> newStem(const BatchRenameRequest &r, const Row &row, const std::string &stem,
                                                 size_t position)
{
    std::string out;
    switch (r.mode) {
    case BatchRenameMode::add:
        out = r.before ? r.text + stem : stem + r.text;
        break;
    case BatchRenameMode::replace:
        if (r.find.empty())
            return batch_errors::kNoFind;
        out = replaceAll(stem, r.find, r.replaceWith);
        break;
    case BatchRenameMode::pattern: {
        // Trimming serves this test alone; spaces around a pattern that has other content remain
        // in the name.
        if (trimmed(r.pattern).empty())
            return batch_errors::kNoPattern;
        const std::string &p = r.pattern;
        // Values go into `out` and are not scanned again, so a title that contains "{n}" stays
        // literal. With startNumber 7 and padding 3, "{name}_{n}" gives the asset at position 2
        // the ending "_009".
        for (size_t i = 0; i < p.size();) {
            const size_t close = p[i] == '{' ? p.find('}', i) : std::string::npos;
            const size_t reopen = p[i] == '{' ? p.find('{', i + 1) : std::string::npos;
            // A brace that is not closed, or that is followed by another opening brace before the
            // closing one, is plain text. With number 1, "{{n}" writes "{" and then reads {n},
            // giving "{1". Both searches yield npos for other characters, which are copied too.
            if (close == std::string::npos || reopen < close) {
                out += p[i++];
                continue;
            }
            const std::string token = p.substr(i + 1, close - i - 1);
            if (token == "name")
                out += stem;
            else if (token == "n")
                out += numbered(r.startNumber + int64_t(position), r.padding);
            else if (token == "date")
                out += localDate(row.importedAt);
            else if (token == "title")
                out += row.title && !trimmed(*row.title).empty() ? *row.title : stem;
            else
                return batch_errors::kUnknownToken;
            i = close + 1;
        }
        break;
    }
    }
    // The letter case comes last and so covers inserted text and token values as well. The caller
    // adds the extension afterwards, which therefore keeps its own letters.
    return withCase(out, r.letterCase);
}

// Why a name cannot be a file's, or none.
const char *nameProblem(const std::string &name, bool sealed)
{
    if (name == "." || name == "..")
        return batch_errors::kRefused;
    // Checks bytes, which suits UTF-8: the C1 control characters U+0080 to U+009F are encoded as
    // C2 followed by 80 to 9F, while C2 before a higher byte is an ordinary character such as
    // "é"'s neighbours in Latin-1 punctuation.
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool c1 = c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(name[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c1)
            return batch_errors::kRefused;
    }
    // The ending is how a path is recognised as sealed, so a plain name must not take it on.
    if (qrx::isEncryptedPath(name))
        return batch_errors::kSealedEnding;
    // The limit is in bytes, not characters, and applies to the name on disk: a sealed file's
    // extra ending has to fit into the 255 as well.
    if (name.size() + (sealed ? std::string_view(qrx::kExtension).size() : 0) > 255)
        return batch_errors::kTooLong;
    return nullptr;
}

// Whether names are taken in folders: a folder asked about often is listed once, the others file
// by file. A link counts as taken, wherever it points.
class FileLookup {
public:
    // `asks` gives, by folder, roughly how many lookups to expect. It decides between listing the
    // folder and asking file by file, and does not change the answers.
    explicit FileLookup(std::unordered_map<std::string, size_t> asks) : m_asks(std::move(asks)) {}

    bool taken(const fs::path &path)
    {
        const std::string &text = path.native();
        const size_t slash = text.rfind('/');
        const std::string_view folder = slash == std::string::npos ? std::string_view() : std::string_view(text).substr(0, slash);
        const std::string_view name = std::string_view(text).substr(slash == std::string::npos ? 0 : slash + 1);
        auto listed = m_listed.find(folder);
        // The outcome is kept even when it is "not listed", so a folder is considered for listing
        // once. A listing is a snapshot: it serves plan(), which moves nothing while it uses the
        // lookup.
        if (listed == m_listed.end())
            listed = m_listed.emplace(std::string(folder), list(folder)).first;
        if (listed->second)
            return listed->second->count(name) > 0;
        struct stat st;
        return ::lstat(text.c_str(), &st) == 0;
    }

private:
    // Transparent, so a name is looked up without a copy.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Names = std::unordered_set<std::string, Hash, std::equal_to<>>;

    // The folder's names when it is asked about often enough, read straight off the directory.
    std::optional<Names> list(std::string_view folder) const
    {
        const auto n = m_asks.find(std::string(folder));
        if (n == m_asks.end() || n->second < kListFrom)
            return std::nullopt;
        DIR *dir = ::opendir(std::string(folder).c_str());
        if (!dir)
            return std::nullopt;
        Names names;
        names.reserve(n->second);
        for (;;) {
            // readdir returns null both at the end and on an error; a cleared errno tells them
            // apart. It is read before closedir, which may change it.
            errno = 0;
            const dirent *entry = ::readdir(dir);
            if (!entry)
                break;
            names.emplace(entry->d_name);
        }
        // A folder that could not be read whole is asked name by name.
        const bool whole = errno == 0;
        ::closedir(dir);
        if (!whole)
            return std::nullopt;
        return names;
    }

    // plan() counts three lookups a file, so listing starts at 22 files in a folder (66 lookups);
    // 21 files make 63 and are asked one by one.
    static constexpr size_t kListFrom = 64;
    std::unordered_map<std::string, size_t> m_asks;
    std::unordered_map<std::string, std::optional<Names>, Hash, std::equal_to<>> m_listed;
};

// Where a row's file is on disk (a managed path is the library's).
fs::path filePathOf(const Library &lib, const std::string &stored, bool managed)
{
    const fs::path path = pathFromText(stored);
    if (!managed || !path.is_relative())
        return path;
    // The stored form is plain ("assets/<name>"); only a path with dots needs normalising.
    const fs::path absolute = lib.folder() / path;
    return stored.find("./") == std::string::npos && stored.find("/.") == std::string::npos ? absolute : absolute.lexically_normal();
}

// One asset's way through plan(): the item shown to the caller, and the paths apply needs.
// `target` stays empty for a virtual asset and for an item that got an error before its path was
// built.
struct Planned {
    BatchRenameItem item;
    int64_t seq = 0;
    bool virtualFile = false;
    bool sealed = false;
    bool managedRelative = false;
    std::string storedPath; // the row's file path as stored
    fs::path current;
    fs::path target;
};

// Works in two passes: first each item on its own, then collisions among the results and with
// files on disk. It changes nothing, so preview and apply can share it. The result holds one entry
// per distinct id, in request order.
std::vector<Planned> plan(Library &lib, const BatchRenameRequest &request)
{
    const std::vector<std::string> ids = distinctIds(request.assetIds);
    const auto rows = readRows(lib, ids);
    std::unordered_map<std::string, size_t> asks; // by folder: its file, its result and the result's twin
    for (const auto &[id, row] : rows)
        if (!isVirtualAssetPath(row.filePath))
            asks[filePathOf(lib, row.filePath, row.managed).parent_path().string()] += 3;
    FileLookup files(std::move(asks));
    std::vector<Planned> out;
    out.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        Planned p;
        p.item.assetId = ids[i];
        const auto found = rows.find(ids[i]);
        if (found == rows.end()) {
            p.item.error = batch_errors::kNotFound;
            out.push_back(std::move(p));
            continue;
        }
        const Row &row = found->second;
        p.seq = row.seq;
        p.item.originalFilename = row.filename;
        p.item.newFilename = row.filename;
        p.storedPath = row.filePath;
        p.virtualFile = isVirtualAssetPath(row.filePath);
        p.sealed = qrx::isEncryptedPath(row.filePath);
        p.managedRelative = row.managed && pathFromText(row.filePath).is_relative();
        const auto [stem, extension] = splitName(row.filename);
        // The position is the one among the distinct ids, counting ids that were not found: with
        // startNumber 1, the third id gets number 3 even if the second is unknown.
        auto made = newStem(request, row, stem, i);
        if (const auto *error = std::get_if<const char *>(&made)) {
            p.item.error = *error;
            out.push_back(std::move(p));
            continue;
        }
        const std::string &madeStem = std::get<std::string>(made);
        p.item.newFilename = madeStem + extension;
        p.item.changed = p.item.newFilename != row.filename;
        if (!p.virtualFile) {
            p.current = filePathOf(lib, row.filePath, row.managed);
            // Asked before the test for a change, so a missing file is an error even on an item
            // whose name would stay the same, and it then blocks the whole request.
            if (!files.taken(p.current)) {
                p.item.error = batch_errors::kMissing;
                out.push_back(std::move(p));
                continue;
            }
        }
        if (!p.item.changed) {
            // An item that keeps its name still claims its path, so that a renamed item arriving
            // at the same name is caught below.
            p.target = p.current;
            out.push_back(std::move(p));
            continue;
        }
        if (trimmed(madeStem).empty())
            p.item.error = batch_errors::kEmpty;
        else if (const char *problem = nameProblem(p.item.newFilename, p.sealed))
            p.item.error = problem;
        // The row's filename lacks the sealed ending while the file on disk has it, so the ending
        // is added back here.
        if (!p.virtualFile && !p.item.error)
            p.target = p.current.parent_path() / (p.sealed ? p.item.newFilename + qrx::kExtension : p.item.newFilename);
        out.push_back(std::move(p));
    }

    // Collisions, by folder: two results alike, or a result naming a file this request does not
    // move away. In the library's own folder a name and its sealed twin stand for one file.
    // Whether a folder is the library's is asked once per folder (it resolves links).
    const fs::path assetsDir = lib.assetsDir();
    std::unordered_map<std::string, bool> managedFolders;
    auto inManagedFolder = [&](const fs::path &path) {
        const std::string folder = path.parent_path().string();
        const auto known = managedFolders.find(folder);
        if (known != managedFolders.end())
            return known->second;
        // The "x" need not exist; it turns the question into whether a file in this folder would
        // lie inside the assets folder, so the assets folder itself counts too.
        const bool inside = isInside(assetsDir, path.parent_path() / "x");
        managedFolders.emplace(folder, inside);
        return inside;
    };
    auto keyOf = [&](const fs::path &path) {
        std::string name = path.filename().string();
        if (inManagedFolder(path) && qrx::isEncryptedPath(name))
            name.resize(name.size() - std::string_view(qrx::kExtension).size());
        return path.parent_path().string() + '/' + name;
    };
    // Names that will be vacated. This is what permits chains and swaps: with a→b and b→a, both
    // targets exist on disk but both are leaving.
    std::unordered_set<std::string> leaving;
    for (const Planned &p : out)
        if (p.item.changed && !p.item.error && !p.virtualFile)
            leaving.insert(p.current.string());
    std::map<std::string, std::vector<size_t>> byKey;
    for (size_t i = 0; i < out.size(); ++i) {
        const Planned &p = out[i];
        if (!p.virtualFile && !p.target.empty() && (!p.item.error || !p.item.changed))
            byKey[keyOf(p.target)].push_back(i);
    }
    // Two files in one folder that both become "x.jpg" share a key and both get the error. Where
    // an unchanged item holds the name, just the changed ones are marked.
    for (const auto &[key, members] : byKey) {
        if (members.size() < 2)
            continue;
        for (const size_t i : members)
            if (out[i].item.changed && !out[i].item.error)
                out[i].item.error = batch_errors::kTaken;
    }
    for (Planned &p : out) {
        if (!p.item.changed || p.item.error || p.virtualFile)
            continue;
        std::vector<fs::path> names{p.target};
        // In the library's folder "a.jpg" and its sealed form stand for one file, so the
        // counterpart of the target must be free as well.
        if (inManagedFolder(p.target)) {
            const std::string name = p.target.filename().string();
            names.push_back(p.sealed ? p.target.parent_path() / name.substr(0, name.size() - std::string_view(qrx::kExtension).size())
                                     : p.target.parent_path() / (name + qrx::kExtension));
        }
        // A file's own present path is no obstacle. It can equal the target when the row's
        // filename differed from the name on disk.
        for (const fs::path &name : names)
            if (name != p.current && !leaving.count(name.string()) && files.taken(name))
                p.item.error = batch_errors::kTaken;
    }
    return out;
}

} // namespace

// `changed` counts the names that differ, including those whose item also has an error.
BatchRenamePreview previewBatchRename(Library &lib, const BatchRenameRequest &request)
{
    BatchRenamePreview preview;
    for (Planned &p : plan(lib, request)) {
        preview.hasErrors = preview.hasErrors || p.item.error.has_value();
        preview.changed += p.item.changed ? 1 : 0;
        preview.items.push_back(std::move(p.item));
    }
    return preview;
}

int64_t applyBatchRename(Library &lib, const BatchRenameRequest &request)
{
    // The files to move, each with its temporary name: what the journal records and what an undo
    // reads, whichever step the rename stopped at.
    std::vector<RenameJournalEntry> entries;
    // Declared outside the try, like `entries`, so that the catch block can still reach both. It
    // stays empty when no file on disk is concerned.
    std::optional<RenameJournal> journal;
    int64_t changed = 0;
    try {
        lib.db().transaction([&] {
            const std::vector<Planned> planned = plan(lib, request);
            for (const Planned &p : planned)
                if (p.item.error)
                    throw BatchRenameBlocked("Some filenames need attention; nothing was renamed.");
            // Each changed row's new file path, as stored.
            std::vector<std::string> storedPaths(planned.size());
            // A virtual asset keeps its path and changes in name alone. A managed relative path
            // stays relative, so "assets/a.jpg" becomes "assets/b.jpg"; other rows store the full
            // target.
            for (size_t i = 0; i < planned.size(); ++i) {
                const Planned &p = planned[i];
                if (p.item.changed)
                    storedPaths[i] = p.virtualFile        ? p.storedPath
                                     : p.managedRelative ? pathToText(pathFromText(p.storedPath).parent_path() / p.target.filename())
                                                         : pathToText(p.target);
            }
            // Each with a temporary name, which only a file in a cycle of names takes.
            const std::string run = uuidV4();
            for (size_t i = 0; i < planned.size(); ++i) {
                const Planned &p = planned[i];
                if (!p.item.changed || p.virtualFile)
                    continue;
                RenameJournalEntry e;
                e.seq = p.seq;
                e.from = p.current;
                // In the file's own folder, so setting it aside does not cross file systems. The
                // run's id separates it from other renames, and the index from other files of this
                // one.
                e.temp = p.current.parent_path() / ("." + run + "-" + std::to_string(entries.size()) + ".rename.tmp");
                e.to = p.target;
                e.newStoredPath = storedPaths[i];
                const auto inode = fileIdentity(p.current);
                if (!inode)
                    throw Failure("Cannot rename " + pathToText(p.current.filename()) + ": the file is missing");
                e.inode = *inode;
                entries.push_back(std::move(e));
            }
            // Must come after the entries are complete and before the first move: if the process
            // dies between moves, the record of old, temporary and new names is already there.
            if (!entries.empty())
                journal.emplace(lib, entries);
            reachedBatchRenameStep(BatchRenameStep::journalWritten, 0);
            std::vector<char> aside(entries.size(), 0);
            size_t asides = 0;
            size_t placed = 0;
            for (const Move &m : moveOrder(entries)) {
                const RenameJournalEntry &e = entries[m.entry];
                if (m.aside) {
                    moveFile(e.from, e.temp);
                    aside[m.entry] = 1;
                    reachedBatchRenameStep(BatchRenameStep::movedAside, asides++);
                } else if (e.from != e.to) {
                    moveFile(aside[m.entry] ? e.temp : e.from, e.to);
                    reachedBatchRenameStep(BatchRenameStep::movedIntoPlace, placed++);
                }
            }
            // The extension stays, so the kind and the extension columns do too.
            auto rows = lib.db().prepare("UPDATE assets SET filename = ?, file_path = ? WHERE seq = ?");
            std::vector<std::pair<int64_t, std::string>> names;
            for (size_t i = 0; i < planned.size(); ++i) {
                const Planned &p = planned[i];
                if (!p.item.changed)
                    continue;
                rows.bind(1, p.item.newFilename).bind(2, storedPaths[i]).bind(3, p.seq).run();
                renameNameKey(lib, p.seq, p.item.originalFilename, p.item.newFilename);
                names.emplace_back(p.seq, p.item.newFilename);
                ++changed;
            }
            reindexFileNames(lib, names);
            reachedBatchRenameStep(BatchRenameStep::rowsWritten, 0);
        });
    } catch (...) {
        // When a file cannot go back, the journal stays: the next opening tries again.
        if (putBackRenamedFiles(entries) && journal)
            journal->discard();
        throw;
    }
    // Outside the try on purpose: the rows now name the new files, so a throw from here on must
    // not put the old names back.
    reachedBatchRenameStep(BatchRenameStep::committed, 0);
    if (journal)
        journal->discard();
    return changed;
}

void setBatchRenameMoveHookForTests(std::function<void(const fs::path &, const fs::path &)> hook)
{
    // An empty function removes the hook, since it is tested before it is called.
    std::lock_guard lock(g_hookMutex);
    g_moveHook = std::move(hook);
}

void setBatchRenameStepHookForTests(std::function<void(BatchRenameStep step, size_t index)> hook)
{
    std::lock_guard lock(g_hookMutex);
    g_stepHook = std::move(hook);
}

int64_t applyBatchText(Library &lib, const BatchTextRequest &request)
{
    // The two statements are chosen as a pair and must name the same column. The read ends in "IN
    // " because the id list and the visibility condition are appended to it.
    const char *read = nullptr;
    const char *write = nullptr;
    switch (request.field) {
    case BatchTextField::title:
        read = "SELECT a.seq, a.id, a.title FROM assets a WHERE a.id IN ";
        write = "UPDATE assets SET title = ? WHERE seq = ?";
        break;
    case BatchTextField::description:
        read = "SELECT a.seq, a.id, a.description FROM assets a WHERE a.id IN ";
        write = "UPDATE assets SET description = ? WHERE seq = ?";
        break;
    case BatchTextField::notes:
        read = "SELECT a.seq, a.id, a.notes FROM assets a WHERE a.id IN ";
        write = "UPDATE assets SET notes = ? WHERE seq = ?";
        break;
    }
    const std::string value = request.value.value_or("");
    // Gives the new value, where nullopt means NULL. Append and prepend leave out the separator
    // when there is no old text: "a" with "b" appended gives "a b", while an empty field gives
    // just "b". Replacing text leaves NULL as it is.
    auto edited = [&](const std::optional<std::string> &old) -> std::optional<std::string> {
        const bool empty = !old || old->empty();
        switch (request.operation) {
        case BatchTextOperation::append:
            return empty ? value : *old + request.separator + value;
        case BatchTextOperation::prepend:
            return empty ? value : value + request.separator + *old;
        case BatchTextOperation::replace:
            return value;
        case BatchTextOperation::replaceText:
            return old ? std::optional(replaceAll(*old, request.find.value_or(""), value)) : old;
        case BatchTextOperation::clear:
            return std::nullopt;
        }
        return old;
    };
    std::vector<int64_t> changedSeqs;
    lib.db().transaction([&] {
        Sql q(read);
        appendIdList(q, distinctIds(request.assetIds));
        appendVisibility(q, lib);
        // The new values are gathered before the first write, so the query does not step through
        // rows that are being changed under it.
        std::vector<std::pair<int64_t, std::optional<std::string>>> updates;
        auto st = q.prepare(lib.db());
        while (st.step()) {
            const std::optional<std::string> old = st.optText(2);
            std::optional<std::string> next = edited(old);
            // NULL and an empty text count as different here, so clearing a field that holds "" is
            // a change and clearing a NULL one is not.
            if (next != old)
                updates.emplace_back(st.int64(0), std::move(next));
        }
        auto up = lib.db().prepare(write);
        for (const auto &[seq, next] : updates) {
            if (next)
                up.bind(1, *next);
            else
                up.bindNull(1);
            up.bind(2, seq);
            up.run();
            changedSeqs.push_back(seq);
        }
        reindexAssets(lib, changedSeqs);
    });
    return int64_t(changedSeqs.size());
}

} // namespace qe
