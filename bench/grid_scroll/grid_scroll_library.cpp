// bench_grid_scroll_library <folder> <count>: the scrolling benchmark's library. The engine's data
// folder <folder>/app and a library in <folder> filled by the shared builder, then a picture for
// every asset: its file under <folder>/photos and its small and medium previews where the engine
// keeps them, so the grid shows pictures from the first frame without rendering any. The pictures
// are a pool of generated JPEGs per aspect ratio, hard-linked for each asset (a hundred thousand
// distinct files would cost gigabytes and show nothing more: each path still decodes on its own).
// Prints the library's path on its last line.
#include "core/app_state.h"
#include "library_builder.h"
#include "media/previews.h"
#include "codecs/vips_support.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <vips/vips.h>

namespace fs = std::filesystem;

namespace {

constexpr int kVariants = 24;
constexpr std::array<double, 8> kRatios{0.5, 0.66, 0.75, 1.0, 1.33, 1.5, 1.78, 2.2};

int ratioBucket(double ratio)
{
    int best = 0;
    for (int i = 1; i < int(kRatios.size()); ++i)
        if (std::abs(kRatios[size_t(i)] - ratio) < std::abs(kRatios[size_t(best)] - ratio))
            best = i;
    return best;
}

// Colour fields with a little grain, so the JPEG decodes like a photo rather than a flat tile.
void writePicture(const fs::path &file, int width, int height, int seed)
{
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 3);
    uint32_t noise = uint32_t(seed) * 2654435761u + 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28);
            uint8_t *p = &px[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = uint8_t((x * 3 / 2 + seed * 37 + grain) & 255);
            p[1] = uint8_t((y * 2 + seed * 11 + grain) & 255);
            p[2] = uint8_t(((x + y) + seed * 71 + grain) & 255);
        }
    VipsImage *image = vips_image_new_from_memory(px.data(), px.size(), width, height, 3, VIPS_FORMAT_UCHAR);
    vips_jpegsave(image, file.c_str(), "Q", 85, nullptr);
    g_object_unref(image);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_grid_scroll_library <folder> <count>\n");
        return 2;
    }
    const fs::path root = fs::absolute(argv[1]);
    fs::create_directories(root / "app");
    qe::ensureVips();
    auto &app = qe::AppState::instance();
    app.setAppDataDir(root / "app");
    app.createLibrary(root.string(), "grid");
    const auto library = app.library();
    const fs::path path = library->path();
    buildLibrary(*library, std::max(1000, std::atoi(argv[2])));

    // The pool: for each ratio and variant a photo-sized original and the two preview sizes.
    const fs::path pool = root / "pool";
    fs::create_directories(pool);
    for (int r = 0; r < int(kRatios.size()); ++r)
        for (int v = 0; v < kVariants; ++v) {
            const std::string stem = std::to_string(r) + "_" + std::to_string(v);
            const double ratio = kRatios[size_t(r)];
            for (const auto &[name, longSide] : {std::pair{"original", 1024}, std::pair{"small", qe::previewLongSide(qe::PreviewSize::Small)},
                                                 std::pair{"medium", qe::previewLongSide(qe::PreviewSize::Medium)}}) {
                const int w = ratio >= 1 ? longSide : int(longSide * ratio);
                const int h = ratio >= 1 ? int(longSide / ratio) : longSide;
                writePicture(pool / (stem + "_" + name + ".jpg"), w, h, r * kVariants + v);
            }
        }

    // Every asset's file and previews, and its row pointed at the file.
    const fs::path photos = root / "photos";
    fs::create_directories(photos);
    struct Row {
        std::string id, filename;
        double ratio;
    };
    std::vector<Row> rows;
    {
        auto q = library->db().prepare("SELECT id, filename, width, height FROM assets");
        while (q.step())
            rows.push_back({q.text(0), q.text(1), double(q.int64(2)) / double(std::max<int64_t>(1, q.int64(3)))});
    }
    library->db().transaction([&] {
        auto update = library->db().prepare("UPDATE assets SET file_path = ? WHERE id = ?");
        int i = 0;
        for (const Row &row : rows) {
            const std::string stem = std::to_string(ratioBucket(row.ratio)) + "_" + std::to_string(i++ % kVariants);
            const fs::path file = photos / row.filename;
            fs::create_hard_link(pool / (stem + "_original.jpg"), file);
            for (const auto &[size, name] : {std::pair{qe::PreviewSize::Small, "small"}, std::pair{qe::PreviewSize::Medium, "medium"}}) {
                const fs::path preview = qe::previewPath(path, row.id, size);
                fs::create_directories(preview.parent_path());
                fs::create_hard_link(pool / (stem + "_" + name + ".jpg"), preview);
            }
            update.bind(1, file.string()).bind(2, row.id).run();
        }
    });
    std::printf("  %zu assets given pictures\n", rows.size());
    app.closeLibrary();
    std::printf("%s\n", path.c_str());
    return 0;
}
