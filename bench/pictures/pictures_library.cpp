// The pictures benchmark's library: makes `count` photos, imports them into a new library with the
// engine (managed copies and three preview sizes) and prints the medium previews' paths, one a line.
//
//   bench_pictures_library <count> <work folder>
#include "core/app_state.h"
#include "import/importer.h"
#include "media/previews.h"
#include "codecs/vips_support.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <vips/vips.h>

namespace fs = std::filesystem;

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const int count = std::atoi(argv[1]);
    const fs::path work = argv[2];
    const fs::path photos = work / "photos";
    fs::remove_all(work);
    fs::create_directories(photos);
    qe::ensureVips();
    constexpr int kWidth = 2400, kHeight = 1600;
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 3);
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        std::mt19937 rng{uint32_t(i)};
        // Colour fields with grain: close enough to a photo for the codec.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t *p = &px[(size_t(y) * kWidth + x) * 3];
                const int grain = int(rng() & 15);
                p[0] = uint8_t((x / 9 + i * 7 + grain) & 255);
                p[1] = uint8_t((y / 7 + grain) & 255);
                p[2] = uint8_t(((x + y) / 11 + i * 13 + grain) & 255);
            }
        VipsImage *image = vips_image_new_from_memory(px.data(), px.size(), kWidth, kHeight, 3, VIPS_FORMAT_UCHAR);
        const fs::path file = photos / ("photo_" + std::to_string(1000 + i) + ".jpg");
        vips_jpegsave(image, file.c_str(), "Q", 88, nullptr);
        g_object_unref(image);
        files.push_back(file.string());
    }
    fs::create_directories(work / "library-parent");
    qe::AppState::instance().setAppDataDir(work / "app");
    qe::AppState::instance().createLibrary((work / "library-parent").string(), "Pictures.quonta");
    const auto library = qe::AppState::instance().library();
    const auto assets = qe::runImport(library, {files, std::nullopt, std::nullopt, qe::ImportMode::managed, true}, {});
    for (const auto &asset : assets)
        std::printf("%s\n", qe::previewPath(library->path(), asset.id, qe::PreviewSize::Medium).c_str());
    return assets.size() == files.size() ? 0 : 1;
}
