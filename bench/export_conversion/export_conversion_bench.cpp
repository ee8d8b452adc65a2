// bench_export_conversion [pictures=200] [video-seconds=30]
//
// 1. `pictures` generated 24-megapixel JPEGs (6000 × 4000) are converted by one export job to
//    JPEG at quality 90 with a longest edge of 1920; the yardstick is a bare libvips loop over
//    the same files doing what the job's encode does (random access read, autorot, Lanczos
//    resize, decoded once, JPEG at Q 90 without metadata, written to a file), one picture after
//    another, with libvips' vector paths off as in the engine. Ratio: job rate / loop rate.
// 2. A `video-seconds` 1080p H.264 clip with a tone, made by ffmpeg, converted by one job to
//    WebM fitted in 1280 × 720 at quality 90; the yardstick is the ffmpeg program with the
//    engine's settings for that quality (VP9 CRF, "good" deadline, cpu-used 4, row
//    multithreading, bicubic scaling, Opus at the same bit rate). Ratio: job rate / ffmpeg rate.
// Both jobs are read every 500 ms, as the dialog reads them.
#include "codecs/vips_support.h"
#include "engine_harness.h"
#include "media/export_video.h"

#include <nlohmann/json.hpp>
#include <vips/vips.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using harness::call;
using harness::result;
using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A photo-like picture: gradients that differ per `seed` under a fine grain.
bool writePicture(const fs::path &file, int width, int height, int seed)
{
    VipsImage *xyz = nullptr, *x = nullptr, *y = nullptr, *sum = nullptr, *r = nullptr, *g = nullptr, *b = nullptr;
    VipsImage *rgb = nullptr, *noise = nullptr, *grainy = nullptr, *out = nullptr;
    bool ok = vips_xyz(&xyz, width, height, nullptr) == 0 && vips_extract_band(xyz, &x, 0, nullptr) == 0 &&
              vips_extract_band(xyz, &y, 1, nullptr) == 0 && vips_add(x, y, &sum, nullptr) == 0 &&
              vips_linear1(x, &r, 200.0 / width, double(seed * 7 % 50), nullptr) == 0 &&
              vips_linear1(y, &g, 220.0 / height, double(seed * 13 % 30), nullptr) == 0 &&
              vips_linear1(sum, &b, 180.0 / (width + height), 40.0, nullptr) == 0;
    VipsImage *bands[3] = {r, g, b};
    ok = ok && vips_bandjoin(bands, &rgb, 3, nullptr) == 0 && vips_gaussnoise(&noise, width, height, "sigma", 6.0, nullptr) == 0 &&
         vips_add(rgb, noise, &grainy, nullptr) == 0 && vips_cast_uchar(grainy, &out, nullptr) == 0 &&
         vips_jpegsave(out, file.c_str(), "Q", 90, nullptr) == 0;
    for (VipsImage *i : {xyz, x, y, sum, r, g, b, rgb, noise, grainy, out})
        if (i)
            g_object_unref(i);
    return ok;
}

// Runs a program to its end; whether it succeeded.
bool run(const std::vector<std::string> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> importReferenced(const std::vector<std::string> &paths)
{
    std::vector<std::string> ids;
    for (const auto &a : result<std::vector<qe::Asset>>(
             call("importAssets", paths, std::optional<std::string>(), std::optional<std::string>(), qe::ImportMode::referenced, true)))
        ids.push_back(a.id);
    return ids;
}

// One job from plan to end, read every 10 ms (finer would measure the reads); its seconds from the start, or a negative number
// when an item did not succeed.
double exportJob(const std::vector<std::string> &ids, const fs::path &destination, const json &recipe)
{
    const json request = {{"asset_ids", ids}, {"destination", destination.string()}, {"recipe", recipe}};
    const json plan = json::parse(result<std::string>(call("prepareExportConversion", request.dump())));
    const auto start = Clock::now();
    json job = json::parse(result<std::string>(call("startExportConversion", plan["id"].get<std::string>(), false)));
    while (!job["finished"].get<bool>()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        job = json::parse(result<std::string>(call("readExportConversion", job["id"].get<std::string>())));
    }
    const double seconds = since(start);
    for (const auto &item : job["items"])
        if (item["state"] != "succeeded") {
            std::fprintf(stderr, "an item did not succeed: %s\n", item.dump().c_str());
            return -1;
        }
    return seconds;
}

// What the job's encode does to one picture, bare.
bool bareConvert(const std::string &file, const fs::path &out, int longestEdge)
{
    VipsImage *in = vips_image_new_from_file(file.c_str(), "access", VIPS_ACCESS_RANDOM, nullptr);
    VipsImage *turned = nullptr, *resized = nullptr;
    bool ok = in && vips_autorot(in, &turned, nullptr) == 0;
    if (ok) {
        const double scale = double(longestEdge) / std::max(vips_image_get_width(turned), vips_image_get_height(turned));
        ok = vips_resize(turned, &resized, scale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr) == 0;
    }
    VipsImage *memory = ok ? vips_image_copy_memory(resized) : nullptr;
    void *buffer = nullptr;
    size_t length = 0;
    ok = memory && vips_jpegsave_buffer(memory, &buffer, &length, "Q", 90, "strip", TRUE, "optimize_coding", TRUE, nullptr) == 0;
    if (ok) {
        FILE *f = std::fopen(out.c_str(), "wb");
        ok = f && std::fwrite(buffer, 1, length, f) == length;
        if (f)
            std::fclose(f);
    }
    g_free(buffer);
    for (VipsImage *i : {in, turned, resized, memory})
        if (i)
            g_object_unref(i);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    const int pictures = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int videoSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 30;
    harness::TestLibrary lib;
    harness::TempDir src;
    qe::ensureVips();

    // 1. pictures
    std::printf("making %d pictures of 6000 x 4000...\n", pictures);
    std::fflush(stdout);
    std::vector<std::string> files;
    for (int i = 0; i < pictures; ++i) {
        const fs::path p = src / ("photo" + std::to_string(1000 + i) + ".jpg");
        if (!writePicture(p, 6000, 4000, i)) {
            std::fprintf(stderr, "cannot write %s: %s\n", p.c_str(), vips_error_buffer());
            return 1;
        }
        files.push_back(p.string());
    }
    const std::vector<std::string> ids = importReferenced(files);
    const fs::path jobOut = src / "job", bareOut = src / "bare";
    fs::create_directories(jobOut);
    fs::create_directories(bareOut);
    const json pictureRecipe = {{"format", "jpeg"}, {"longest_edge", 1920}, {"quality", 90}};
    const double job = exportJob(ids, jobOut, pictureRecipe);
    const auto start = Clock::now();
    for (size_t i = 0; i < files.size(); ++i)
        if (!bareConvert(files[i], bareOut / (std::to_string(i) + ".jpg"), 1920)) {
            std::fprintf(stderr, "the bare loop failed: %s\n", vips_error_buffer());
            return 1;
        }
    const double bare = since(start);
    if (job < 0)
        return 1;
    std::printf("pictures  job %.2f/s  bare libvips %.2f/s  ratio %.2f (target 0.8)\n", pictures / job, pictures / bare, bare / job);
    for (const auto &f : files)
        fs::remove(f);
    fs::remove_all(jobOut);
    fs::remove_all(bareOut);

    // 2. video
    const fs::path clip = src / "clip.mp4";
    const std::string duration = std::to_string(videoSeconds);
    if (!run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=" + duration, "-f", "lavfi",
              "-i", "sine=frequency=440:duration=" + duration, "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a",
              "aac", clip.string()})) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        return 1;
    }
    const std::vector<std::string> clipId = importReferenced({clip.string()});
    const fs::path videoOut = src / "video";
    fs::create_directories(videoOut);
    const double videoJob = exportJob(clipId, videoOut, {{"format", "webm"}, {"fit", {1280, 720}}, {"quality", 90}});
    const qe::ExportVideoSettings settings = qe::exportVideoSettings(qe::ExportVideoFormat::webm, 90);
    const auto ffmpegStart = Clock::now();
    const bool ffmpegOk =
        run({"ffmpeg", "-v", "error", "-y", "-i", clip.string(), "-map", "0:v:0", "-map", "0:a:0", "-map_metadata", "-1",
             "-map_chapters", "-1", "-vf", "scale=1280:720:flags=bicubic", "-pix_fmt", "yuv420p", "-c:v", settings.videoEncoder, "-crf",
             std::to_string(settings.videoQuality), "-b:v", "0", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1", "-c:a",
             settings.audioEncoder, "-b:a", std::to_string(settings.audioBitRate), "-ac", "2", "-ar", "48000",
             (videoOut / "ffmpeg.webm").string()});
    const double ffmpeg = since(ffmpegStart);
    if (videoJob < 0 || !ffmpegOk)
        return 1;
    std::printf("video     job %.2f s of video/s  ffmpeg %.2f s of video/s  ratio %.2f (target 0.8)\n", videoSeconds / videoJob,
                videoSeconds / ffmpeg, ffmpeg / videoJob);
    std::printf("          sizes: job %.1f MB, ffmpeg %.1f MB\n", fs::file_size(videoOut / "clip.webm") / 1e6,
                fs::file_size(videoOut / "ffmpeg.webm") / 1e6);
    return 0;
}
