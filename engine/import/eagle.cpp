/*
 * Turns a library folder, with its "metadata.json", optional "tags.json" and "images" folder, into
 * one JSON manifest for import. The paths are checked first, then a single pass reads folders, tag
 * groups, the tag lists and finally the items. That order matters: items keep only folder ids
 * already collected, and tags are listed in the order they are first met. A library that lacks its
 * basic structure stops the conversion with a Failure, while an unusable item is counted and left
 * out. The manifest is written once, at the very end, so an earlier failure writes nothing.
 */
#include "import/eagle.h"

#include "core/failure.h"
#include "core/log.h"
#include "core/util.h"
#include "import/qimport.h"
#include "store/folder_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qe {

namespace {

// Above this size "metadata.json" fails the whole conversion, while "tags.json" is merely passed
// over.
constexpr uint64_t kMaxLibraryMetadataBytes = 64ull << 20;
constexpr uint64_t kMaxItemMetadataBytes = 1ull << 20;
constexpr size_t kMaxNameBytes = 1024;
constexpr size_t kMaxTextBytes = 64 * 1024;

std::string shown(const fs::path &p) { return p.string(); }

// symlink_status does not follow links, so a link to a regular file answers false here, as does a
// path that cannot be examined.
bool isPlainFile(const fs::path &p)
{
    std::error_code ec;
    return fs::symlink_status(p, ec).type() == fs::file_type::regular;
}

bool isPlainFolder(const fs::path &p)
{
    std::error_code ec;
    return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

// The JSON of a plain file of at most `cap` bytes; discarded when it is missing, a link, too
// large or not JSON.
json readCapped(const fs::path &p, uint64_t cap)
{
    if (!isPlainFile(p))
        return json(json::value_t::discarded);
    std::error_code ec;
    const uint64_t size = fs::file_size(p, ec);
    if (ec || size > cap)
        return json(json::value_t::discarded);
    // A file that shrinks after its size was taken fails the read and is discarded. An empty file
    // passes the read but is not JSON, so the parse, told not to throw, discards it too.
    std::ifstream in(p, std::ios::binary);
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), std::streamsize(size)))
        return json(json::value_t::discarded);
    return json::parse(bytes, nullptr, false);
}

// A text over the limit counts as absent and is not cut short, so two long ids cannot become equal
// by truncation.
std::optional<std::string> textOf(const json &o, const char *key, size_t maxBytes)
{
    auto it = o.find(key);
    if (it == o.end() || !it->is_string() || it->get_ref<const std::string &>().size() > maxBytes)
        return std::nullopt;
    return it->get<std::string>();
}

// Entries that are not strings, are empty or are too long are dropped one by one and the rest kept
// in order. Repeated names stay, so callers that need them unique must see to it.
std::vector<std::string> namesOf(const json &o, const char *key)
{
    std::vector<std::string> out;
    auto it = o.find(key);
    if (it == o.end() || !it->is_array())
        return out;
    for (const auto &e : *it)
        if (e.is_string() && !e.get_ref<const std::string &>().empty() && e.get_ref<const std::string &>().size() <= kMaxNameBytes)
            out.push_back(e.get<std::string>());
    return out;
}

// One path component that stays inside its folder.
bool isSafeFileName(const std::string &name)
{
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Tag names in first-seen order, each with the groups it belongs to.
class TagList {
public:
    // Adding a known tag again never moves it; it can only gain a group it does not have yet. An
    // empty group just makes sure the tag is listed.
    void add(const std::string &name, const std::string &group = {})
    {
        auto it = std::find_if(m_tags.begin(), m_tags.end(), [&](const auto &t) { return t.first == name; });
        if (it == m_tags.end()) {
            m_tags.emplace_back(name, std::vector<std::string>{});
            it = std::prev(m_tags.end());
        }
        if (!group.empty() && std::find(it->second.begin(), it->second.end(), group) == it->second.end())
            it->second.push_back(group);
    }
    // A tag without groups becomes a plain string, one with groups an object: "red" alone, or
    // {"name": "red", "groups": ["colours"]}.
    json toJson() const
    {
        json out = json::array();
        for (const auto &[name, groups] : m_tags)
            out.push_back(groups.empty() ? json(name) : json{{"name", name}, {"groups", groups}});
        return out;
    }

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> m_tags;
};

// Holds the state of one conversion. The lists and counts only grow and are never reset, so each
// object serves a single run.
class Conversion {
public:
    explicit Conversion(fs::path root) : m_root(std::move(root)) {}

    EagleConversion run(const fs::path &manifest)
    {
        const json metadata = readCapped(m_root / "metadata.json", kMaxLibraryMetadataBytes);
        if (!isPlainFolder(m_root / "images") || metadata.is_discarded() || !metadata.is_object())
            throw Failure("Not a library of the expected kind: " + shown(m_root) +
                              " needs a readable \"metadata.json\" and an \"images\" folder",
                          EngineErrorCode::notALibrary);
        readFolders(metadata);
        readTagGroups(metadata);
        const json tags = readCapped(m_root / "tags.json", kMaxLibraryMetadataBytes);
        if (tags.is_object())
            for (const char *key : {"historyTags", "starredTags"})
                for (const auto &name : namesOf(tags, key))
                    m_tags.add(name);
        readItems();

        const json doc = {{"version", 1},
                          {"default_import_mode", "managed"},
                          {"folders", m_folders},
                          {"tags", m_tags.toJson()},
                          {"assets", m_assets},
                          {"smart_folders", json::array()}};
        // Paths from the file system need not be valid UTF-8, and by default dump throws on such
        // bytes; the replace handler writes a substitute character instead.
        const std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace);
        if (text.size() > kMaxManifestBytes)
            throw Failure("The library is too large for one manifest (" + std::to_string(m_result.assets) + " items)");
        writeFileAtomically(manifest, text);
        return m_result;
    }

private:
    // The tree is flattened without recursion; an id seen before (and what lies under it) and
    // folders deeper than kMaxFolderDepth are left out.
    void readFolders(const json &metadata)
    {
        auto it = metadata.find("folders");
        if (it == metadata.end() || !it->is_array())
            return;
        struct Pending {
            const json *node;
            std::optional<std::string> parent;
            size_t depth;
        };
        // Nodes are pushed in reverse so that they pop in document order, each parent before its
        // children. With A holding B and C, followed by D, the stack starts as D, A; popping A
        // pushes C, then B, and the output is A, B, C, D. The pointers stay valid because the
        // metadata is not changed meanwhile.
        std::vector<Pending> stack;
        for (auto f = it->rbegin(); f != it->rend(); ++f)
            stack.push_back({&*f, std::nullopt, 1});
        while (!stack.empty()) {
            // Copied, not referenced: the entry is popped at once, and pushing the children may
            // move the stack's storage.
            const Pending p = stack.back();
            stack.pop_back();
            if (!p.node->is_object() || p.depth > kMaxFolderDepth)
                continue;
            const auto id = textOf(*p.node, "id", kMaxNameBytes);
            const auto name = textOf(*p.node, "name", kMaxNameBytes);
            // The id is recorded last, only when the name is usable too, so a nameless folder does
            // not claim an id that a later one may carry. A folder dropped here never has its
            // children pushed.
            if (!id || id->empty() || !name || name->empty() || !m_folderIds.insert(*id).second)
                continue;
            json entry = {{"external_id", *id}, {"name", *name}};
            entry["parent_external_id"] = p.parent ? json(*p.parent) : json(nullptr);
            m_folders.push_back(std::move(entry));
            if (auto c = p.node->find("children"); c != p.node->end() && c->is_array())
                for (auto child = c->rbegin(); child != c->rend(); ++child)
                    stack.push_back({&*child, *id, p.depth + 1});
        }
    }

    void readTagGroups(const json &metadata)
    {
        auto it = metadata.find("tagsGroups");
        if (it == metadata.end() || !it->is_array())
            return;
        for (const auto &g : *it) {
            if (!g.is_object())
                continue;
            // A group without a usable name still contributes its tags, listed without a group.
            const auto group = textOf(g, "name", kMaxNameBytes);
            for (const auto &tag : namesOf(g, "tags"))
                m_tags.add(tag, group.value_or(""));
        }
    }

    void readItems()
    {
        std::vector<fs::path> items;
        std::error_code ec;
        // A failed increment ends the loop with the error set, and the check after it throws, so a
        // listing cut short is never taken for the whole library.
        for (fs::directory_iterator d(m_root / "images", ec), end; !ec && d != end; d.increment(ec)) {
            const fs::path p = d->path();
            if (p.extension() == ".info" && isPlainFolder(p))
                items.push_back(p);
        }
        if (ec)
            throw systemFailure("Cannot read the items of " + shown(m_root), ec);
        // Directory order is unspecified; sorting gives the same library the same asset order on
        // each run.
        std::sort(items.begin(), items.end());
        for (const auto &item : items)
            readItem(item);
    }

    void skip(const fs::path &item, const char *why)
    {
        ++m_result.skipped;
        logWarning(lcImport, "library conversion leaves out ", shown(item), ": ", why);
    }

    void readItem(const fs::path &folder)
    {
        const json meta = readCapped(folder / "metadata.json", kMaxItemMetadataBytes);
        if (!meta.is_object())
            return skip(folder, "no readable metadata");
        // Deleted items count as skipped but are not logged, unlike those left out for a defect.
        if (auto d = meta.find("isDeleted"); d != meta.end() && d->is_boolean() && d->get<bool>()) {
            ++m_result.skipped;
            return;
        }
        const auto name = textOf(meta, "name", kMaxNameBytes);
        const std::string ext = textOf(meta, "ext", 64).value_or("");
        if (!name || name->empty())
            return skip(folder, "no name");
        // The extension is also checked by itself, because ".." would pass as the tail of a longer
        // name: "photo" with it gives "photo...", which is a valid name.
        const std::string fileName = ext.empty() ? *name : *name + "." + ext;
        if (!isSafeFileName(fileName) || (!ext.empty() && !isSafeFileName(ext)))
            return skip(folder, "a file name that leaves its folder");
        fs::path file = folder / fileName;
        std::error_code ec;
        // The search runs only when nothing at all has the expected name; a link of that name is
        // not replaced but refused below. Without a single clear substitute the expected path is
        // kept.
        if (fs::symlink_status(file, ec).type() == fs::file_type::not_found)
            file = soleFileWithExtension(folder, ext).value_or(file);
        // An error other than absence yields a type that is neither of these two, so a file that
        // cannot be examined is skipped as well.
        const auto type = fs::symlink_status(file, ec).type();
        if (type != fs::file_type::regular && type != fs::file_type::not_found)
            return skip(folder, "the file is a link or not a plain file");

        // A missing file is still named: its import reports it where the user sees it.
        json asset = {{"path", shown(fs::absolute(file))}, {"title", *name}};
        std::vector<std::string> tags = namesOf(meta, "tags");
        for (const auto &t : tags)
            m_tags.add(t);
        asset["tags"] = tags;
        std::vector<std::string> folders;
        // Ids of folders that readFolders left out are dropped, so an asset never refers to a
        // folder the manifest lacks. Repeats are dropped as well.
        for (const auto &f : namesOf(meta, "folders"))
            if (m_folderIds.count(f) && std::find(folders.begin(), folders.end(), f) == folders.end())
                folders.push_back(f);
        asset["folder_external_ids"] = folders;
        if (auto notes = textOf(meta, "annotation", kMaxTextBytes); notes && !notes->empty())
            asset["notes"] = *notes;
        if (auto url = textOf(meta, "url", kMaxTextBytes); url && !url->empty())
            asset["links"] = *url;
        // Only whole numbers from 1 to 5 become a rating; 0, 7 or 4.5 leave the asset without one.
        if (auto s = meta.find("star"); s != meta.end() && s->is_number_integer() && s->get<int64_t>() > 0 && s->get<int64_t>() <= 5)
            asset["rating"] = s->get<int64_t>();
        m_assets.push_back(std::move(asset));
        ++m_result.assets;
    }

    // When the named file is not there (a name changed on disk), the item folder's one other
    // plain file of that extension, if there is exactly one.
    static std::optional<fs::path> soleFileWithExtension(const fs::path &folder, const std::string &ext)
    {
        if (ext.empty())
            return std::nullopt;
        std::optional<fs::path> found;
        std::error_code ec;
        size_t seen = 0;
        // At most 64 entries are looked at, matching or not, which bounds the work in a crowded
        // folder.
        for (fs::directory_iterator d(folder, ec), end; !ec && d != end && seen < 64; d.increment(ec), ++seen) {
            const fs::path p = d->path();
            const std::string stem = p.stem().string();
            if (p.extension() != "." + ext || p.filename() == "metadata.json" || stem.ends_with("_thumbnail") || !isPlainFile(p))
                continue;
            // A second match makes the choice ambiguous, so none is made.
            if (found)
                return std::nullopt;
            found = p;
        }
        return found;
    }

    fs::path m_root;
    // Set up as arrays because a default json value is null: a library without folders or items
    // then still writes [] for them.
    json m_folders = json::array(), m_assets = json::array();
    std::set<std::string> m_folderIds;
    TagList m_tags;
    EagleConversion m_result;
};

} // namespace

EagleConversion convertEagleLibrary(const fs::path &library, const fs::path &manifest)
{
    // is_directory follows links, so the library itself may be given through one, whereas links
    // inside it are refused.
    std::error_code ec;
    if (library.empty() || !fs::is_directory(library, ec))
        throw Failure("Not a folder: " + shown(library), EngineErrorCode::pathNotFound);
    if (manifest.empty() || !manifest.is_absolute())
        throw Failure("The manifest needs an absolute path: " + shown(manifest));
    // Resolving the root once gives the item paths in the manifest an absolute start free of
    // links.
    const fs::path root = fs::canonical(library, ec);
    if (ec)
        throw systemFailure("Cannot read " + shown(library), ec);
    // The library is only read: a manifest inside it is refused.
    if (isInside(root, manifest.parent_path()))
        throw Failure("The manifest cannot be written inside the library it describes: " + shown(manifest));
    return Conversion(root).run(manifest);
}

} // namespace qe
