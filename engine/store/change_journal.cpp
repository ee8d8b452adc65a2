/*
 * Turns the rows noted for a commit into one LibraryChanges, stores it as a journal row and hands
 * it to the event feed. On a commit, beforeCommit builds and appends, then afterCommit posts what
 * was kept in m_pending, or afterRollback drops it. A watcher thread runs beside this and reads
 * rows of other origins from the same table. The two paths share m_seen, guarded by m_seenMutex,
 * which marks how far the journal has been dealt with. Whatever cannot be named exactly becomes a
 * "many" set, which names nothing and stands for anything.
 */
#include "store/change_journal.h"

#include "core/events.h"
#include "core/log.h"
#include "core/util.h"
#include "engine_codec_events.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace qe {

namespace {

// What a watched column names.
enum class Names : uint8_t { assetSeq, assetId, folder, tag, tagGroup, smartFolder, counter };

// The position of a column is a contract: build pairs keys[i] of a noted row with columns[i], and
// reads keys[0] and keys[1] of `assets` as seq and id. Reordering a list in watchedTables changes
// what its keys mean.
struct Watched {
    const char *table;
    std::vector<std::pair<const char *, Names>> columns;
    // Read only for columns that name an asset, so it has no effect for tables such as `tags` or
    // `folders`; `assets` rows take their fields from assetField instead.
    AssetField field; // what a row says about the assets it names
};

// Every table whose rows show in a window. The `assets` rows themselves are read by their key
// and id, and their changed columns become fields (assetField); a link row's update that only
// carries its asset's trash state or import time along changes its folder's or tag's count,
// not the asset.
// Both tables below are never destroyed: the loopback server's threads may still commit while the
// process exits and its statics go.
const std::vector<Watched> &watchedTables()
{
    static const auto *list = new std::vector<Watched>{
        {"assets", {{"seq", Names::assetSeq}, {"id", Names::assetId}}, AssetField::other},
        {"folder_assets", {{"asset_seq", Names::assetSeq}, {"folder_id", Names::folder}}, AssetField::folders},
        {"tag_assets", {{"asset_seq", Names::assetSeq}, {"tag_id", Names::tag}}, AssetField::tags},
        {"asset_colors", {{"asset_seq", Names::assetSeq}}, AssetField::palette},
        {"asset_reactions", {{"asset_seq", Names::assetSeq}}, AssetField::reactions},
        {"recent_views", {{"asset_seq", Names::assetSeq}}, AssetField::viewed},
        {"asset_relationships", {{"source_seq", Names::assetSeq}, {"target_seq", Names::assetSeq}}, AssetField::relationships},
        {"spatial_selections", {{"asset_id", Names::assetId}}, AssetField::regions},
        {"temporal_selections", {{"asset_id", Names::assetId}}, AssetField::regions},
        {"derived_asset_backings", {{"asset_id", Names::assetId}, {"source_asset_id", Names::assetId}}, AssetField::regions},
        {"temporal_events", {{"asset_id", Names::assetId}}, AssetField::regions},
        {"temporal_landmarks", {{"asset_id", Names::assetId}}, AssetField::regions},
        {"temporal_signals", {{"asset_id", Names::assetId}}, AssetField::regions},
        {"scoped_tag_assignments", {{"asset_id", Names::assetId}}, AssetField::regions},
        {"folders", {{"id", Names::folder}}, AssetField::other},
        {"folder_auto_tags", {{"folder_id", Names::folder}, {"tag_id", Names::tag}}, AssetField::other},
        {"tags", {{"id", Names::tag}}, AssetField::other},
        {"tag_aliases", {{"tag_id", Names::tag}}, AssetField::other},
        {"tag_parents", {{"child_id", Names::tag}, {"parent_id", Names::tag}}, AssetField::other},
        {"tag_group_members", {{"tag_id", Names::tag}, {"group_id", Names::tagGroup}}, AssetField::other},
        {"tag_groups", {{"id", Names::tagGroup}}, AssetField::other},
        {"smart_folders", {{"id", Names::smartFolder}}, AssetField::other},
        {"asset_counters", {{"name", Names::counter}}, AssetField::other},
    };
    return *list;
}

// A column without an entry maps to `other`, so a newly added column is still reported, only less
// precisely. Several columns may share a field: an update of width and height yields `dimensions`
// once, because addField drops repeats.
AssetField assetField(const std::string &column)
{
    static const auto *byColumn = new std::unordered_map<std::string, AssetField>{
        {"title", AssetField::title},
        {"rating", AssetField::rating},
        {"deleted_at", AssetField::trash},
        {"filename", AssetField::file},
        {"file_path", AssetField::file},
        {"file_size", AssetField::file},
        {"mime_type", AssetField::file},
        {"file_hash", AssetField::file},
        {"is_managed", AssetField::file},
        {"kind", AssetField::file},
        {"extension", AssetField::file},
        {"width", AssetField::dimensions},
        {"height", AssetField::dimensions},
        {"duration", AssetField::dimensions},
        {"is_animated", AssetField::dimensions},
        {"thumbnail_path", AssetField::thumbnail},
        {"custom_thumbnail_path", AssetField::thumbnail},
        {"thumbnail_timestamp", AssetField::thumbnail},
        {"description", AssetField::description},
        {"notes", AssetField::notes},
        {"links", AssetField::links},
        {"ai_prompt", AssetField::prompt},
        {"negative_prompt", AssetField::prompt},
        {"is_favorite", AssetField::favorite},
        {"reaction", AssetField::reactions},
        {"is_missing", AssetField::missing},
        {"imported_at", AssetField::dates},
        {"modified_at", AssetField::dates},
        {"tag_links", AssetField::tags},
        {"folder_links", AssetField::folders},
    };
    const auto it = byColumn->find(column);
    return it == byColumn->end() ? AssetField::other : it->second;
}

// Null for a table that is not watched, which build skips. The pointer stays valid for the life of
// the process, since the list is never destroyed or altered.
const Watched *watchedTable(const std::string &name)
{
    for (const auto &w : watchedTables())
        if (name == w.table)
            return &w;
    return nullptr;
}

// Ids in the order they were first named, each once.
class IdList {
public:
    void add(const std::string &id)
    {
        if (m_seen.insert(id).second)
            m_ids.push_back(id);
    }
    // Ends the list's use: the ids are moved out while m_seen keeps them, so an id added again
    // afterwards would be refused. build therefore calls it only once all rows and locked folders
    // are worked through.
    std::vector<std::string> take() { return std::move(m_ids); }
    size_t size() const { return m_ids.size(); }

private:
    std::unordered_set<std::string> m_seen;
    std::vector<std::string> m_ids;
};

// A change set names at most this many assets; a larger write is "many".
constexpr size_t kMostAssets = 10000;

} // namespace

// Sets counts as well, so a receiver that looks only at the counts also reads them again.
LibraryChanges manyChanges()
{
    LibraryChanges c;
    c.many = true;
    c.counts = true;
    return c;
}

// Starts from the newest entry, so history written before the library was opened is not posted.
// The thread starts last because it reads m_seen and m_dataVersion straight away.
ChangeJournal::ChangeJournal(Database &db, std::string libraryId)
    : m_db(db), m_libraryId(std::move(libraryId)), m_origin(uuidV4())
{
    {
        ReadScope read(m_db, ReadScope::Length::Short);
        auto q = m_db.prepare("SELECT coalesce(max(seq), 0) FROM change_journal");
        if (q.step())
            m_seen = q.int64(0);
    }
    m_dataVersion = m_db.othersDataVersion();
    m_db.setCommitObserver(this);
    m_watcher = std::thread([this] { watch(); });
}

ChangeJournal::~ChangeJournal()
{
    {
        // m_stop is set under the mutex the watcher holds while testing it; otherwise the notice
        // could fall between its test and its wait, and closing would take up to another kPollMs.
        std::lock_guard lock(m_stopMutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    // The watcher uses m_db and the members of this object, so it has to end before any of them
    // go; destroying a thread that is still joinable would also terminate the process.
    if (m_watcher.joinable())
        m_watcher.join();
    m_db.setCommitObserver(nullptr);
}

// Hands over the column names in the order of watchedTables, which is the order build expects the
// keys of each row in.
std::vector<std::pair<std::string, std::vector<std::string>>> ChangeJournal::watchedColumns() const
{
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (const auto &w : watchedTables()) {
        std::vector<std::string> columns;
        for (const auto &[column, names] : w.columns)
            columns.emplace_back(column);
        out.emplace_back(w.table, std::move(columns));
    }
    return out;
}

// Works in passes: collect asset keys, sort each row into id lists, widen lock changes to the
// assets below, then settle added, removed and changed against each other. It queries the library
// through m_db, so it belongs inside the transaction being committed, before the rows can change
// again.
LibraryChanges ChangeJournal::build(const CommitNotes &notes)
{
    if (notes.overflow)
        return manyChanges();
    LibraryChanges out;
    // Assets by key as the rows name them; ids of keys no `assets` row of this commit gave are
    // looked up once each.
    std::unordered_map<int64_t, std::string> idOfSeq;
    // Collected ahead of the main pass because a link row may come before its asset's row, and
    // because a deleted asset can no longer be looked up by seq while the removals of its links
    // still name it.
    for (const auto &row : notes.rows)
        if (*row.table == "assets" && row.keys.size() == 2 && row.keys[0] && row.keys[1])
            idOfSeq.emplace(std::stoll(*row.keys[0]), *row.keys[1]);
    const auto idOf = [&](const std::string &seqText) -> std::optional<std::string> {
        // The key must be a decimal integer; stoll throws on other text. An asset neither noted
        // nor found gives nullopt, and the link row then names no asset, though its folder or tag
        // is still listed.
        const int64_t seq = std::stoll(seqText);
        if (const auto it = idOfSeq.find(seq); it != idOfSeq.end())
            return it->second;
        auto q = m_db.prepare("SELECT id FROM assets WHERE seq = ?");
        q.bind(1, seq);
        if (!q.step())
            return std::nullopt;
        return idOfSeq.emplace(seq, q.text(0)).first->second;
    };

    IdList changed, added, removed, folders, tags, groups, smartFolders;
    std::unordered_map<std::string, std::vector<AssetField>> fields;
    const auto addField = [&](const std::string &id, AssetField f) {
        changed.add(id);
        auto &list = fields[id];
        if (std::find(list.begin(), list.end(), f) == list.end())
            list.push_back(f);
    };
    std::unordered_set<std::string> inserted, deleted;
    std::vector<std::string> lockChanged; // folders whose lock or protection level moved
    for (const auto &row : notes.rows) {
        const Watched *w = watchedTable(*row.table);
        if (!w)
            continue;
        // The table name is a plain char pointer, so it is wrapped in a string_view to compare the
        // text rather than the addresses.
        if (w->table == std::string_view("folders") && row.op == RowWrite::Op::update && !row.keys.empty() &&
            row.keys[0] &&
            std::any_of(row.changed.begin(), row.changed.end(),
                        [](const std::string &c) { return c == "is_locked" || c == "security_level"; }))
            lockChanged.push_back(*row.keys[0]);
        if (w->table == std::string_view("assets")) {
            if (!row.keys[1])
                continue;
            const std::string &id = *row.keys[1];
            if (row.op == RowWrite::Op::insert) {
                inserted.insert(id);
                added.add(id);
            } else if (row.op == RowWrite::Op::remove) {
                deleted.insert(id);
                removed.add(id);
            } else if (row.changed.empty()) {
                // An update that lists no changed columns is still reported, as `other`, rather
                // than lost.
                addField(id, AssetField::other);
            } else {
                for (const auto &column : row.changed)
                    addField(id, assetField(column));
            }
            // Inserts and removals alter the totals; an update of an asset row alone does not set
            // the flag.
            out.counts = out.counts || row.op != RowWrite::Op::update;
            continue;
        }
        // A membership row whose update only follows its asset (trash state, import time).
        const bool follows = row.op == RowWrite::Op::update && !row.changed.empty() &&
                             std::all_of(row.changed.begin(), row.changed.end(), [](const std::string &c) {
                                 // The test for an empty list above matters, since all_of is true
                                 // for an empty range. Example: when an asset in three folders is
                                 // trashed, three `folder_assets` rows change only `live`; the
                                 // three folders are listed and counts is set, while the asset
                                 // gets `trash` from its own row and not `folders`.
                                 return c == "live" || c == "asset_imported_at";
                             });
        const bool countOnly = row.op == RowWrite::Op::update && !row.changed.empty() &&
                               std::all_of(row.changed.begin(), row.changed.end(),
                                           [](const std::string &c) { return c == "asset_count"; });
        // A row moved in place (a membership to another folder) names its old values too.
        const size_t named = row.keys.size();
        // Walks the new keys and then the old ones with one index. For a membership moved from
        // folder A to B, with keys {7, B} and old keys {empty, A}, n runs 0 to 3 and i runs 0, 1,
        // 0, 1: asset 7 is named, then B, the empty slot is skipped, then A.
        for (size_t n = 0; n < named + row.oldKeys.size(); ++n) {
            const size_t i = n < named ? n : n - named;
            const auto &value = n < named ? row.keys[i] : row.oldKeys[i];
            if (i >= w->columns.size() || !value)
                continue;
            const std::string &key = *value;
            switch (w->columns[i].second) {
            case Names::assetSeq:
                if (!follows)
                    if (auto id = idOf(key))
                        addField(*id, w->field);
                break;
            case Names::assetId:
                if (!follows)
                    addField(key, w->field);
                break;
            case Names::folder:
                folders.add(key);
                break;
            case Names::tag:
                tags.add(key);
                break;
            case Names::tagGroup:
                groups.add(key);
                break;
            case Names::smartFolder:
                smartFolders.add(key);
                break;
            case Names::counter:
                out.counts = true;
                break;
            }
        }
        if (countOnly || std::string_view(w->table) == "folder_assets" || std::string_view(w->table) == "tag_assets")
            out.counts = true;
    }
    // A folder locked or opened shows or hides everything in it and below it: no field of those
    // assets says that, so they are named as changed in a way that decides every view.
    for (const auto &folder : lockChanged) {
        // UNION rather than UNION ALL drops folders already found, so the recursion ends even if
        // parent links form a loop. The locked folder itself is the first row, so assets directly
        // in it are included.
        auto q = m_db.prepare(
            "WITH RECURSIVE tree(id) AS (SELECT ? UNION SELECT f.id FROM folders f JOIN tree t ON f.parent_id = t.id) "
            "SELECT a.id FROM folder_assets fa JOIN assets a ON a.seq = fa.asset_seq WHERE fa.folder_id IN (SELECT id FROM tree)");
        q.bind(1, folder);
        while (q.step()) {
            addField(q.text(0), AssetField::other);
            // Checked while reading, so locking a very large tree stops at the first asset past
            // the limit instead of collecting them all.
            if (changed.size() > kMostAssets)
                return manyChanges();
        }
        out.counts = true;
    }
    // An asset that came and went in one commit was never seen; one that went and came back
    // (a replaced row) changed.
    for (auto id : inserted)
        if (deleted.count(id)) {
            addField(id, AssetField::other);
        }
    for (const auto &id : added.take())
        if (!deleted.count(id))
            out.assets_added.push_back(id);
    for (const auto &id : removed.take())
        if (!inserted.count(id))
            out.assets_removed.push_back(id);
    const std::unordered_set<std::string> addedSet(out.assets_added.begin(), out.assets_added.end());
    const std::unordered_set<std::string> removedSet(out.assets_removed.begin(), out.assets_removed.end());
    for (const auto &id : changed.take()) {
        // An added or removed id stands in one list only. A new asset that is tagged in the same
        // commit was also put in `changed` by its `tag_assets` row, but is reported just as added.
        if (addedSet.count(id) || removedSet.count(id))
            continue;
        auto f = std::move(fields[id]);
        // Sorted so that the field list does not depend on the order the rows were written in.
        std::sort(f.begin(), f.end());
        out.assets_changed.push_back(AssetChange{id, std::move(f)});
    }
    out.folders_changed = folders.take();
    out.tags_changed = tags.take();
    out.tag_groups_changed = groups.take();
    out.smart_folders_changed = smartFolders.take();
    // The limit applies to the three asset lists together: 6000 changed and 5000 added make 11000
    // and become "many". Folders, tags and groups do not count towards it.
    if (out.assets_changed.size() + out.assets_added.size() + out.assets_removed.size() > kMostAssets)
        return manyChanges();
    return out;
}

void ChangeJournal::beforeCommit(const CommitNotes &notes)
{
    LibraryChanges changes = build(notes);
    // A commit that touched only unwatched tables leaves no journal row and posts nothing.
    // `change_journal` itself is unwatched, so the row recordMany writes is not reported a second
    // time from here.
    if (!changes.many && changes.assets_changed.empty() && changes.assets_added.empty() &&
        changes.assets_removed.empty() && changes.folders_changed.empty() && changes.tags_changed.empty() &&
        changes.tag_groups_changed.empty() && changes.smart_folders_changed.empty() && !changes.counts) {
        m_pending.reset();
        return;
    }
    append(changes);
    // Kept only after append has returned, so a failed insert leaves nothing from this commit to
    // post. m_pending has no lock of its own: the calls for one commit must finish before those
    // for the next begin.
    m_pending = std::move(changes);
}

void ChangeJournal::append(const LibraryChanges &changes)
{
    Writer writer;
    Coder<LibraryChanges>::write(writer, changes);
    const auto bytes = writer.take();
    m_db.prepare("INSERT INTO change_journal (origin, changes) VALUES (?, ?)")
        .bind(1, m_origin)
        .bindBlob(2, bytes.data(), bytes.size())
        .run();
    // Read directly after the insert, since a later insert on this connection would replace the
    // value.
    const int64_t seq = m_db.lastInsertRowId();
    // Trims on every 64th entry rather than on each commit. At seq 1088 the entries up to 64 go
    // and 65 to 1088 stay; until the next trim the table may hold up to 63 more than kKept.
    if (seq % 64 == 0)
        m_db.prepare("DELETE FROM change_journal WHERE seq <= ?").bind(1, seq - kKept).run();
    std::lock_guard lock(m_seenMutex);
    // Our own entries are passed over, as long as no other process's lies between.
    if (seq == m_seen + 1)
        m_seen = seq;
}

void ChangeJournal::afterCommit()
{
    if (m_pending)
        post(*m_pending);
    m_pending.reset();
}

void ChangeJournal::afterRollback()
{
    m_pending.reset();
}

void ChangeJournal::post(const LibraryChanges &changes) const
{
    Events::instance().broadcast(EngineEvent{EngineEvent_LibraryChanged{m_libraryId, changes}});
}

void ChangeJournal::recordMany()
{
    const LibraryChanges many = manyChanges();
    // Posted only once the transaction has returned; if it throws, nothing is announced.
    m_db.transaction([&] { append(many); });
    post(many);
}

// Gathers under the lock and posts after it is released, because a listener that writes to the
// library would reach append, which takes the same mutex.
void ChangeJournal::catchUp()
{
    std::vector<LibraryChanges> heard;
    bool many = false;
    try {
        std::lock_guard lock(m_seenMutex);
        // Taken before the journal is read: a commit landing in between leaves the stored version
        // out of date, so the next poll looks again instead of missing it.
        const auto version = m_db.othersDataVersion();
        if (!version || version == m_dataVersion)
            return;
        ReadScope read(m_db, ReadScope::Length::Short);
        int64_t first = 0, last = 0;
        {
            auto q = m_db.prepare("SELECT coalesce(min(seq), 0), coalesce(max(seq), 0) FROM change_journal");
            if (q.step()) {
                first = q.int64(0);
                last = q.int64(1);
            }
        }
        // With m_seen at 50, a first entry of 51 means nothing is lost, while 65 means 51 to 64
        // were trimmed unread. An emptied journal gives last = 0, which is below any m_seen above
        // zero.
        if (last < m_seen || (first > m_seen + 1 && m_seen > 0)) {
            // Behind the trim, or the file was replaced: what happened is not known.
            many = true;
        } else {
            auto q = m_db.prepare("SELECT seq, origin, changes FROM change_journal WHERE seq > ? ORDER BY seq");
            q.bind(1, m_seen);
            while (q.step()) {
                // afterCommit or recordMany posts these. The origin is made anew for each
                // ChangeJournal, so a second journal on the same library counts as another writer
                // even within one process.
                if (q.text(1) == m_origin)
                    continue;
                const auto bytes = q.blob(2);
                Reader reader(bytes.data(), bytes.size());
                heard.push_back(Coder<LibraryChanges>::read(reader));
            }
        }
        // Both marks move only after all entries were decoded. If reading fails they stay, the
        // entries gathered so far are dropped unposted, and the next poll starts again from the
        // same place.
        m_seen = last;
        m_dataVersion = version;
    } catch (const std::exception &e) {
        // Caught here because catchUp runs on the watcher thread, where an escaping exception
        // would terminate the process.
        logWarning(lcStore, "Reading the change journal failed: ", e.what());
        return;
    }
    if (many) {
        post(manyChanges());
        return;
    }
    for (const auto &changes : heard)
        post(changes);
}

void ChangeJournal::watch()
{
    std::unique_lock lock(m_stopMutex);
    while (!m_stop) {
        // The predicate keeps a spurious wake-up from cutting the wait short, and returns at once
        // when the journal is closing.
        m_stopped.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return m_stop; });
        if (m_stop)
            break;
        // Released during the read so that the destructor can set m_stop without waiting for the
        // database; it is taken again before the loop tests m_stop.
        lock.unlock();
        catchUp();
        lock.lock();
    }
}

} // namespace qe
