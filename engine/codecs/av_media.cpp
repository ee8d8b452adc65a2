/*
 * Opens media files through FFmpeg and reads three things from them: basic facts, the stored cover
 * picture and one decoded video frame. Each reader starts with `openInput`, which throws a Failure
 * instead of returning an unusable context. `grabVideoFrame` goes furthest: it seeks to the key
 * frame before the wanted time, decodes forward to that time, corrects the pixel shape, scales and
 * returns tightly packed RGB rows. Contexts, packets and frames are held by smart pointers, so a
 * throw at any step releases them.
 */
#include "codecs/codecs.h"

#include "codecs/av_support.h"
#include "core/failure.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace qe::codecs {

std::string avError(int code)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

namespace {

struct SwsDeleter {
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};

// Cover art is stored as a video stream, so without this test a song with a cover would count as a
// video.
bool isCoverArt(const AVStream *s)
{
    return (s->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

} // namespace

FormatPtr openInput(const fs::path &file)
{
    AVFormatContext *raw = nullptr;
    const int rc = avformat_open_input(&raw, file.c_str(), nullptr, nullptr);
    if (rc < 0)
        throw Failure("Cannot read the media file " + file.filename().string() + ": " + avError(rc), EngineErrorCode::unreadableFile);
    // Ownership starts here: when opening fails, FFmpeg frees the context itself and leaves `raw`
    // null. From now on a failure below closes the file.
    FormatPtr ctx(raw);
    const int info = avformat_find_stream_info(ctx.get(), nullptr);
    if (info < 0)
        throw Failure("Cannot read the media file " + file.filename().string() + ": " + avError(info), EngineErrorCode::unreadableFile);
    return ctx;
}

AvFacts probeAv(const fs::path &file)
{
    auto ctx = openInput(file);
    AvFacts facts;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        const AVCodecParameters *p = s->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && !isCoverArt(s)) {
            // The size is taken before `hasVideo` is set, so a second video stream cannot replace
            // that of the first.
            if (!facts.hasVideo && p->width > 0 && p->height > 0) {
                facts.width = p->width;
                facts.height = p->height;
            }
            facts.hasVideo = true;
        } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
            facts.hasAudio = true;
        }
    }
    if (!facts.hasVideo && !facts.hasAudio)
        throw Failure("The media file " + file.filename().string() + " holds no video or audio");
    // The container's duration is in microseconds, so 12500000 becomes 12.5 s. Without it the
    // longest stream counts; if no stream has one either, the duration stays unset.
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) {
        facts.duration = double(ctx->duration) / AV_TIME_BASE;
    } else {
        for (unsigned i = 0; i < ctx->nb_streams; ++i) {
            const AVStream *s = ctx->streams[i];
            if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
                facts.duration = std::max(facts.duration.value_or(0.0), s->duration * av_q2d(s->time_base));
        }
    }
    return facts;
}

std::optional<std::string> attachedPicture(const fs::path &file)
{
    auto ctx = openInput(file);
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *s = ctx->streams[i];
        // The bytes are the picture file as stored, not decoded. They belong to the stream, so
        // they are copied before `ctx` closes on return.
        if (isCoverArt(s) && s->attached_pic.data && s->attached_pic.size > 0)
            return std::string(reinterpret_cast<const char *>(s->attached_pic.data), size_t(s->attached_pic.size));
    }
    return std::nullopt;
}

RgbFrame grabVideoFrame(const fs::path &file, double seconds, int maxLongSide)
{
    auto ctx = openInput(file);
    const int index = av_find_best_stream(ctx.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0 || isCoverArt(ctx->streams[index]))
        throw Failure("The media file " + file.filename().string() + " has no video picture");
    AVStream *stream = ctx->streams[index];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        throw Failure("No decoder for the video in " + file.filename().string());
    CodecPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), stream->codecpar) < 0)
        throw Failure("Cannot prepare the video decoder for " + file.filename().string());
    // Frame threading would hold back about one frame per thread before the first picture comes
    // out.
    dec->thread_count = 1;
    if (const int rc = avcodec_open2(dec.get(), codec, nullptr); rc < 0)
        throw Failure("Cannot open the video decoder for " + file.filename().string() + ": " + avError(rc));

    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Stops 0.05 s short of the end so that a frame can still follow: asking for 12 s of a 10 s
    // file gives 9.95 s. A clip shorter than 0.05 s gives its first frame.
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        seconds = std::min(seconds, std::max(0.0, double(ctx->duration) / AV_TIME_BASE - 0.05));
    int64_t target = 0;
    if (seconds > 0) {
        // Seconds become stream ticks: 2 s at 1/90000 is 180000, moved by the stream's own start
        // time, because frame timestamps count from there.
        target = int64_t(seconds / av_q2d(stream->time_base));
        if (stream->start_time != AV_NOPTS_VALUE)
            target += stream->start_time;
        // Seeking lands on the key frame before the target; decoding then walks up to it.
        if (av_seek_frame(ctx.get(), index, target, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(ctx.get(), index, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(dec.get());
    }

    PacketPtr pkt(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr best(av_frame_alloc());
    bool haveFrame = false;
    bool draining = false;
    auto takeFrames = [&]() -> bool {
        for (;;) {
            const int rc = avcodec_receive_frame(dec.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return false;
            if (rc < 0)
                return false;
            // Each frame replaces the one before, so when the stream ends short of the target the
            // last decoded frame is used.
            av_frame_unref(best.get());
            av_frame_move_ref(best.get(), frame.get());
            haveFrame = true;
            const int64_t pts = best->best_effort_timestamp;
            // A frame without a timestamp cannot be compared with the target and is accepted at
            // once.
            if (seconds <= 0 || pts == AV_NOPTS_VALUE || pts >= target)
                return true;
        }
    };
    bool done = false;
    while (!done) {
        const int rc = draining ? 0 : av_read_frame(ctx.get(), pkt.get());
        if (rc < 0) {
            // A read error is handled like the end of the file: the decoder is emptied and the
            // latest frame it gave is kept.
            draining = true;
            avcodec_send_packet(dec.get(), nullptr);
            takeFrames();
            break;
        }
        if (pkt->stream_index == index) {
            avcodec_send_packet(dec.get(), pkt.get());
            done = takeFrames();
        }
        av_packet_unref(pkt.get());
    }
    if (!haveFrame || best->width <= 0 || best->height <= 0)
        throw Failure("Cannot decode a video frame of " + file.filename().string());

    int w = best->width, h = best->height;
    // Square pixels: honour a non-square sample aspect ratio so the picture is not squeezed.
    const AVRational sar = best->sample_aspect_ratio;
    // 720 × 576 with a pixel shape of 64:45 becomes 1024 × 576. Only the width changes here, and
    // the size limit below applies to the corrected size.
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
        w = std::max(1, int(std::lround(double(w) * sar.num / sar.den)));
    const int longSide = std::max(w, h);
    if (maxLongSide > 0 && longSide > maxLongSide) {
        // With a limit of 512, 1024 × 576 becomes 512 × 288; the floor of 1 keeps very narrow
        // pictures from vanishing.
        const double scale = double(maxLongSide) / longSide;
        w = std::max(1, int(std::lround(w * scale)));
        h = std::max(1, int(std::lround(h * scale)));
    }
    std::unique_ptr<SwsContext, SwsDeleter> sws(sws_getContext(best->width, best->height, AVPixelFormat(best->format), w, h,
                                                               AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr, nullptr));
    if (!sws)
        throw Failure("Cannot convert the video frame of " + file.filename().string());
    // swscale's vector code writes whole blocks past a row's last pixel, so a tight buffer of a
    // width like 162 × 3 bytes gets its heap overrun. It scales into rows padded to 64 bytes (with
    // a spare block after the last), and the tight copy is made from those.
    const size_t tight = size_t(w) * 3;
    // Rounds up to a multiple of 64: a row of 486 bytes gets a stride of 512.
    const size_t stride = (tight + 63) & ~size_t(63);
    std::vector<uint8_t> padded(stride * size_t(h) + 64);
    uint8_t *dst[4] = {padded.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(stride), 0, 0, 0};
    sws_scale(sws.get(), best->data, best->linesize, 0, best->height, dst, dstStride);
    RgbFrame out;
    out.width = w;
    out.height = h;
    out.pixels.resize(tight * size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(out.pixels.data() + size_t(y) * tight, padded.data() + size_t(y) * stride, tight);
    return out;
}

} // namespace qe::codecs
