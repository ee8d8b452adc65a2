#include "library_builder.h"

#include "core/util.h"
#include "store/asset_store.h"
#include "store/folder_store.h"
#include "store/tag_store.h"
#include "store/time_text.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace qe;

namespace {

using Clock = std::chrono::steady_clock;

double millis(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

void buildLibrary(Library &lib, int count)
{
    std::printf("Building a library of %d assets...\n", count);
    const auto buildStart = Clock::now();
    static const char *words[] = {"sunset", "harbor", "forest", "portrait", "city", "winter", "studio", "river",
                                  "market", "desert", "garden", "bridge", "mountain", "night", "coffee", "street"};
    std::mt19937 rng(42);
    std::vector<std::string> ids;
    ids.reserve(size_t(count));
    lib.db().transaction([&] {
        for (int i = 0; i < count; ++i) {
            NewAsset a;
            a.filename = "IMG_" + std::to_string(100000 + i) + (i % 10 == 0 ? ".mp4" : ".jpg");
            a.filePath = "/photos/" + a.filename;
            a.isManaged = false;
            a.mimeType = i % 10 == 0 ? "video/mp4" : "image/jpeg";
            a.fileSize = 100000 + int64_t(rng() % 5000000);
            a.fileHash = "h" + std::to_string(i);
            const int64_t t = 1700000000000LL + int64_t(i) * 60000 + int64_t(rng() % 1000);
            a.importedAt = isoFromMillis(t);
            a.width = 1000 + int32_t(rng() % 4000);
            a.height = 1000 + int32_t(rng() % 3000);
            a.title = std::string(words[rng() % 16]) + " " + words[rng() % 16];
            if (i % 3 == 0)
                a.rating = uint8_t(1 + rng() % 5);
            ids.push_back(insertAsset(lib, a));
        }
    });
    std::printf("  assets inserted in %.1f s\n", millis(Clock::now() - buildStart) / 1000.0);
    auto phase = Clock::now();
    // Each phase is one write transaction (the store's own calls nest as savepoints): one
    // commit instead of one per call keeps a million-asset build within minutes.
    std::vector<Folder> folders;
    lib.db().transaction([&] {
        for (int f = 0; f < 50; ++f)
            folders.push_back(createFolder(lib, "Folder " + std::to_string(f), f < 10 ? std::nullopt : std::optional(folders[size_t(f % 10)].id)));
        std::vector<std::vector<std::string>> inFolder(folders.size());
        for (size_t i = 0; i < ids.size(); ++i)
            inFolder[i % folders.size()].push_back(ids[i]);
        for (size_t f = 0; f < folders.size(); ++f)
            addAssetsToFolder(lib, inFolder[f], folders[f].id);
    });
    std::printf("  folder memberships in %.1f s\n", millis(Clock::now() - phase) / 1000.0);
    phase = Clock::now();
    lib.db().transaction([&] {
        for (int t = 0; t < 200; ++t) {
            Tag tag;
            tag.name = "tag-" + std::to_string(t);
            const std::string tagId = createTag(lib, tag, {}, {});
            std::vector<std::string> holders;
            for (size_t i = size_t(t); i < ids.size(); i += 67)
                holders.push_back(ids[i]);
            assignTag(lib, holders, tagId, "General");
        }
    });
    std::printf("  tag assignments in %.1f s\n", millis(Clock::now() - phase) / 1000.0);
    std::printf("Built in %.1f s\n\n", millis(Clock::now() - buildStart) / 1000.0);
}

