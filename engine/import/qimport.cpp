/*
 * Brings the folders, tags, assets and smart folders of a JSON manifest into a library, and writes
 * a library's tags out as such a manifest. The stages run in a fixed order, because folders record
 * the library ids that assets and smart folder rules look up later. A manifest that cannot be read
 * throws before anything is written, while a bad entry becomes an error item and the rest goes on.
 * Assets go in batches: entries are read on the calling thread, files are prepared on background
 * threads, then the rows are written in one transaction.
 */
#include "import/qimport.h"

#include "core/app_state.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/util.h"
#include "import/import_items.h"
#include "import/import_paths.h"
#include "import/importer.h"
#include "import/parallel.h"
#include "media/content_hash.h"
#include "store/asset_store.h"
#include "store/folder_store.h"
#include "store/smart_folder_store.h"
#include "store/store_internal.h"
#include "store/tag_store.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using nlohmann::json;

namespace qe {

namespace {

// Longest text kept from a manifest field; longer ones make the entry bad.
constexpr size_t kMaxNameBytes = 1024;
constexpr size_t kMaxTextBytes = 64 * 1024;

// Asset entries whose file work runs side by side and whose rows share one commit.
constexpr size_t kAssetBatch = 256;

// A bad entry: reported, skipped, the rest goes on.
struct BadEntry : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A key set to null counts as absent, so optional fields may be written either way. The pointer
// aims into `o` and is valid only as long as it is.
const json *member(const json &o, const char *key)
{
    auto it = o.find(key);
    return it == o.end() || it->is_null() ? nullptr : &*it;
}

// Absence gives nullopt, but a wrong type or a text over the limit throws and so rejects the whole
// entry. An empty text is returned as it is; callers that need content test for it.
std::optional<std::string> text(const json &o, const char *key, size_t maxBytes = kMaxTextBytes)
{
    const json *v = member(o, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw BadEntry(std::string("\"") + key + "\" is not a text");
    std::string s = v->get<std::string>();
    if (s.size() > maxBytes)
        throw BadEntry(std::string("\"") + key + "\" is too long");
    return s;
}

// The name comes back trimmed, so "  Cats " gives "Cats" and a name of blanks counts as missing.
// Folder matching relies on this, as it compares with trimmed library names.
std::string requiredName(const json &o, const char *key)
{
    auto s = text(o, key, kMaxNameBytes);
    if (!s || detail::trimmed(*s).empty())
        throw BadEntry(std::string("\"") + key + "\" is missing");
    return detail::trimmed(*s);
}

// One wrong element rejects the list and with it the entry; nothing is dropped silently.
std::vector<std::string> texts(const json &o, const char *key)
{
    std::vector<std::string> out;
    const json *v = member(o, key);
    if (!v)
        return out;
    if (!v->is_array())
        throw BadEntry(std::string("\"") + key + "\" is not a list");
    for (const auto &e : *v) {
        if (!e.is_string() || e.get_ref<const std::string &>().size() > kMaxNameBytes)
            throw BadEntry(std::string("\"") + key + "\" holds something other than short texts");
        out.push_back(e.get<std::string>());
    }
    return out;
}

// Throws Failure rather than BadEntry, since a section of the wrong type makes the whole manifest
// unusable. The result refers into `doc` or to the shared empty array, so `doc` must outlive it.
const json &list(const json &doc, const char *key)
{
    static const json empty = json::array();
    const json *v = member(doc, key);
    if (!v)
        return empty;
    if (!v->is_array())
        throw Failure(std::string("The manifest's \"") + key + "\" is not a list");
    return *v;
}

json readManifest(const fs::path &path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw Failure("The manifest is not a file: " + pathToText(path));
    const auto size = fs::file_size(path, ec);
    if (ec)
        throw Failure("The manifest could not be read: " + ec.message());
    // Checked before the buffer is allocated, so that an oversized file never gets into memory.
    if (size > kMaxManifestBytes)
        throw Failure("The manifest is too large (" + std::to_string(size) + " bytes)");
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    // Asks for exactly the size measured above; a file that shrank in between fails here instead
    // of being parsed with zero bytes at its end.
    if (!in.read(bytes.data(), std::streamsize(size)))
        throw Failure("The manifest could not be read: " + pathToText(path));
    // With exceptions turned off, a syntax error gives a discarded value, which the next test
    // turns into a Failure.
    json doc = json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        throw Failure("The manifest is not a JSON object");
    return doc;
}

// The state of one import; an object serves a single run, as its counters and id maps are not
// reset.
class QimportRun {
public:
    QimportRun(std::shared_ptr<Library> lib, const QimportOptions &options, const QimportEmitter &emit)
        : m_libPtr(std::move(lib)), m_lib(*m_libPtr), m_options(options), m_emit(emit)
    {
    }

    QimportSummary run(const fs::path &path)
    {
        progress(0.0, "Reading the manifest", "checking");
        // The four lists below refer into this document, so it has to stay alive until the end of
        // the run. All four are checked for their type before the first write, even those the
        // options leave out.
        const json doc = readManifest(path);
        const json &folders = list(doc, "folders");
        const json &tags = list(doc, "tags");
        const json &assets = list(doc, "assets");
        const json &smartFolders = list(doc, "smart_folders");
        LibraryImportLock lock(m_lib, false);
        if (m_options.folders)
            makeFolders(folders);
        if (m_options.tags)
            makeTags(tags);
        if (m_options.assets) {
            const size_t total = std::max<size_t>(assets.size(), 1);
            // With 600 assets the batches are 0-255, 256-511 and 512-599, and progress goes to
            // about 0.43, 0.85 and 1.0. A stop is noticed between batches as well as inside them.
            for (size_t start = 0; start < assets.size() && !stopped(); start += kAssetBatch) {
                const size_t end = std::min(assets.size(), start + kAssetBatch);
                importBatch(assets, start, end);
                progress(double(end) / double(total), "Importing assets", "importing");
            }
        }
        // After the folders, whose ids the folder rules take; the client leaves the list empty
        // when the user did not want them.
        if (!stopped())
            makeSmartFolders(smartFolders);
        // Made for a stopped run too: it then holds the counts reached so far, and batches already
        // committed stay in the library.
        QimportSummary summary{m_imported, m_skipped,
                               std::to_string(m_imported) + " imported, " + std::to_string(m_skipped) + " skipped, " +
                                   std::to_string(m_failed) + " failed"};
        if (stopped())
            progress(0.0, "Import cancelled", "cancelled");
        else
            // The counts travel as numbers: the client writes its own line in the user's language.
            post({{"type", "ImportProgress"}, {"state", "done"}, {"progress", 1.0}, {"message", summary.summaryText},
                  {"imported", m_imported}, {"skipped", m_skipped}, {"failed", m_failed}});
        return summary;
    }

private:
    // Opening another library or closing this one stops the import just as a cancel does, since
    // the current library is then no longer the same object.
    bool stopped() const { return m_running.cancelled() || AppState::instance().libraryOrNull() != m_libPtr; }

    void post(const json &item)
    {
        // Messages can carry file paths and exception texts that are not valid UTF-8; with the
        // replace handler such bytes are substituted instead of making dump throw.
        if (m_emit)
            m_emit(item.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    void progress(double fraction, const std::string &message, const char *state)
    {
        post({{"type", "ImportProgress"}, {"state", state}, {"progress", fraction}, {"message", message}});
    }
    // `item` names what failed (a file's path, a folder's or tag's name) and `code` why, for the
    // client's words; the message is for the log. Without a code the manifest's entry itself is
    // unusable.
    void error(const std::string &message, const std::string &item = {}, EngineErrorCode code = EngineErrorCode::invalidEntry)
    {
        // Counts error items, not lost entries: a folder moved to the top level because of a cycle
        // is made and still adds one here.
        ++m_failed;
        post({{"type", "ImportError"}, {"message", message}, {"item", item}, {"code", int(code)}});
    }

    // Folders are matched by name under their matched parent, so a second import of the same
    // manifest makes nothing new. A parent link that would close a cycle is dropped.
    void makeFolders(const json &folders)
    {
        struct Entry {
            std::string externalId, name;
            std::optional<std::string> parent;
        };
        // The map finds a parent by its external id, while `order` keeps the manifest's sequence,
        // in which the folders are then visited.
        std::map<std::string, Entry> byId;
        std::vector<std::string> order;
        for (size_t i = 0; i < folders.size(); ++i) {
            try {
                const json &f = folders[i];
                if (!f.is_object())
                    throw BadEntry("not an object");
                Entry e{requiredName(f, "external_id"), requiredName(f, "name"), text(f, "parent_external_id", kMaxNameBytes)};
                // The first entry with an external id wins; a later one is reported and left out,
                // so that links to that id stay unambiguous.
                if (byId.count(e.externalId))
                    throw BadEntry("\"" + e.externalId + "\" is listed twice");
                order.push_back(e.externalId);
                byId.emplace(e.externalId, std::move(e));
            } catch (const BadEntry &e) {
                error("Folder " + std::to_string(i + 1) + ": " + e.what());
            }
        }
        // Keyed by parent folder id and trimmed name, with an empty parent id for the top level.
        // Of library folders that share a key, the first one listed is used.
        std::map<std::pair<std::string, std::string>, std::string> existing;
        for (const auto &f : allFoldersFlat(m_lib))
            existing.emplace(std::make_pair(f.parentId.value_or(""), detail::trimmed(f.name)), f.id);
        // Holds each folder handed to make, whether it succeeded or not, so none is tried or
        // reported twice.
        std::set<std::string> attempted;
        // Levels of the folders made (a top folder is 1), and the entries left out for lying
        // deeper than a folder can be made: whatever is below one of those is left out with it.
        std::map<std::string, size_t> level;
        std::set<std::string> tooDeep;
        // Makes or matches one folder. Its parent must have been attempted before, because the
        // parent's id, level and depth refusal are all looked up here.
        auto make = [&](const std::string &id) {
            attempted.insert(id);
            Entry &e = byId.at(id);
            // Only the topmost folder that is too deep gets an error item; those below it are left
            // out quietly, as its message already covers them.
            if (e.parent && tooDeep.count(*e.parent)) {
                tooDeep.insert(id);
                return;
            }
            std::string parent;
            size_t depth = 1;
            // A parent that is not in the manifest, or could not be made, is not in m_folders; the
            // folder then goes to the top level with depth 1. The level lookup cannot miss, since
            // a level is stored before its id enters m_folders.
            if (e.parent)
                if (auto it = m_folders.find(*e.parent); it != m_folders.end()) {
                    parent = it->second;
                    depth = level.at(*e.parent) + 1;
                }
            if (depth > kMaxFolderDepth) {
                tooDeep.insert(id);
                error("Folder \"" + e.name + "\": it would lie deeper than " + std::to_string(kMaxFolderDepth) +
                      " levels; it and the folders inside it are left out");
                return;
            }
            level[id] = depth;
            const auto key = std::make_pair(parent, e.name);
            // A match is reused as it is and nothing is written. Two manifest entries with the
            // same name and parent also end up at one folder, because new folders are added to
            // `existing` below.
            if (auto it = existing.find(key); it != existing.end()) {
                m_folders[id] = it->second;
                return;
            }
            try {
                const Folder made = createFolder(m_lib, e.name, parent.empty() ? std::nullopt : std::optional(parent));
                existing.emplace(key, made.id);
                m_folders[id] = made.id;
            } catch (const std::exception &ex) {
                error("Folder \"" + e.name + "\": " + ex.what(), e.name, failureCodeOf(ex));
            }
        };
        // Each folder after its ancestors, walked without recursion: a manifest may nest
        // folders far deeper than a stack holds.
        for (const auto &start : order) {
            std::vector<std::string> chain;
            std::set<std::string> onChain;
            // Climbs from a folder to its first ancestor that is already attempted or has no
            // parent in the manifest. For c inside b inside a, starting at c, the chain is c, b,
            // a, and the reverse walk below makes a, b, c.
            for (std::string id = start; byId.count(id) && !attempted.count(id);) {
                chain.push_back(id);
                onChain.insert(id);
                Entry &e = byId.at(id);
                if (!e.parent || !byId.count(*e.parent))
                    break;
                // With a inside b and b inside a, starting at a, the walk reaches b and finds its
                // parent a on the chain. b loses its parent, is made first at the top level, and a
                // goes inside it. A folder that names itself as parent ends here too.
                if (onChain.count(*e.parent)) {
                    error("Folder \"" + e.name + "\": its parents form a cycle; it is placed at the top level", e.name);
                    e.parent.reset();
                    break;
                }
                id = *e.parent;
            }
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                make(*it);
        }
    }

    // An enumeration value named by its text under `key`; none when absent.
    template<class E> std::optional<E> ruleValue(const json &rule, const char *key, E last)
    {
        const std::optional<std::string> name = text(rule, key, 64);
        if (!name)
            return std::nullopt;
        // Relies on the enumeration running from 0 to `last` without gaps. A value added after the
        // one that callers pass as `last` would be refused as unknown until they pass the new one.
        for (int32_t i = 0; i <= int32_t(last); ++i)
            if (*name == nameOf(E(i)))
                return E(i);
        throw BadEntry("a rule names an unknown " + std::string(key) + " \"" + *name + "\"");
    }

    // Smart folders: a name, optional "icon", "color" (ARGB), "external_id" and
    // "parent_external_id" (an earlier smart folder of the manifest), and "rules", each with
    // "field", "operator" and "conjunction" named as the engine names them and "values" (texts;
    // a folder rule's are folder external ids of this manifest). Matched by name under their
    // parent, so a second import makes nothing new; a bad one is an error line.
    void makeSmartFolders(const json &entries)
    {
        constexpr size_t kMaxRules = 64;
        constexpr size_t kMaxValues = 1000;
        // Filled while the entries are walked, which is why a parent has to stand earlier in the
        // manifest than its children.
        std::map<std::string, std::string> made; // external id -> smart folder id
        std::map<std::pair<std::string, std::string>, std::string> existing;
        for (const auto &f : allSmartFolders(m_lib))
            existing.emplace(std::make_pair(f.parentId.value_or(""), detail::trimmed(f.name)), f.id);
        for (size_t i = 0; i < entries.size() && !stopped(); ++i) {
            // Names the entry by its position until its name has been read, so that an error
            // raised earlier can still be traced.
            std::string label = "Smart folder " + std::to_string(i + 1);
            try {
                const json &s = entries[i];
                if (!s.is_object())
                    throw BadEntry("not an object");
                SmartFolder folder;
                folder.name = requiredName(s, "name");
                label = "Smart folder \"" + folder.name + "\"";
                const std::optional<std::string> externalId = text(s, "external_id", kMaxNameBytes);
                const std::optional<std::string> parent = text(s, "parent_external_id", kMaxNameBytes);
                folder.icon = text(s, "icon", kMaxNameBytes);
                if (const json *color = member(s, "color")) {
                    // The type is tested first, since reading a number out of another JSON type
                    // would throw a different error. The range is that of 32 bits, 0 to
                    // 4294967295; an unsigned number too big for int64_t comes out negative and is
                    // refused as well.
                    if (!color->is_number_integer() || color->get<int64_t>() < 0 || color->get<int64_t>() > 0xFFFFFFFFll)
                        throw BadEntry("\"color\" is not a colour");
                    folder.color = color->get<int64_t>();
                }
                const json *rules = member(s, "rules");
                if (!rules || !rules->is_array())
                    throw BadEntry("\"rules\" is not a list");
                if (rules->size() > kMaxRules)
                    throw BadEntry("it has more than " + std::to_string(kMaxRules) + " rules");
                for (const json &r : *rules) {
                    if (!r.is_object())
                        throw BadEntry("a rule is not an object");
                    SmartFolderRule rule;
                    // A rule without a conjunction is joined with "and"; the field and the
                    // operator have no default and are required below.
                    rule.conjunction = ruleValue(r, "conjunction", Conjunction::or_).value_or(Conjunction::and_);
                    const auto field = ruleValue(r, "field", FieldType::searchText);
                    const auto op = ruleValue(r, "operator", Operator::isNotEmpty);
                    if (!field || !op)
                        throw BadEntry("a rule needs a field and an operator");
                    rule.field = *field;
                    rule.operator_ = *op;
                    std::vector<std::string> values = texts(r, "values");
                    if (values.size() > kMaxValues)
                        throw BadEntry("a rule has too many values");
                    const bool needsValue = *op != Operator::isEmpty && *op != Operator::isNotEmpty;
                    // Translates external ids into the library ids recorded by makeFolders.
                    // Unknown ids are dropped, so a rule naming A and B keeps just A's id when
                    // only A was imported. When the user left folders out, m_folders is empty and
                    // no id is found.
                    if (rule.field == FieldType::folder) {
                        std::vector<std::string> ids;
                        for (const auto &v : values)
                            if (auto it = m_folders.find(v); it != m_folders.end())
                                ids.push_back(it->second);
                        // Keeping an emptied rule would store an operator without the value it
                        // needs. The two emptiness operators take no value, so they stay.
                        if (ids.empty() && needsValue)
                            continue; // it names no folder of this import
                        values = std::move(ids);
                    }
                    // One value is stored as plain text, several as the text of a JSON array: a
                    // single "red" gives red, while "red" and "blue" give ["red","blue"]. No
                    // values give an empty text.
                    rule.value = values.size() == 1 ? values.front() : values.empty() ? std::string() : json(values).dump();
                    folder.query.rules.push_back(std::move(rule));
                }
                // Reached for an empty list as well as for one whose rules were all dropped above;
                // a smart folder without conditions is not created.
                if (folder.query.rules.empty())
                    throw BadEntry("none of its rules is left");
                // An unknown parent does not reject the entry. It is reported, and the smart
                // folder is then matched or made at the top level.
                if (parent) {
                    if (auto it = made.find(*parent); it != made.end())
                        folder.parentId = it->second;
                    else
                        error(label + ": its parent is not an earlier smart folder of this manifest; it is placed at the top level");
                }
                const auto key = std::make_pair(folder.parentId.value_or(""), folder.name);
                // An existing smart folder keeps its own rules, icon and colour. Its id is still
                // recorded, so that children later in the manifest can be placed under it.
                if (auto it = existing.find(key); it != existing.end()) {
                    if (externalId)
                        made[*externalId] = it->second;
                    continue;
                }
                folder.id = uuidV4();
                folder.createdAt = nowMillis();
                createSmartFolder(m_lib, folder);
                // Lets a later entry with the same name and parent match this one instead of
                // making a second.
                existing.emplace(key, folder.id);
                if (externalId)
                    made[*externalId] = folder.id;
            } catch (const std::exception &e) {
                error(label + ": " + e.what());
            }
        }
    }

    std::string groupNamed(const std::string &name)
    {
        // The library's groups are read at the first use only; after that, new groups are added to
        // the map as they are made. Names are compared exactly, including case.
        if (m_groups.empty())
            for (const auto &g : allTagGroups(m_lib))
                m_groups.emplace(g.name, g.id);
        auto it = m_groups.find(name);
        if (it == m_groups.end())
            it = m_groups.emplace(name, createTagGroup(m_lib, name, std::nullopt, std::nullopt).id).first;
        return it->second;
    }

    // Tags are matched by name (ignoring case, as the store does); an existing tag gains the
    // manifest's groups and parents it lacks. Parents name other tags by name; a parent link
    // that would close a cycle is dropped with an error line.
    void makeTags(const json &tags)
    {
        struct Entry {
            Tag tag;
            std::vector<std::string> groups, parents;
        };
        std::vector<Entry> entries;
        for (size_t i = 0; i < tags.size(); ++i) {
            try {
                const json &t = tags[i];
                Entry e;
                // A tag may be a bare text or an object: "Sea" means the same as an object whose
                // only field is the name "Sea".
                if (t.is_string()) {
                    e.tag.name = detail::trimmed(t.get<std::string>());
                    if (e.tag.name.empty() || e.tag.name.size() > kMaxNameBytes)
                        throw BadEntry("a tag needs a short name");
                } else if (t.is_object()) {
                    e.tag.name = requiredName(t, "name");
                    e.tag.color = text(t, "color", 64);
                    e.tag.description = text(t, "description");
                    e.groups = texts(t, "groups");
                    // The single "group" is put ahead of the list, so group "A" with groups "B"
                    // and "C" gives A, B, C.
                    if (auto g = text(t, "group", kMaxNameBytes))
                        e.groups.insert(e.groups.begin(), *g);
                    e.parents = texts(t, "parents");
                } else {
                    throw BadEntry("not a name or an object");
                }
                entries.push_back(std::move(e));
            } catch (const BadEntry &e) {
                error("Tag " + std::to_string(i + 1) + ": " + e.what());
            }
        }
        // All tags are made before any parent link is looked up, so a tag may name a parent that
        // comes later in the manifest.
        for (auto &e : entries) {
            try {
                std::vector<std::string> groupIds;
                for (const auto &g : e.groups)
                    if (!detail::trimmed(g).empty())
                        groupIds.push_back(groupNamed(detail::trimmed(g)));
                // Has to be asked before createTag, after which the name would be found in either
                // case. A new tag receives its groups at creation; an existing one has them added
                // one by one.
                const bool known = findTagIdByName(m_lib, e.tag.name).has_value();
                const std::string id = createTag(m_lib, e.tag, known ? std::vector<std::string>{} : groupIds, {});
                if (known)
                    for (const auto &g : groupIds)
                        addTagToGroup(m_lib, id, g);
            } catch (const std::exception &ex) {
                error("Tag \"" + e.tag.name + "\": " + ex.what(), e.tag.name, failureCodeOf(ex));
            }
        }
        // The links go in together, checked against the library's links read once, so a long
        // chain costs its length.
        struct Link {
            const Entry *entry;
            std::string parentName;
        };
        // `named` and `links` grow together, one element each, so that outcome i below can be
        // traced back to its tag and parent name. The entry pointers hold because `entries` no
        // longer changes.
        std::vector<Link> named;
        std::vector<std::pair<std::string, std::string>> links;
        for (const auto &e : entries) {
            const auto child = findTagIdByName(m_lib, e.tag.name);
            // A tag that could not be made has already been reported, so its links are passed over
            // without another error.
            if (!child)
                continue;
            for (const auto &p : e.parents) {
                const auto parent = findTagIdByName(m_lib, detail::trimmed(p));
                if (!parent) {
                    error("Tag \"" + e.tag.name + "\": its parent \"" + p + "\" is not in the library", e.tag.name);
                    continue;
                }
                named.push_back({&e, p});
                links.emplace_back(*child, *parent);
            }
        }
        // The links are added by a single call, so an exception here gives one error item for all
        // of them instead of one per tag.
        try {
            const auto outcomes = addTagParents(m_lib, links);
            for (size_t i = 0; i < outcomes.size(); ++i)
                if (outcomes[i] == TagParentLink::cycle)
                    error("Tag \"" + named[i].entry->tag.name + "\": the parent \"" + named[i].parentName +
                              "\" would make a cycle and is left out",
                          named[i].entry->tag.name);
        } catch (const std::exception &ex) {
            error(std::string("The tags' parents: ") + ex.what(), std::string(), failureCodeOf(ex));
        }
    }

    // One asset entry on its way in: what the manifest says of it, then its file's share.
    struct PendingAsset {
        // Position in the manifest. The batch omits unreadable entries, so an asset's place in the
        // batch can differ from it.
        size_t index = 0;
        fs::path source;
        NewAsset meta;
        std::vector<std::string> tagNames, folderIds;
        std::string hash;
        // Set only once the file work has succeeded. From then on importBatch must either see the
        // row committed or discard the file.
        std::optional<ImportedFile> file;
        std::string error;
        EngineErrorCode code = EngineErrorCode::unspecified;
        // `committed` is set when the entry's savepoint succeeds and taken back if the batch's
        // commit fails. An asset with neither flag and no error was left alone because the import
        // stopped.
        bool skipped = false, committed = false;
    };
    struct BadAsset {
        std::string message, item;
        EngineErrorCode code = EngineErrorCode::invalidEntry;
    };

    PendingAsset readAssetEntry(const json &a)
    {
        if (!a.is_object())
            throw BadEntry("not an object");
        const auto pathText = text(a, "path", 4096);
        if (!pathText || pathText->empty())
            throw BadEntry("\"path\" is missing");
        PendingAsset p;
        p.source = fs::path(*pathText);
        // A relative path would depend on the working directory of the process, which the manifest
        // knows nothing about.
        if (!p.source.is_absolute())
            throw BadEntry("\"path\" is not absolute: " + *pathText);
        try {
            requireImportableFile(p.source, *pathText);
        } catch (const Failure &refused) {
            throw BadEntry(refused.what());
        }
        p.meta.title = text(a, "title");
        p.meta.notes = text(a, "notes");
        p.meta.links = text(a, "links");
        if (const json *r = member(a, "rating")) {
            // 0 is accepted and means no rating: the field stays unset, while 1 to 5 are stored.
            if (!r->is_number_integer() || r->get<int64_t>() < 0 || r->get<int64_t>() > 5)
                throw BadEntry("\"rating\" is not a whole number from 0 to 5");
            if (r->get<int64_t>() > 0)
                p.meta.rating = uint8_t(r->get<int64_t>());
        }
        for (const auto &name : texts(a, "tags"))
            if (std::string t = detail::trimmed(name); !t.empty())
                p.tagNames.push_back(std::move(t));
        // Ids of folders that were not imported are ignored. Two external ids can lead to the same
        // library folder, so repeats are dropped; the first id left is the one used when the asset
        // is announced.
        for (const auto &f : texts(a, "folder_external_ids"))
            if (auto it = m_folders.find(f); it != m_folders.end())
                if (std::find(p.folderIds.begin(), p.folderIds.end(), it->second) == p.folderIds.end())
                    p.folderIds.push_back(it->second);
        return p;
    }

    // The file half, on a background thread: hash, facts, previews, as any import does. Content
    // the library holds already is skipped, so a second import of a manifest adds nothing.
    void prepareFile(PendingAsset &p)
    {
        // Leaves the entry untouched, so writeRows passes over it and importBatch counts it
        // neither as skipped nor as failed.
        if (stopped())
            return;
        // Errors are kept in the entry instead of thrown: parallelForInBackground would rethrow
        // the first one to importBatch, and the rest of the batch would never be written. Each
        // thread writes to its own entry only.
        try {
            p.hash = sha256File(p.source);
            {
                // The inner braces end the read scope before the file is imported, so it does not
                // stay open during the long file work.
                ReadScope read(m_lib.db(), ReadScope::Length::Short);
                if (!findAssetIdsByHash(m_lib, p.hash).empty()) {
                    p.skipped = true;
                    return;
                }
            }
            p.file = importFileContent(m_lib, p.source, p.hash, uuidV4(), m_options.mode, [this] { return stopped(); });
        } catch (const std::exception &e) {
            p.error = e.what();
            p.code = failureCodeOf(e);
        }
    }

    // The tag of that name, made when the library has none. Ids made inside a write that may
    // still roll back stay in `made` until it is kept.
    std::string tagIdFor(const std::string &name, std::map<std::string, std::string> &made)
    {
        // Looks first at tags kept from earlier batches, then at those this entry has just
        // obtained, and asks the store last.
        if (auto it = m_tagIds.find(name); it != m_tagIds.end())
            return it->second;
        if (auto it = made.find(name); it != made.end())
            return it->second;
        Tag tag;
        tag.name = name;
        return made[name] = createTag(m_lib, tag, {}, {});
    }

    // Rows of one batch: one write with a savepoint per entry, so a bad entry fails alone and
    // the batch costs one commit.
    void writeRows(std::vector<PendingAsset> &batch)
    {
        // Tag ids move up one map at a time, as the write that made them holds. If an entry makes
        // "sea" and then fails, its savepoint takes the tag back and entryTags is dropped with it,
        // so the next entry makes "sea" again instead of using an id that no longer exists.
        std::map<std::string, std::string> batchTags;
        try {
            m_lib.db().transaction([&] {
                for (auto &p : batch) {
                    // After a stop the remaining entries are passed over, but rows already written
                    // in this transaction are still committed.
                    if (!p.file || stopped())
                        continue;
                    // The same content twice in one manifest goes in once: the write sees its
                    // own earlier rows.
                    if (!findAssetIdsByHash(m_lib, p.hash).empty()) {
                        p.skipped = true;
                        continue;
                    }
                    // The row came from the file import with its id and file facts; the manifest's
                    // words are put on it here, just before it is inserted.
                    NewAsset &row = p.file->row;
                    row.title = p.meta.title;
                    row.notes = p.meta.notes;
                    row.links = p.meta.links;
                    row.rating = p.meta.rating;
                    row.folderIds = p.folderIds;
                    std::map<std::string, std::string> entryTags;
                    try {
                        m_lib.db().transaction([&] {
                            insertAsset(m_lib, row);
                            for (const auto &name : p.tagNames) {
                                if (auto it = batchTags.find(name); it != batchTags.end())
                                    assignTag(m_lib, {row.id}, it->second, "General");
                                else
                                    assignTag(m_lib, {row.id}, tagIdFor(name, entryTags), "General");
                            }
                        });
                        // Reached only when the asset row and all its tags went in, so an asset is
                        // never kept with part of its tags.
                        p.committed = true;
                        batchTags.merge(entryTags);
                    } catch (const std::exception &e) {
                        // Swallowed here so that the outer transaction goes on with the next
                        // entry.
                        p.error = e.what();
                    }
                }
            });
        } catch (const std::exception &e) {
            // The batch's write as a whole failed: none of its rows is kept.
            for (auto &p : batch)
                if (p.committed) {
                    // Clearing the flag makes importBatch discard the file and report the asset.
                    // The early return also keeps the ids of rolled back tags out of m_tagIds.
                    p.committed = false;
                    p.error = e.what();
                }
            return;
        }
        m_tagIds.merge(batchTags);
    }

    void importBatch(const json &assets, size_t start, size_t end)
    {
        std::vector<PendingAsset> batch;
        // Ordered by manifest position and filled from both the reading and the writing step, so
        // the errors of a batch come out in the order of the manifest.
        std::map<size_t, BadAsset> badEntries;
        for (size_t i = start; i < end; ++i) {
            try {
                // The batch is filled completely before the threads start; growing it later would
                // move the entries they work on.
                batch.push_back(readAssetEntry(assets[i]));
                batch.back().index = i;
            } catch (const std::exception &e) {
                BadAsset bad{e.what(), "Asset " + std::to_string(i + 1)};
                // An entry that names its file is reported by that file; one whose file is not
                // there says so.
                std::optional<std::string> path;
                // The path is read a second time because readAssetEntry may have thrown over that
                // very field. In that case it throws here again and the error goes out without a
                // file.
                try {
                    if (assets[i].is_object())
                        path = text(assets[i], "path", 4096);
                } catch (const std::exception &) {
                }
                if (path && !path->empty()) {
                    bad.item = *path;
                    std::error_code ec;
                    if (fs::path(*path).is_absolute() && !fs::is_regular_file(fs::status(fs::path(*path), ec))) {
                        bad.code = EngineErrorCode::pathNotFound;
                    }
                }
                badEntries[i] = std::move(bad);
            }
        }
        // Returns only when the file work of the whole batch is done, so writeRows and the loop
        // below have the entries to themselves.
        parallelForInBackground(batch.size(), [&](size_t k) { prepareFile(batch[k]); });
        writeRows(batch);
        for (auto &p : batch) {
            if (p.committed) {
                ++m_imported;
                // The asset is already stored at this point, so a failed announcement is only
                // logged and the asset still counts as imported.
                try {
                    announceImportedAsset(m_lib, p.file->row.id,
                                          p.folderIds.empty() ? std::nullopt : std::optional(p.folderIds.front()),
                                          pathToText(p.source));
                } catch (const std::exception &e) {
                    logWarning(lcImport, "imported asset not announced: ", e.what());
                }
                continue;
            }
            // The file was imported but its row was not kept, through a duplicate, an error or a
            // stop. Without this its content would stay behind with no asset.
            if (p.file)
                discardImportedFile(m_lib, *p.file);
            if (p.skipped)
                ++m_skipped;
            else if (!p.error.empty() && !stopped()) // a cancelled file is no bad entry
                badEntries[p.index] = {p.error, pathToText(p.source), p.code};
        }
        for (const auto &[i, bad] : badEntries)
            error("Asset " + std::to_string(i + 1) + ": " + bad.message, bad.item, bad.code);
    }

    // Must be declared before m_lib: members are initialised in this order, and m_lib is bound to
    // what this pointer holds. It also keeps the library alive for the whole run.
    std::shared_ptr<Library> m_libPtr;
    Library &m_lib;
    QimportOptions m_options;
    // A reference to the caller's emitter, which therefore has to outlive the run. It is called on
    // the importing thread only, as prepareFile posts nothing.
    const QimportEmitter &m_emit;
    RunningImport m_running;
    // m_folders leads from a manifest's external id to the library's folder id, m_groups from a
    // group's name to its id.
    std::map<std::string, std::string> m_folders, m_groups;
    std::map<std::string, std::string> m_tagIds; // tag name -> id, for the rows of later batches
    int m_imported = 0, m_skipped = 0, m_failed = 0;
};

} // namespace

QimportSummary importQimport(const std::shared_ptr<Library> &lib, const fs::path &manifest, const QimportOptions &options,
                             const QimportEmitter &emit)
{
    return QimportRun(lib, options, emit).run(manifest);
}

// Writes groups and parents by name, not by id, because makeTags looks them up by name; the result
// can thus be imported into a library with other ids.
std::string exportTagsAsQimport(Library &lib)
{
    std::map<std::string, std::string> groupNames, tagNames;
    for (const auto &g : allTagGroups(lib))
        groupNames[g.id] = g.name;
    const std::vector<Tag> tags = allTags(lib);
    for (const auto &t : tags)
        tagNames[t.id] = t.name;
    json out = json::array();
    for (const auto &t : tags) {
        json groups = json::array(), parents = json::array();
        // A group or parent id without a known name is left out, since the manifest has no other
        // way to refer to it.
        for (const auto &g : t.groupIds)
            if (auto it = groupNames.find(g); it != groupNames.end())
                groups.push_back(it->second);
        for (const auto &p : t.parentIds)
            if (auto it = tagNames.find(p); it != tagNames.end())
                parents.push_back(it->second);
        json entry = {{"external_id", t.id}, {"name", t.name}, {"groups", groups}, {"parents", parents}};
        // An absent value is written as null, which the import reads as absent.
        entry["color"] = t.color ? json(*t.color) : json(nullptr);
        entry["description"] = t.description ? json(*t.description) : json(nullptr);
        out.push_back(std::move(entry));
    }
    // The other sections are present but empty, so importing this document changes only tags and
    // their groups.
    const json doc = {{"version", 1}, {"folders", json::array()}, {"tags", out}, {"assets", json::array()}, {"smart_folders", json::array()}};
    return doc.dump(2, ' ', false, json::error_handler_t::replace);
}

} // namespace qe
