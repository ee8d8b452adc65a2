#include "store/folder_store.h"

#include "store/asset_edit.h"
#include "store/asset_counters.h"
#include "store/asset_store.h"
#include "store/filter_query.h"
#include "core/failure.h"
#include "core/log.h"
#include "store/library_keys.h"
#include "store/settings_store.h"
#include "store/store_internal.h"
#include "core/util.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace qe {

using namespace detail;

FolderSessions &FolderSessions::instance()
{
    static FolderSessions *sessions = new FolderSessions();
    return *sessions;
}

void FolderSessions::unlock(const std::string &folderId)
{
    std::lock_guard lock(m_mutex);
    m_unlocked.insert(folderId);
    ++m_generation;
}

void FolderSessions::lock(const std::string &folderId)
{
    std::lock_guard lock(m_mutex);
    m_unlocked.erase(folderId);
    if (m_keyed.erase(folderId) && m_keyed.empty())
        KeyVault::instance().drop();
    ++m_generation;
}

void FolderSessions::clear()
{
    std::lock_guard lock(m_mutex);
    m_unlocked.clear();
    m_keyed.clear();
    KeyVault::instance().drop();
    ++m_generation;
}

namespace {
// The failures counted against a library's password, kept in its database ("<count> <blocked
// until> <written>", milliseconds since the epoch), so neither a reopen nor a new process starts
// the count afresh.
constexpr const char *kPasswordFailuresKey = "master_password_failures";

int64_t wallMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
} // namespace

FolderSessions::Failures FolderSessions::storedFailures(Library &lib) const
{
    Failures out;
    try {
        auto q = lib.db().prepare("SELECT value FROM meta WHERE key = ?");
        q.bind(1, kPasswordFailuresKey);
        if (!q.step())
            return out;
        long long count = 0, until = 0, written = 0;
        if (std::sscanf(q.text(0).c_str(), "%lld %lld %lld", &count, &until, &written) != 3 || count < 0 || written < m_forgottenBefore)
            return out;
        out.count = int(std::min<long long>(count, 1 << 20));
        // A clock set back cannot stretch the wait beyond the longest one.
        const int64_t left = std::min<int64_t>(until - wallMillis(), kLongestPasswordWait.count() * 1000);
        if (left > 0)
            out.blockedUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(left);
    } catch (const std::exception &e) {
        logWarning(lcEncryption, "the password failures could not be read: ", e.what());
    }
    return out;
}

bool FolderSessions::storeFailures(Library &lib, const Failures &failures)
{
    try {
        lib.db().transaction([&] {
            if (failures.count == 0) {
                lib.db().prepare("DELETE FROM meta WHERE key = ?").bind(1, kPasswordFailuresKey).run();
                return;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(failures.blockedUntil - std::chrono::steady_clock::now());
            const int64_t now = wallMillis();
            lib.db()
                .prepare("INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)")
                .bind(1, kPasswordFailuresKey)
                .bind(2, std::to_string(failures.count) + " " + std::to_string(now + std::max<int64_t>(0, left.count())) + " " +
                             std::to_string(now))
                .run();
        });
        return true;
    } catch (const std::exception &e) {
        logWarning(lcEncryption, "the password failures could not be kept: ", e.what());
        return false;
    }
}

FolderSessions::Attempt FolderSessions::attempt(
    Library &lib, const std::string &password, const std::function<bool()> &eligible,
    const std::function<void(const std::shared_ptr<const qrx::SecretKey> &)> &accepted)
{
    std::lock_guard attempt(m_attemptMutex);
    const auto now = std::chrono::steady_clock::now();
    // The library's own count, which another process may have added to; this process's when
    // the library could not keep it (a read-only file).
    Failures failures = storedFailures(lib);
    if (auto kept = m_failures.find(lib.id()); kept != m_failures.end() && kept->second.count > failures.count)
        failures = kept->second;
    if (now < failures.blockedUntil)
        return Attempt::Blocked;
    MasterPasswordCheck check;
    if (eligible() && !password.empty())
        check = checkMasterPassword(lib, password);
    if (!check.accepted) {
        // Each failure after the fifth doubles the wait, up to five minutes.
        ++failures.count;
        if (failures.count >= 5) {
            const int exponent = std::min(failures.count - 5, 8);
            // The wait runs from the refusal, not from the start of the (slow) verification,
            // so a loaded machine cannot eat it up before the caller even hears "refused".
            failures.blockedUntil = std::chrono::steady_clock::now() +
                                    std::min<std::chrono::seconds>(kLongestPasswordWait, std::chrono::seconds(1 << exponent));
        }
        if (storeFailures(lib, failures))
            m_failures.erase(lib.id());
        else
            m_failures[lib.id()] = failures;
        return Attempt::Refused;
    }
    if (failures.count > 0)
        storeFailures(lib, Failures{});
    m_failures.erase(lib.id());
    accepted(check.key);
    return Attempt::Accepted;
}

FolderSessions::Attempt FolderSessions::tryPassword(Library &lib, const std::string &folderId,
                                                     const std::string &password, bool unlockFolder,
                                                     std::shared_ptr<const qrx::SecretKey> *key)
{
    return attempt(
        lib, password,
        [&] {
            const auto folder = findFolder(lib, folderId);
            const auto hidden = hiddenFolderIds(lib);
            return folder && ((folder->securityLevel && *folder->securityLevel != "none") ||
                              std::find(hidden.begin(), hidden.end(), folderId) != hidden.end());
        },
        [&](const std::shared_ptr<const qrx::SecretKey> &libraryKey) {
            if (key)
                *key = libraryKey;
            if (!unlockFolder)
                return;
            std::lock_guard lock(m_mutex);
            m_unlocked.insert(folderId);
            if (libraryKey) {
                m_keyed.insert(folderId);
                KeyVault::instance().hold(lib.id(), libraryKey);
            }
            ++m_generation;
        });
}

FolderSessions::Attempt FolderSessions::tryMasterPassword(Library &lib, const std::string &password,
                                                           std::shared_ptr<const qrx::SecretKey> *key)
{
    return attempt(
        lib, password, [] { return true; },
        [&](const std::shared_ptr<const qrx::SecretKey> &libraryKey) {
            if (key)
                *key = libraryKey;
        });
}

void FolderSessions::resetAttempts()
{
    std::lock_guard attempt(m_attemptMutex);
    m_failures.clear();
    // Counts libraries keep from before now are forgotten too (ms: one written this very
    // millisecond goes with them).
    m_forgottenBefore = wallMillis() + 1;
}

bool FolderSessions::isUnlocked(const std::string &folderId) const
{
    std::lock_guard lock(m_mutex);
    return m_unlocked.count(folderId) != 0;
}

std::set<std::string> FolderSessions::unlocked() const
{
    std::lock_guard lock(m_mutex);
    return m_unlocked;
}

uint64_t FolderSessions::generation() const
{
    std::lock_guard lock(m_mutex);
    return m_generation;
}

namespace {
#define QE_FOLDER_COLUMNS \
    "id, name, parent_id, icon, color, description, aux_text, status, is_pinned, is_locked, security_level, " \
    "default_view_mode, default_sort_mode, sort_order, created_at, updated_at"

Folder readFolder(const Statement &st)
{
    Folder f;
    f.id = st.text(0);
    f.name = st.text(1);
    f.parentId = st.optText(2);
    f.icon = st.optText(3);
    f.color = st.optInt64(4);
    f.description = st.optText(5);
    f.auxText = st.optText(6);
    f.status = st.text(7);
    f.isPinned = st.int64(8) != 0;
    f.isLocked = st.int64(9) != 0;
    f.securityLevel = st.optText(10);
    f.defaultViewMode = st.optText(11);
    f.defaultSortMode = st.optText(12);
    f.sortOrder = int32_t(st.int64(13));
    f.createdAt = st.int64(14);
    f.updatedAt = st.int64(15);
    return f;
}

bool isProtectionLevel(const std::string &level)
{
    return level == "ui_only" || level == "fast_header" || level == "full_encryption";
}

Folder requireFolderRecord(Library &lib, const std::string &id)
{
    if (auto f = findFolder(lib, id))
        return *f;
    throw Failure("Folder not found: " + id);
}

void touch(Library &lib, const std::string &id)
{
    lib.db().prepare("UPDATE folders SET updated_at = ? WHERE id = ?").bind(1, nowMillis()).bind(2, id).run();
}

int32_t nextSortOrder(Library &lib, const std::optional<std::string> &parentId)
{
    auto q = lib.db().prepare(parentId ? "SELECT coalesce(max(sort_order), -1) + 1 FROM folders WHERE parent_id = ?"
                                       : "SELECT coalesce(max(sort_order), -1) + 1 FROM folders WHERE parent_id IS NULL");
    if (parentId)
        q.bind(1, *parentId);
    q.step();
    return int32_t(q.int64(0));
}

// Counts levels with a recursive statement bound to a folder id and the cap, which stops one past
// the cap, so a cycle in damaged data ends the count too.
size_t cappedLevels(Library &lib, const char *sql, const std::string &id)
{
    auto q = lib.db().prepare(sql);
    q.bind(1, id).bind(2, int64_t(kMaxFolderDepth));
    q.step();
    return size_t(q.int64(0));
}

// The folder's level (a top folder is 1).
size_t folderDepth(Library &lib, const std::string &id)
{
    return cappedLevels(lib,
                        "WITH RECURSIVE up(parent, n) AS (SELECT parent_id, 1 FROM folders WHERE id = ? "
                        "UNION ALL SELECT f.parent_id, up.n + 1 FROM folders f JOIN up ON f.id = up.parent "
                        "WHERE up.n <= ?) SELECT coalesce(max(n), 0) FROM up",
                        id);
}

// Levels from the folder down to its deepest subfolder (1 without subfolders).
size_t subtreeHeight(Library &lib, const std::string &id)
{
    return cappedLevels(lib,
                        "WITH RECURSIVE down(id, n) AS (SELECT id, 1 FROM folders WHERE id = ? "
                        "UNION SELECT f.id, down.n + 1 FROM folders f JOIN down ON f.parent_id = down.id "
                        "WHERE down.n <= ?) SELECT coalesce(max(n), 0) FROM down",
                        id);
}

[[noreturn]] void tooDeep()
{
    throw Failure("Folders nest at most " + std::to_string(kMaxFolderDepth) + " levels deep", EngineErrorCode::folderTooDeep);
}
} // namespace

namespace detail {

std::unordered_map<std::string, Folder> loadFoldersById(Library &lib)
{
    std::unordered_map<std::string, Folder> out;
    auto q = lib.db().prepare("SELECT " QE_FOLDER_COLUMNS " FROM folders");
    while (q.step()) {
        Folder f = readFolder(q);
        out.emplace(f.id, std::move(f));
    }
    return out;
}

void requireFolder(Library &lib, const std::string &folderId)
{
    auto q = lib.db().prepare("SELECT 1 FROM folders WHERE id = ?");
    q.bind(1, folderId);
    if (!q.step())
        throw Failure("Folder not found: " + folderId);
}

void appendVisibility(Sql &where, Library &lib)
{
    const auto hidden = hiddenFolderIds(lib);
    if (hidden.empty())
        return;
    where << " AND a.seq NOT IN ";
    appendHiddenMembers(where, hidden);
}

} // namespace detail

std::vector<std::string> hiddenFolderIds(Library &lib)
{
    const auto unlocked = FolderSessions::instance().unlocked();
    // Every edit asks this first, and most libraries lock nothing: the tree is read only when
    // some folder is locked and not opened.
    {
        auto locked = lib.db().prepare("SELECT id FROM folders WHERE is_locked <> 0");
        bool any = false;
        while (!any && locked.step())
            any = !unlocked.count(locked.text(0));
        if (!any)
            return {};
    }
    std::unordered_map<std::string, std::vector<std::string>> children;
    std::vector<std::string> roots;
    auto q = lib.db().prepare("SELECT id, parent_id, is_locked FROM folders");
    while (q.step()) {
        const std::string id = q.text(0);
        if (auto parent = q.optText(1))
            children[*parent].push_back(id);
        if (q.int64(2) != 0 && !unlocked.count(id))
            roots.push_back(id);
    }
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    std::vector<std::string> stack(roots.begin(), roots.end());
    while (!stack.empty()) {
        std::string id = std::move(stack.back());
        stack.pop_back();
        if (!seen.insert(id).second)
            continue;
        out.push_back(id);
        if (auto it = children.find(id); it != children.end())
            stack.insert(stack.end(), it->second.begin(), it->second.end());
    }
    return out;
}

bool assetVisible(Library &lib, const std::string &assetId)
{
    const auto hidden = hiddenFolderIds(lib);
    if (hidden.empty())
        return true;
    // A derived asset is hidden wherever its source is (appendHiddenMembers says the same in SQL).
    auto q = lib.db().prepare("SELECT 1 FROM folder_assets fa JOIN assets a ON a.seq = fa.asset_seq WHERE a.id = ?1 "
                              "AND fa.folder_id IN (SELECT value FROM json_each(?2)) "
                              "UNION ALL SELECT 1 FROM derived_asset_backings b JOIN assets s ON s.id = b.source_asset_id "
                              "JOIN folder_assets fa ON fa.asset_seq = s.seq WHERE b.asset_id = ?1 "
                              "AND fa.folder_id IN (SELECT value FROM json_each(?2))");
    q.bind(1, assetId).bind(2, jsonTextList(hidden));
    return !q.step();
}

std::set<std::string> hiddenAssetIds(Library &lib, const std::vector<std::string> &assetIds)
{
    std::set<std::string> out;
    const auto hidden = hiddenFolderIds(lib);
    if (hidden.empty() || assetIds.empty())
        return out;
    auto q = lib.db().prepare("SELECT a.id FROM folder_assets fa JOIN assets a ON a.seq = fa.asset_seq "
                              "WHERE a.id IN (SELECT value FROM json_each(?1)) "
                              "AND fa.folder_id IN (SELECT value FROM json_each(?2)) "
                              "UNION SELECT b.asset_id FROM derived_asset_backings b JOIN assets s ON s.id = b.source_asset_id "
                              "JOIN folder_assets fa ON fa.asset_seq = s.seq "
                              "WHERE b.asset_id IN (SELECT value FROM json_each(?1)) "
                              "AND fa.folder_id IN (SELECT value FROM json_each(?2))");
    q.bind(1, jsonTextList(assetIds)).bind(2, jsonTextList(hidden));
    while (q.step())
        out.insert(q.text(0));
    return out;
}

FolderProtection folderProtection(Library &lib, const std::string &folderId)
{
    FolderProtection p;
    auto q = lib.db().prepare("SELECT is_locked, security_level FROM folders WHERE id = ?");
    q.bind(1, folderId);
    if (q.step()) {
        p.exists = true;
        p.isLocked = q.int64(0) != 0;
        p.securityLevel = q.optText(1);
    }
    return p;
}

std::optional<Folder> findFolder(Library &lib, const std::string &id)
{
    auto q = lib.db().prepare("SELECT " QE_FOLDER_COLUMNS " FROM folders WHERE id = ?");
    q.bind(1, id);
    if (q.step())
        return readFolder(q);
    return std::nullopt;
}

std::vector<Folder> allFoldersFlat(Library &lib)
{
    std::vector<Folder> out;
    auto q = lib.db().prepare(
        "SELECT " QE_FOLDER_COLUMNS " FROM folders ORDER BY sort_order, name COLLATE NOCASE, id");
    while (q.step())
        out.push_back(readFolder(q));
    return out;
}

std::vector<Folder> folderTree(Library &lib)
{
    const auto flat = allFoldersFlat(lib);
    const auto unlocked = FolderSessions::instance().unlocked();
    std::unordered_map<std::string, std::vector<const Folder *>> children;
    std::unordered_set<std::string> ids;
    for (const auto &f : flat)
        ids.insert(f.id);
    std::vector<const Folder *> roots;
    for (const auto &f : flat) {
        if (f.parentId && ids.count(*f.parentId))
            children[*f.parentId].push_back(&f);
        else
            roots.push_back(&f);
    }
    // Walked with a stack of its own: a library may hold a chain far deeper than a thread's
    // stack. The reply nests no deeper than a user can nest folders, because every reader of it
    // (the codec, the client's tree) walks it recursively; below that depth a folder's
    // descendants are listed flat under it, in tree order, so every folder still shows.
    struct Step {
        const Folder *folder;
        size_t depth;
        size_t attachTo; // index of the node it goes under in `nodes`; npos: a root
    };
    constexpr size_t npos = size_t(-1);
    std::vector<Folder> nodes;
    std::vector<size_t> attached;
    std::unordered_set<std::string> placed;
    std::vector<Step> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back({*it, 1, npos});
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        if (!placed.insert(step.folder->id).second)
            continue;
        const size_t index = nodes.size();
        nodes.push_back(*step.folder);
        attached.push_back(step.attachTo);
        // A protected folder shows itself (so it can be unlocked) but nothing inside it.
        if (step.folder->isLocked && !unlocked.count(step.folder->id))
            continue;
        const size_t childAttach = step.depth <= kMaxFolderDepth ? index : step.attachTo;
        if (auto it = children.find(step.folder->id); it != children.end())
            for (auto c = it->second.rbegin(); c != it->second.rend(); ++c)
                stack.push_back({*c, step.depth + 1, childAttach});
    }
    // Every node comes after the node it goes under, so, taken from the end, a node is complete
    // when it is moved into its place; its children arrived last first.
    std::vector<Folder> out;
    for (size_t i = nodes.size(); i-- > 0;) {
        std::reverse(nodes[i].children.begin(), nodes[i].children.end());
        (attached[i] == npos ? out : nodes[attached[i]].children).push_back(std::move(nodes[i]));
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<std::string> subtreeIds(Library &lib, const std::string &folderId)
{
    auto q = lib.db().prepare("WITH RECURSIVE sub(id) AS (SELECT id FROM folders WHERE id = ? "
                              "UNION SELECT f.id FROM folders f JOIN sub ON f.parent_id = sub.id) SELECT id FROM sub");
    q.bind(1, folderId);
    std::vector<std::string> out;
    while (q.step())
        out.push_back(q.text(0));
    return out;
}

Folder createFolder(Library &lib, const std::string &rawName, const std::optional<std::string> &parentId)
{
    const std::string name = trimmed(rawName);
    if (name.empty())
        throw Failure("A folder name cannot be empty");
    const std::string id = uuidV4();
    auto &db = lib.db();
    db.transaction([&] {
        if (parentId) {
            requireFolder(lib, *parentId);
            if (folderDepth(lib, *parentId) >= kMaxFolderDepth)
                tooDeep();
        }
        const int64_t now = nowMillis();
        auto ins = db.prepare("INSERT INTO folders (id, name, parent_id, status, sort_order, created_at, updated_at) "
                              "VALUES (?, ?, ?, 'active', ?, ?, ?)");
        ins.bind(1, id).bind(2, name).bind(3, parentId).bind(4, int64_t(nextSortOrder(lib, parentId)));
        ins.bind(5, now).bind(6, now).run();
    });
    return requireFolderRecord(lib, id);
}

Folder renameOrMoveFolder(Library &lib, const std::string &id, const std::string &rawName,
                          const std::optional<std::string> &newParentId)
{
    const std::string name = trimmed(rawName);
    if (name.empty())
        throw Failure("A folder name cannot be empty");
    auto &db = lib.db();
    db.transaction([&] {
        const Folder current = requireFolderRecord(lib, id);
        // No parent keeps the folder where it is; an empty parent is the top level. A rename
        // that happens to send the folder's own name never moves it.
        if (name != current.name)
            db.prepare("UPDATE folders SET name = ? WHERE id = ?").bind(1, name).bind(2, id).run();
        if (newParentId) {
            const std::optional<std::string> parent =
                newParentId->empty() ? std::nullopt : std::optional<std::string>(*newParentId);
            if (parent) {
                requireFolder(lib, *parent);
                const auto below = subtreeIds(lib, id);
                if (std::find(below.begin(), below.end(), *parent) != below.end())
                    throw Failure("A folder cannot be moved into itself or one of its subfolders");
                // Only a move that takes the folder further down can break the cap, so a folder
                // of an older, deeper chain can still be lifted out of it.
                const size_t parentDepth = folderDepth(lib, *parent);
                if (parentDepth + 1 > folderDepth(lib, id) && parentDepth + subtreeHeight(lib, id) > kMaxFolderDepth)
                    tooDeep();
            }
            if (parent != current.parentId)
                db.prepare("UPDATE folders SET parent_id = ?, sort_order = ? WHERE id = ?")
                    .bind(1, parent)
                    .bind(2, int64_t(nextSortOrder(lib, parent)))
                    .bind(3, id)
                    .run();
        }
        touch(lib, id);
    });
    return requireFolderRecord(lib, id);
}

Folder updateFolderProperties(Library &lib, const std::string &id, const FolderPropertiesUpdate &u)
{
    if (u.status && *u.status != "active" && *u.status != "review" && *u.status != "archived")
        throw Failure("Unknown folder status: " + *u.status);
    if (u.securityLevel && *u.securityLevel != "none" && !isProtectionLevel(*u.securityLevel))
        throw Failure("Unknown protection level: " + *u.securityLevel);
    auto &db = lib.db();
    db.transaction([&] {
        requireFolder(lib, id);
        auto setText = [&](const char *sql, const std::optional<std::string> &v) {
            if (v)
                db.prepare(sql).bind(1, *v).bind(2, id).run();
        };
        setText("UPDATE folders SET description = ? WHERE id = ?", u.description);
        setText("UPDATE folders SET aux_text = ? WHERE id = ?", u.auxText);
        setText("UPDATE folders SET status = ? WHERE id = ?", u.status);
        setText("UPDATE folders SET security_level = ? WHERE id = ?", u.securityLevel);
        setText("UPDATE folders SET default_view_mode = ? WHERE id = ?", u.defaultViewMode);
        setText("UPDATE folders SET default_sort_mode = ? WHERE id = ?", u.defaultSortMode);
        if (u.isPinned)
            db.prepare("UPDATE folders SET is_pinned = ? WHERE id = ?").bind(1, *u.isPinned).bind(2, id).run();
        if (u.isLocked)
            db.prepare("UPDATE folders SET is_locked = ? WHERE id = ?").bind(1, *u.isLocked).bind(2, id).run();
        if (u.sortOrder)
            db.prepare("UPDATE folders SET sort_order = ? WHERE id = ?").bind(1, int64_t(*u.sortOrder)).bind(2, id).run();
        touch(lib, id);
    });
    return requireFolderRecord(lib, id);
}

Folder updateFolderStyle(Library &lib, const std::string &id, const std::optional<std::string> &icon,
                         const std::optional<int64_t> &color)
{
    // Both values are replaced together: a dismissed picker sends the previous pair back, and
    // an absent value is how an icon or colour is cleared.
    auto &db = lib.db();
    db.transaction([&] {
        requireFolder(lib, id);
        db.prepare("UPDATE folders SET icon = ?, color = ? WHERE id = ?").bind(1, icon).bind(2, color).bind(3, id).run();
        touch(lib, id);
    });
    return requireFolderRecord(lib, id);
}

void deleteFolder(Library &lib, const std::string &id)
{
    auto &db = lib.db();
    db.transaction([&] {
        requireFolder(lib, id);
        const auto subtree = subtreeIds(lib, id);
        // Deleting a protected folder that is still locked would leave its assets in no
        // protected folder, in plain view.
        const auto hidden = hiddenFolderIds(lib);
        for (const auto &f : subtree)
            if (std::find(hidden.begin(), hidden.end(), f) != hidden.end())
                throw Failure("Unlock the protected folder before deleting it");
        // An encrypted file no other encrypting folder holds would be left outside them all.
        auto levels = encryptingFolderLevels(lib);
        for (const auto &f : subtree)
            levels.erase(f);
        for (const auto &m : managedMembersOf(lib, subtree))
            if (qrx::isEncryptedPath(m.filePath) && !levelFor(m, levels))
                throw Failure("Decrypt the folder's encrypted files before deleting it");
        // Deepest first: each row goes without children, so the cascade never runs down a long chain.
        auto del = db.prepare("DELETE FROM folders WHERE id = ?");
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
            del.bind(1, *it);
            del.run();
        }
    });
}

void setFolderProtection(Library &lib, const std::string &id, const std::string &securityLevel)
{
    if (securityLevel == "none") {
        removeFolderProtection(lib, id);
        return;
    }
    if (!isProtectionLevel(securityLevel))
        throw Failure("Unknown protection level: " + securityLevel);
    lib.db().transaction([&] {
        requireFolder(lib, id);
        lib.db().prepare("UPDATE folders SET is_locked = 1, security_level = ? WHERE id = ?").bind(1, securityLevel).bind(2, id).run();
        touch(lib, id);
    });
}

void removeFolderProtection(Library &lib, const std::string &id)
{
    lib.db().transaction([&] {
        requireFolder(lib, id);
        lib.db().prepare("UPDATE folders SET is_locked = 0, security_level = NULL WHERE id = ?").bind(1, id).run();
        touch(lib, id);
    });
}

namespace {
// Runs `deleteSql` (binds: a folder id, then an asset's seq) for each of the assets `seqs`.
void deleteMembershipRows(Library &lib, const std::vector<int64_t> &seqs, const char *deleteSql, const std::string &folderId)
{
    auto del = lib.db().prepare(deleteSql);
    for (const int64_t seq : seqs) {
        del.bind(1, folderId).bind(2, seq);
        del.run();
    }
}

// The same for the visible assets `assetIds`.
void deleteMemberships(Library &lib, const std::vector<std::string> &assetIds, const char *deleteSql,
                       const std::string &folderId)
{
    deleteMembershipRows(lib, requireVisibleAssetSeqs(lib, assetIds), deleteSql, folderId);
}
} // namespace

void removeAssetsFromFolder(Library &lib, const std::vector<std::string> &assetIds, const std::string &folderId)
{
    lib.db().transaction([&] {
        requireFolder(lib, folderId);
        deleteMemberships(lib, assetIds, "DELETE FROM folder_assets WHERE folder_id = ? AND asset_seq = ?", folderId);
    });
}

void moveAssetsBetweenFolders(Library &lib, const std::vector<std::string> &assetIds,
                              const std::optional<std::string> &fromFolderId, const std::string &toFolderId)
{
    // Searches meet folders through their memberships, so the move leaves the assets' search
    // rows as they are (but for the auto-tags the new folder gives them).
    lib.db().transaction([&] {
        const auto seqs = assetsEnteringFolder(lib, assetIds, toFolderId);
        if (fromFolderId && *fromFolderId == toFolderId) {
            enterFolder(lib, seqs, toFolderId);
            return;
        }
        if (fromFolderId)
            requireFolder(lib, *fromFolderId);
        // The memberships left behind, of one folder or (a visible asset belongs to no locked
        // folder) of every folder but the target.
        const std::string left = fromFolderId ? " WHERE folder_id = ?1" : " WHERE folder_id <> ?1";
        const std::string members = " AND asset_seq IN (SELECT value FROM json_each(?2))";
        const std::string list = jsonIntList(seqs);
        const std::string &compared = fromFolderId ? *fromFolderId : toFolderId;
        // Each membership moves in place, so the asset's row and its folder count stay as they
        // are and the move trigger carries the folders' counts; one already in the target stays
        // behind, and goes below. The moved ones are new to the target as of now.
        lib.db()
            .prepare(("UPDATE OR IGNORE folder_assets SET folder_id = ?3, added_at = ?4" + left + members).c_str())
            .bind(1, compared)
            .bind(2, list)
            .bind(3, toFolderId)
            .bind(4, nowIso())
            .run();
        // Assets that were in no such folder enter the target; every one gets its auto-tags.
        enterFolder(lib, seqs, toFolderId);
        lib.db().prepare(("DELETE FROM folder_assets" + left + members).c_str()).bind(1, compared).bind(2, list).run();
    });
}

Map<std::string, int64_t> folderAssetCounts(Library &lib)
{
    return folderMemberCounts(lib);
}

Map<std::string, std::string> folderLatestAssets(Library &lib)
{
    const auto hidden = hiddenFolderIds(lib);
    const std::unordered_set<std::string> hiddenSet(hidden.begin(), hidden.end());
    Sql q("SELECT f.id, (SELECT a.id FROM folder_assets fa JOIN assets a ON a.seq = fa.asset_seq "
          "WHERE fa.folder_id = f.id AND fa.live = 1");
    appendVisibility(q, lib);
    q << " ORDER BY fa.asset_imported_at DESC, fa.asset_seq DESC LIMIT 1) FROM folders f ORDER BY f.id";
    Map<std::string, std::string> out;
    auto st = q.prepare(lib.db());
    while (st.step())
        if (!st.isNull(1) && !hiddenSet.count(st.text(0)))
            out.emplace_back(st.text(0), st.text(1));
    return out;
}

namespace {
void appendSubtreeMembership(Sql &where, Library &lib, const std::string &folderId)
{
    where << " AND a.seq IN (SELECT asset_seq FROM folder_assets WHERE folder_id IN (SELECT value FROM json_each(";
    where.bind(jsonTextList(subtreeIds(lib, folderId))) << ")))";
}
} // namespace

FolderAssetCounts recursiveAssetCounts(Library &lib, const std::string &folderId)
{
    requireFolder(lib, folderId);
    Sql q("SELECT coalesce(sum(a.is_managed), 0), coalesce(sum(1 - a.is_managed), 0) FROM assets a "
          "WHERE a.deleted_at IS NULL");
    appendSubtreeMembership(q, lib, folderId);
    appendVisibility(q, lib);
    auto st = q.prepare(lib.db());
    st.step();
    return FolderAssetCounts{st.int64(0), st.int64(1)};
}

std::vector<Asset> recursiveReferencedAssets(Library &lib, const std::string &folderId)
{
    requireFolder(lib, folderId);
    Sql q;
    q << "SELECT " << kAssetColumns << " FROM assets a WHERE a.deleted_at IS NULL AND a.is_managed = 0";
    appendSubtreeMembership(q, lib, folderId);
    appendVisibility(q, lib);
    q << " ORDER BY a.imported_at DESC, a.seq DESC";
    return queryAssets(lib, q, RowDetail::Full);
}

std::vector<Asset> assetsInFolder(Library &lib, const std::string &folderId)
{
    requireFolder(lib, folderId);
    Sql q;
    q << "SELECT " << kAssetColumns << " FROM assets a JOIN folder_assets fa ON fa.asset_seq = a.seq "
      << "WHERE fa.folder_id = ";
    q.bind(folderId) << " AND a.deleted_at IS NULL";
    appendVisibility(q, lib);
    q << " ORDER BY a.imported_at DESC, a.seq DESC";
    return queryAssets(lib, q, RowDetail::Full);
}

uint64_t trashFolderSubtreeAssets(Library &lib, const std::string &folderId)
{
    std::vector<std::string> ids;
    lib.db().transaction([&] {
        requireFolder(lib, folderId);
        // Trashing a locked folder's assets would hand them to the trash listing and to
        // wiping, both outside the folder's protection.
        const auto hidden = hiddenFolderIds(lib);
        for (const auto &f : subtreeIds(lib, folderId))
            if (std::find(hidden.begin(), hidden.end(), f) != hidden.end())
                throw Failure("Unlock the protected folder before moving its assets to the trash");
        Sql q("SELECT a.id FROM assets a WHERE a.deleted_at IS NULL");
        appendSubtreeMembership(q, lib, folderId);
        // An asset that also sits in another, locked folder stays where it is.
        appendVisibility(q, lib);
        auto st = q.prepare(lib.db());
        while (st.step())
            ids.push_back(st.text(0));
        trashAssets(lib, ids);
    });
    return ids.size();
}

} // namespace qe
