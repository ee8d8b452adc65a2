#include "library_builder.h"

#include "core/util.h"
#include "store/folder_store.h"
#include "store/search_index.h"
#include "store/similar_assets.h"
#include "store/store_internal.h"
#include "store/tag_store.h"
#include "store/time_text.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace qe;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

constexpr int kFolders = 50;
constexpr int kTags = 200;
constexpr int kTagStride = 67;

// The membership triggers keep per-asset link counts and per-folder and per-tag member counts
// one row at a time, and each link count they touch moves the class counters again. A build
// of a million rows sets those numbers once instead: the triggers are set aside while the
// memberships go in and put back, unchanged, in the same transaction.
std::vector<std::pair<std::string, std::string>> takeMembershipTriggers(Database &db)
{
    std::vector<std::pair<std::string, std::string>> out;
    auto q = db.prepare("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' "
                        "AND tbl_name IN ('tag_assets', 'folder_assets')");
    while (q.step())
        out.emplace_back(q.text(0), q.text(1));
    q.reset();
    for (const auto &[name, sql] : out)
        db.exec(("DROP TRIGGER \"" + name + "\"").c_str());
    return out;
}

} // namespace

void buildLibrary(Library &lib, int count, const BuildOptions &options)
{
    std::printf("Building a library of %d assets...\n", count);
    const auto buildStart = Clock::now();
    static const char *words[] = {"sunset", "harbor", "forest", "portrait", "city", "winter", "studio", "river",
                                  "market", "desert", "garden", "bridge", "mountain", "night", "coffee", "street"};
    auto &db = lib.db();
    // Folders and tags through the store's own calls: they are few.
    std::vector<Folder> folders;
    std::vector<std::string> tagIds;
    db.transaction([&] {
        for (int f = 0; f < kFolders; ++f)
            folders.push_back(createFolder(lib, "Folder " + std::to_string(f), f < 10 ? std::nullopt : std::optional(folders[size_t(f % 10)].id)));
        for (int t = 0; t < kTags; ++t) {
            Tag tag;
            tag.name = "tag-" + std::to_string(t);
            tagIds.push_back(createTag(lib, tag, {}, {}));
        }
    });
    // Asset i is in folder i % 50 and carries tag t when i >= t and i = t (mod 67); made
    // realistic, every fifth asset carries none.
    const bool realistic = options.realistic;
    auto untagged = [&](int i) { return realistic && i % 5 == 0; };
    auto tagLinks = [&](int i) {
        if (untagged(i))
            return 0;
        int n = 0;
        for (int t = i % kTagStride; t < kTags && t <= i; t += kTagStride)
            ++n;
        return n;
    };
    std::mt19937 rng(42);
    std::vector<int64_t> assetSeqs(static_cast<size_t>(count));
    std::vector<std::string> importTimes(static_cast<size_t>(count));
    const std::string now = nowIso();
    auto phase = Clock::now();
    db.transaction([&] {
        auto ins = db.prepare(
            "INSERT INTO assets (id, filename, file_path, file_size, mime_type, file_hash, imported_at, modified_at, "
            "rating, width, height, is_managed, title, kind, extension, tag_links, folder_links) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)");
        auto color = db.prepare("INSERT INTO asset_colors (asset_seq, position, hex, percentage, red, green, blue) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < count; ++i) {
            const std::string filename = "IMG_" + std::to_string(100000 + i) + (i % 10 == 0 ? ".mp4" : ".jpg");
            const std::string mime = i % 10 == 0 ? "video/mp4" : "image/jpeg";
            const int64_t fileSize = 100000 + int64_t(rng() % 5000000);
            const int64_t t = 1700000000000LL + int64_t(i) * 60000 + int64_t(rng() % 1000);
            importTimes[size_t(i)] = isoFromMillis(t);
            const int64_t width = 1000 + int64_t(rng() % 4000);
            const int64_t height = 1000 + int64_t(rng() % 3000);
            std::string title = words[rng() % 16];
            title += std::string(" ") + words[rng() % 16];
            const std::string id = uuidV4();
            const bool managed = realistic && i % 10 != 0;
            const std::string path = managed ? "assets/" + id + (i % 10 == 0 ? ".mp4" : ".jpg") : "/photos/" + filename;
            // Modified up to five years before the import.
            const std::string modified =
                realistic ? isoFromMillis(t - int64_t(rng() % (5LL * 365 * 24 * 3600)) * 1000) : importTimes[size_t(i)];
            ins.bind(1, id).bind(2, filename).bind(3, path).bind(4, fileSize).bind(5, mime);
            ins.bind(6, "h" + std::to_string(i)).bind(7, importTimes[size_t(i)]).bind(8, modified);
            if (i % 3 == 0)
                ins.bind(9, int64_t(1 + rng() % 5));
            else
                ins.bindNull(9);
            ins.bind(10, width).bind(11, height).bind(12, int64_t(managed)).bind(13, title);
            ins.bind(14, detail::fileKindOf(mime, filename)).bind(15, detail::extensionOf(filename)).bind(16, int64_t(tagLinks(i)));
            ins.run();
            assetSeqs[size_t(i)] = db.lastInsertRowId();
            if (realistic) {
                int left = 100;
                for (int p = 0; p < 5; ++p) {
                    const int r = int(rng() % 256), g = int(rng() % 256), b = int(rng() % 256);
                    const int share = p == 4 ? left : 1 + int(rng() % uint32_t(left / 2 + 1));
                    left -= share;
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", r, g, b);
                    color.bind(1, assetSeqs[size_t(i)]).bind(2, int64_t(p)).bind(3, hex).bind(4, double(share) / 100.0);
                    color.bind(5, int64_t(r)).bind(6, int64_t(g)).bind(7, int64_t(b));
                    color.run();
                }
            }
            setNameKey(lib, assetSeqs[size_t(i)], filename);
        }
    });
    std::printf("  assets inserted in %.1f s\n", seconds(Clock::now() - phase));
    phase = Clock::now();
    db.transaction([&] {
        const auto triggers = takeMembershipTriggers(db);
        // Asset by asset, so each index takes its rows at a few places (one per folder or tag,
        // and the end of the per-asset ones) instead of all over.
        auto inFolder = db.prepare("INSERT INTO folder_assets (folder_id, asset_seq, added_at, live, asset_imported_at) "
                                   "VALUES (?, ?, ?, 1, ?)");
        auto tagged = db.prepare("INSERT INTO tag_assets (tag_id, asset_seq, group_key, added_at, live, asset_imported_at) "
                                 "VALUES (?, ?, 'General', ?, 1, ?)");
        for (int i = 0; i < count; ++i) {
            inFolder.bind(1, folders[size_t(i % kFolders)].id).bind(2, assetSeqs[size_t(i)]).bind(3, now);
            inFolder.bind(4, importTimes[size_t(i)]).run();
            for (int t = i % kTagStride; !untagged(i) && t < kTags && t <= i; t += kTagStride) {
                tagged.bind(1, tagIds[size_t(t)]).bind(2, assetSeqs[size_t(i)]).bind(3, now).bind(4, importTimes[size_t(i)]);
                tagged.run();
            }
        }
        // Every asset is live, so each folder's and tag's count is its number of memberships,
        // which its order index answers.
        db.exec("UPDATE folders SET asset_count = (SELECT count(*) FROM folder_assets m WHERE m.folder_id = folders.id AND m.live = 1)");
        db.exec("UPDATE tags SET asset_count = (SELECT count(*) FROM tag_assets m WHERE m.tag_id = tags.id AND m.live = 1)");
        for (const auto &[name, sql] : triggers)
            db.exec(sql.c_str());
    });
    std::printf("  folder and tag memberships in %.1f s\n", seconds(Clock::now() - phase));
    phase = Clock::now();
    // The search index in one pass over the finished rows, instead of once per asset and per
    // assignment.
    rebuildSearchIndex(lib);
    std::printf("  search index in %.1f s\n", seconds(Clock::now() - phase));
    std::printf("Built in %.1f s\n\n", seconds(Clock::now() - buildStart));
}
