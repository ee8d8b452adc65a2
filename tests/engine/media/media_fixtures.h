// Small media files made at test time: pictures through libvips, a video through the FFmpeg
// libraries, a WAV by hand.
#pragma once

#include "engine_harness.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace fixtures {

struct Rgb {
    uint8_t r, g, b;
};

// Left half `left`, right half `right`.
void writeJpeg(const std::filesystem::path &file, int width, int height, Rgb left, Rgb right, int quality = 90);
// The same halves, opaque and without loss.
void writePng(const std::filesystem::path &file, int width, int height, Rgb left, Rgb right);
// Opaque `colour` (green unless told) on the left, fully transparent on the right.
void writePngWithAlpha(const std::filesystem::path &file, int width, int height, Rgb colour = {0, 200, 0});
void writeAnimatedGif(const std::filesystem::path &file, int width, int height, int frames);
// MPEG-4 video in an MP4 container; frame i is a flat grey of level (i * 25) % 256.
void writeVideo(const std::filesystem::path &file, int width, int height, int frames, int fps);
// A photo-like picture: smooth colour fields and blobs placed by `seed`, so two seeds look
// unrelated and one seed at two qualities looks the same.
void writePatternJpeg(const std::filesystem::path &file, int width, int height, unsigned seed, int quality = 90);
// An MP3 of a sine tone; with `cover` (a JPEG file) its bytes become the attached picture.
void writeMp3(const std::filesystem::path &file, double seconds, const std::filesystem::path &cover = {});
// 16-bit mono PCM.
void writeWav(const std::filesystem::path &file, double seconds);
// Starts like a JPEG, then nothing usable.
void writeBrokenJpeg(const std::filesystem::path &file);

// A fresh folder under the system temporary folder, removed with the object.
using TempDir = harness::TempDir;

// JPEG dimensions read back through libvips.
struct Size {
    int width = 0, height = 0;
};
Size imageSize(const std::filesystem::path &file);
// One pixel of a picture file, read back through libvips.
Rgb pixelAt(const std::filesystem::path &file, int x, int y);
// The opacity of one pixel (255 for a picture without alpha).
uint8_t alphaAt(const std::filesystem::path &file, int x, int y);

} // namespace fixtures
