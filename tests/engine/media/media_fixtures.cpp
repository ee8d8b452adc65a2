/*
 * Makes small media files with known content for the tests and reads sizes and pixels back from
 * images. Still pictures are built as interleaved 8-bit buffers and handed to libvips through one
 * shared save helper, while the GIF sets its animation metadata itself. MP3 and MP4 files run
 * through FFmpeg in a fixed order: set up encoder and streams, write the header, encode and drain
 * frame by frame, flush, write the trailer, release. The WAV and the broken JPEG are written byte
 * by byte. Errors from libvips when saving or reading an image are thrown as runtime_error.
 */
#include "media_fixtures.h"

#include "codecs/vips_support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>
#include <vips/vips.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace fs = std::filesystem;

namespace fixtures {

namespace {

// Saves a row-major buffer of w * h * bands bytes. libvips picks the format from the file name's
// suffix, so the extension decides what is written.
void saveRgb(const fs::path &file, const std::vector<uint8_t> &pixels, int w, int h, int bands, const char *options)
{
    qe::ensureVips();
    // libvips takes its own copy here, so the image does not depend on the caller's vector.
    VipsImage *image = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), w, h, bands, VIPS_FORMAT_UCHAR);
    if (!image)
        throw std::runtime_error("vips: cannot wrap pixels");
    // libvips reads save options from brackets after the name: "a.jpg" with "[Q=90]" becomes
    // "a.jpg[Q=90]" and still writes a.jpg.
    const std::string target = file.string() + (options ? options : "");
    const int rc = vips_image_write_to_file(image, target.c_str(), nullptr);
    // Released before the result is checked, so the throwing path does not leak the image.
    g_object_unref(image);
    if (rc != 0)
        throw std::runtime_error("vips: cannot save " + file.string() + ": " + qe::takeVipsError());
}

// Builds an RGB buffer split down the middle. The split rounds down: at width 5, columns 0 and 1
// are left and 2 to 4 right; at width 1 everything is right. Passing the same colour twice gives a
// plain picture.
std::vector<uint8_t> halves(int width, int height, Rgb left, Rgb right)
{
    std::vector<uint8_t> px(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = x < width / 2 ? left : right;
            // Three bytes per pixel, row by row: at width 4, pixel x = 2, y = 1 starts at (4 + 2)
            // * 3 = 18. The cast keeps the product out of int range limits.
            uint8_t *p = &px[(size_t(y) * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    return px;
}

} // namespace

void writeJpeg(const fs::path &file, int width, int height, Rgb left, Rgb right, int quality)
{
    saveRgb(file, halves(width, height, left, right), width, height, 3, ("[Q=" + std::to_string(quality) + "]").c_str());
}

// PNG is lossless, so unlike with writeJpeg the exact colours can be read back.
void writePng(const fs::path &file, int width, int height, Rgb left, Rgb right)
{
    saveRgb(file, halves(width, height, left, right), width, height, 3, nullptr);
}

// Draws six coloured discs over a shaded background. The same seed gives the same pixels before
// compression, because mt19937's sequence is fixed by the standard and the values are taken with a
// plain modulo instead of a library distribution.
void writePatternJpeg(const fs::path &file, int width, int height, unsigned seed, int quality)
{
    std::mt19937 rng(seed);
    struct Blob {
        double x, y, r;
        int c[3];
    };
    std::vector<Blob> blobs;
    // Centres and radii are fractions of the picture, so one seed gives the same layout at any
    // size. Radii run from 0.08 to 0.279. Adding or reordering rng() calls changes the picture for
    // every seed.
    for (int i = 0; i < 6; ++i)
        blobs.push_back({double(rng() % 1000) / 1000.0, double(rng() % 1000) / 1000.0, 0.08 + double(rng() % 200) / 1000.0,
                         {int(rng() % 256), int(rng() % 256), int(rng() % 256)}});
    const int base[3] = {int(rng() % 256), int(rng() % 256), int(rng() % 256)};
    std::vector<uint8_t> px(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            uint8_t *p = &px[(size_t(y) * width + x) * 3];
            for (int k = 0; k < 3; ++k) {
                // The background brightens from 0.5 * 0.6 = 0.3 of the base colour at the top left
                // to nearly all of it at the bottom right.
                double c = base[k] * (0.5 + 0.5 * u) * (0.6 + 0.4 * v);
                for (const Blob &b : blobs) {
                    const double d2 = (u - b.x) * (u - b.x) + (v - b.y) * (v - b.y);
                    // There is no break, so where discs overlap the last one in the list wins.
                    if (d2 < b.r * b.r)
                        c = b.c[k];
                }
                p[k] = uint8_t(std::clamp(c, 0.0, 255.0));
            }
        }
    saveRgb(file, px, width, height, 3, ("[Q=" + std::to_string(quality) + "]").c_str());
}

// Writes a mono 440 Hz tone and, if a cover is given, embeds that file's bytes unchanged. The
// cover must be a JPEG, since its stream is declared as MJPEG.
void writeMp3(const fs::path &file, double seconds, const fs::path &cover)
{
    AVFormatContext *fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "mp3", file.c_str()) < 0)
        throw std::runtime_error("no mp3 muxer");
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
    if (!codec)
        throw std::runtime_error("no mp3 encoder");
    AVStream *audio = avformat_new_stream(fmt, nullptr);
    AVCodecContext *enc = avcodec_alloc_context3(codec);
    enc->sample_rate = 44100;
    // Encoder builds accept different sample formats, so the first one offered is used; the sample
    // loop below converts to match.
    enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16P;
    av_channel_layout_default(&enc->ch_layout, 1);
    enc->bit_rate = 64000;
    // One tick is one sample, which lets the loop use the sample position as the timestamp.
    enc->time_base = AVRational{1, enc->sample_rate};
    if (avcodec_open2(enc, codec, nullptr) < 0)
        throw std::runtime_error("cannot open the mp3 encoder");
    avcodec_parameters_from_context(audio->codecpar, enc);
    audio->time_base = enc->time_base;
    std::string picture;
    AVStream *art = nullptr;
    if (!cover.empty()) {
        std::ifstream in(cover, std::ios::binary);
        picture.assign(std::istreambuf_iterator<char>(in), {});
        const Size size = imageSize(cover);
        art = avformat_new_stream(fmt, nullptr);
        art->disposition = AV_DISPOSITION_ATTACHED_PIC;
        art->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        art->codecpar->codec_id = AV_CODEC_ID_MJPEG;
        art->codecpar->width = size.width;
        art->codecpar->height = size.height;
        art->time_base = AVRational{1, 90000};
    }
    if (avio_open(&fmt->pb, file.c_str(), AVIO_FLAG_WRITE) < 0)
        throw std::runtime_error("cannot write " + file.string());
    if (avformat_write_header(fmt, nullptr) < 0)
        throw std::runtime_error("cannot write the mp3 header");
    AVPacket *pkt = av_packet_alloc();
    // The picture belongs in the tag at the front of the file, so it goes to the muxer before any
    // audio. Unreferencing the packet afterwards lets the audio reuse it.
    if (art) {
        av_new_packet(pkt, int(picture.size()));
        std::copy(picture.begin(), picture.end(), pkt->data);
        pkt->stream_index = art->index;
        pkt->flags |= AV_PKT_FLAG_KEY;
        av_interleaved_write_frame(fmt, pkt);
        av_packet_unref(pkt);
    }
    AVFrame *frame = av_frame_alloc();
    frame->format = enc->sample_fmt;
    frame->nb_samples = enc->frame_size;
    frame->sample_rate = enc->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
    av_frame_get_buffer(frame, 0);
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            // Writing the header may change the stream's time base, so timestamps are converted
            // for each packet.
            av_packet_rescale_ts(pkt, enc->time_base, audio->time_base);
            pkt->stream_index = audio->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    const int64_t total = int64_t(seconds * enc->sample_rate);
    // Whole frames are encoded, so the length rounds up: 0.5 s is 22050 samples, which at 1152 per
    // frame makes 20 frames or 23040 samples.
    for (int64_t at = 0; at < total; at += enc->frame_size) {
        // The encoder may still hold the previous frame's buffer; this makes sure that writing
        // does not alter it.
        av_frame_make_writable(frame);
        for (int i = 0; i < enc->frame_size; ++i) {
            // The phase comes from the absolute position, so the tone runs on without a jump
            // between frames.
            const double value = 0.3 * std::sin(2 * M_PI * 440.0 * double(at + i) / enc->sample_rate);
            // With one channel, planar and interleaved layouts are the same, so both share a
            // branch and data[0] holds all samples.
            if (enc->sample_fmt == AV_SAMPLE_FMT_FLTP || enc->sample_fmt == AV_SAMPLE_FMT_FLT)
                reinterpret_cast<float *>(frame->data[0])[i] = float(value);
            else if (enc->sample_fmt == AV_SAMPLE_FMT_S32P || enc->sample_fmt == AV_SAMPLE_FMT_S32)
                reinterpret_cast<int32_t *>(frame->data[0])[i] = int32_t(value * 2147483647.0);
            else
                reinterpret_cast<int16_t *>(frame->data[0])[i] = int16_t(value * 32767.0);
        }
        frame->pts = at;
        avcodec_send_frame(enc, frame);
        drain();
    }
    // A null frame tells the encoder to hand out what it still buffers; without it the end of the
    // sound would be lost.
    avcodec_send_frame(enc, nullptr);
    drain();
    av_write_trailer(fmt);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    // The output is closed through fmt, so this must come before fmt is freed, and after the
    // trailer is written.
    avio_closep(&fmt->pb);
    avformat_free_context(fmt);
}

// The left half is opaque and the right half fully transparent, with the same colour stored under
// both.
void writePngWithAlpha(const fs::path &file, int width, int height, Rgb colour)
{
    std::vector<uint8_t> px(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t *p = &px[(size_t(y) * width + x) * 4];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = x < width / 2 ? 255 : 0;
        }
    saveRgb(file, px, width, height, 4, nullptr);
}

// libvips represents an animation as one tall image with the frames stacked from top to bottom, so
// the buffer is height * frames rows high.
void writeAnimatedGif(const fs::path &file, int width, int height, int frames)
{
    qe::ensureVips();
    std::vector<uint8_t> px(size_t(width) * height * frames * 4);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t *p = &px[((size_t(f) * height + y) * width + x) * 4];
                // Frames go from blue to red: frame 0 is (0, 0, 255), frame 1 (80, 0, 175), frame
                // 3 (240, 0, 15). From frame 4 on the values wrap round.
                p[0] = uint8_t(f * 80);
                p[1] = 0;
                p[2] = uint8_t(255 - f * 80);
                p[3] = 255;
            }
    VipsImage *image = vips_image_new_from_memory_copy(px.data(), px.size(), width, height * frames, 4, VIPS_FORMAT_UCHAR);
    VipsImage *copy = nullptr;
    // Metadata should only be changed on an image nobody else shares, hence the copy. It keeps its
    // own reference to the source, which can be released at once.
    vips_copy(image, &copy, nullptr);
    g_object_unref(image);
    // This height cuts the tall image back into frames; without it the GIF would be one long still
    // picture. The delays are in milliseconds, one for each frame, and loop 0 repeats for ever.
    vips_image_set_int(copy, "page-height", height);
    std::vector<int> delays(size_t(frames), 100);
    vips_image_set_array_int(copy, "delay", delays.data(), frames);
    vips_image_set_int(copy, "loop", 0);
    const int rc = vips_gifsave(copy, file.c_str(), nullptr);
    g_object_unref(copy);
    if (rc != 0)
        throw std::runtime_error("vips: cannot save gif: " + qe::takeVipsError());
}

// Writes an MPEG-4 clip in which each frame is one flat grey, so a decoded picture reveals which
// frame it came from.
void writeVideo(const fs::path &file, int width, int height, int frames, int fps)
{
    AVFormatContext *fmt = nullptr;
    if (avformat_alloc_output_context2(&fmt, nullptr, "mp4", file.c_str()) < 0)
        throw std::runtime_error("no mp4 muxer");
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream *stream = avformat_new_stream(fmt, nullptr);
    AVCodecContext *enc = avcodec_alloc_context3(codec);
    enc->width = width;
    enc->height = height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so the frame number serves as the timestamp.
    enc->time_base = AVRational{1, fps};
    enc->framerate = AVRational{fps, 1};
    enc->gop_size = 5;
    enc->bit_rate = 400000;
    // MP4 keeps the codec setup in the file header instead of the packets. The flag must be set
    // before the encoder is opened.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc, codec, nullptr) < 0)
        throw std::runtime_error("cannot open the mpeg4 encoder");
    avcodec_parameters_from_context(stream->codecpar, enc);
    stream->time_base = enc->time_base;
    if (avio_open(&fmt->pb, file.c_str(), AVIO_FLAG_WRITE) < 0)
        throw std::runtime_error("cannot write " + file.string());
    if (avformat_write_header(fmt, nullptr) < 0)
        throw std::runtime_error("cannot write the mp4 header");
    AVFrame *frame = av_frame_alloc();
    frame->format = enc->pix_fmt;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    AVPacket *pkt = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(enc, pkt) == 0) {
            // One frame in encoder ticks; set before the rescale so that it is converted together
            // with the timestamps.
            pkt->duration = 1;
            av_packet_rescale_ts(pkt, enc->time_base, stream->time_base);
            pkt->stream_index = stream->index;
            av_interleaved_write_frame(fmt, pkt);
        }
    };
    for (int i = 0; i < frames; ++i) {
        av_frame_make_writable(frame);
        // The level wraps after frame 10: that one is 250, frame 11 is 275 - 256 = 19.
        const uint8_t level = uint8_t((i * 25) % 256);
        // Rows are stepped by linesize, which can be larger than the width because of padding.
        for (int y = 0; y < height; ++y)
            std::fill_n(frame->data[0] + y * frame->linesize[0], width, level);
        // In 4:2:0 the two chroma planes have half the width and height, and 128 means no colour.
        // Use even sizes, or the last chroma row or column stays unfilled.
        for (int y = 0; y < height / 2; ++y) {
            std::fill_n(frame->data[1] + y * frame->linesize[1], width / 2, 128);
            std::fill_n(frame->data[2] + y * frame->linesize[2], width / 2, 128);
        }
        frame->pts = i;
        avcodec_send_frame(enc, frame);
        drain();
    }
    avcodec_send_frame(enc, nullptr);
    drain();
    av_write_trailer(fmt);
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&enc);
    avio_closep(&fmt->pb);
    avformat_free_context(fmt);
}

// Writes 16-bit mono PCM at 8000 Hz with a hand-made 44-byte header.
void writeWav(const fs::path &file, double seconds)
{
    const uint32_t rate = 8000;
    const uint32_t samples = uint32_t(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    // Copies the integer as it lies in memory, which gives the little-endian order WAV needs on a
    // little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts everything after this field: 0.5 s is 4000 samples or 8000 bytes, so
    // 8036.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // A sawtooth climbing from -16000 to 15200 every 40 samples, which is 200 Hz at this rate.
    for (uint32_t i = 0; i < samples; ++i)
        u16(uint16_t(int16_t((i % 40) * 800 - 16000)));
}

// The file starts with a real JPEG marker and JFIF tag, so a check of the first bytes takes it for
// a JPEG, but no picture data follows and decoding fails.
void writeBrokenJpeg(const fs::path &file)
{
    std::ofstream out(file, std::ios::binary);
    const unsigned char head[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'};
    out.write(reinterpret_cast<const char *>(head), sizeof head);
    out << "this is not the rest of a picture";
}

Size imageSize(const fs::path &file)
{
    qe::ensureVips();
    VipsImage *image = vips_image_new_from_file(file.c_str(), nullptr);
    if (!image)
        throw std::runtime_error("cannot read " + file.string() + ": " + qe::takeVipsError());
    Size s{vips_image_get_width(image), vips_image_get_height(image)};
    g_object_unref(image);
    return s;
}

// Returns the first three bands, so an image with fewer, such as plain grey, is refused with an
// exception. x and y must lie inside the picture.
Rgb pixelAt(const fs::path &file, int x, int y)
{
    qe::ensureVips();
    VipsImage *image = vips_image_new_from_file(file.c_str(), nullptr);
    if (!image)
        throw std::runtime_error("cannot read " + file.string() + ": " + qe::takeVipsError());
    double *values = nullptr;
    int count = 0;
    const int rc = vips_getpoint(image, &values, &count, x, y, nullptr);
    // The point values sit in an array of their own, so the image can go first; that array is
    // freed on both paths below.
    g_object_unref(image);
    if (rc != 0 || count < 3) {
        g_free(values);
        throw std::runtime_error("cannot read a pixel of " + file.string() + ": " + qe::takeVipsError());
    }
    const Rgb pixel{uint8_t(values[0]), uint8_t(values[1]), uint8_t(values[2])};
    g_free(values);
    return pixel;
}

uint8_t alphaAt(const fs::path &file, int x, int y)
{
    qe::ensureVips();
    VipsImage *image = vips_image_new_from_file(file.c_str(), nullptr);
    if (!image)
        throw std::runtime_error("cannot read " + file.string() + ": " + qe::takeVipsError());
    const bool alpha = vips_image_hasalpha(image);
    const int bands = vips_image_get_bands(image);
    double *values = nullptr;
    int count = 0;
    const int rc = vips_getpoint(image, &values, &count, x, y, nullptr);
    g_object_unref(image);
    if (rc != 0 || count < bands) {
        g_free(values);
        throw std::runtime_error("cannot read a pixel of " + file.string() + ": " + qe::takeVipsError());
    }
    // Alpha is the last band, whether the image is grey or colour. An image without alpha counts
    // as fully opaque.
    const uint8_t a = alpha ? uint8_t(values[bands - 1]) : 255;
    g_free(values);
    return a;
}

} // namespace fixtures
