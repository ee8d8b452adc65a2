/*
 * Re-encodes a video, read from a file or from memory, into the export's format and writes it
 * through a file descriptor. `whyNot` and `missingEncoder` decide whether that is possible, for
 * `inspectExportVideo` and `Conversion` alike. The constructor of `Conversion` opens both ends and
 * writes the header; `run` then takes packets through decoding, scaling or resampling, encoding
 * and muxing, and at the end empties these stages in the same order. Errors and cancellation
 * travel as exceptions until `encodeExportVideo` turns them into its result.
 */
#include "codecs/codecs.h"

#include "codecs/av_support.h"
#include "core/failure.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qe::codecs {

namespace {

// FFmpeg reports errors as negative numbers; zero and positive values pass, as some calls return
// counts.
void check(int rc, const std::string &what)
{
    if (rc < 0)
        throw Failure(what + ": " + avError(rc));
}

// Thrown on cancellation. It does not derive from std::exception, so `encodeExportVideo` can tell
// it from an error.
struct Stop {};

// ---- input: a file, or a decrypted original in memory

struct MemoryReader {
    // A view, not a copy: the source's bytes have to outlive the reader.
    std::string_view bytes;
    int64_t at = 0;

    static int read(void *opaque, uint8_t *buf, int size)
    {
        auto *self = static_cast<MemoryReader *>(opaque);
        const int64_t left = int64_t(self->bytes.size()) - self->at;
        // FFmpeg expects this code at the end of the data; returning 0 is not a valid way to say
        // so.
        if (left <= 0)
            return AVERROR_EOF;
        const int n = int(std::min<int64_t>(left, size));
        std::memcpy(buf, self->bytes.data() + self->at, size_t(n));
        self->at += n;
        return n;
    }
    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        auto *self = static_cast<MemoryReader *>(opaque);
        const int64_t size = int64_t(self->bytes.size());
        // A question for the total size, which must leave the position alone.
        if (whence & AVSEEK_SIZE)
            return size;
        whence &= ~AVSEEK_FORCE;
        const int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? self->at + offset : size + offset;
        // A position equal to the size is allowed; the next read there reports the end.
        if (to < 0 || to > size)
            return AVERROR(EINVAL);
        self->at = to;
        return to;
    }
};

struct IoDeleter {
    void operator()(AVIOContext *io) const
    {
        // FFmpeg may have replaced the buffer that `newIo` allocated, so the one the context holds
        // now is freed. `avio_context_free` does not free it.
        if (io)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
using IoPtr = std::unique_ptr<AVIOContext, IoDeleter>;

// `opaque` is handed back to the callbacks as a bare pointer, so the object behind it has to stay
// at its address for as long as the context lives.
AVIOContext *newIo(void *opaque, bool write, int (*read)(void *, uint8_t *, int), int (*put)(void *, uint8_t *, int),
                   int64_t (*seek)(void *, int64_t, int))
{
    constexpr int kBlock = 1 << 16;
    auto *buffer = static_cast<unsigned char *>(av_malloc(kBlock));
    if (!buffer)
        throw Failure("Out of memory for the video");
    AVIOContext *io = avio_alloc_context(buffer, kBlock, write ? 1 : 0, opaque, read, put, seek);
    if (!io) {
        // No context has taken over the buffer yet, so it has to be freed by hand.
        av_free(buffer);
        throw Failure("Out of memory for the video");
    }
    return io;
}

// The source opened with its streams' facts read. The format context is closed before the
// reader it reads through goes.
struct Input {
    std::unique_ptr<MemoryReader> memory;
    IoPtr io;
    FormatPtr format;
};

Input openSource(const ExportImageSource &source)
{
    Input in;
    if (source.bytes.empty()) {
        in.format = openInput(source.file);
        return in;
    }
    // On the heap, so that the address given to the I/O context stays the same when `Input` is
    // moved out of this function.
    in.memory = std::make_unique<MemoryReader>(MemoryReader{source.bytes, 0});
    in.io.reset(newIo(in.memory.get(), false, &MemoryReader::read, nullptr, &MemoryReader::seek));
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        throw Failure("Out of memory for the video");
    raw->pb = in.io.get();
    // Tells FFmpeg that the I/O context is ours, so closing the format leaves it for `IoPtr` to
    // free.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // When opening fails, FFmpeg frees the context itself; that is why `in.format` takes it over
    // only after the check.
    check(avformat_open_input(&raw, nullptr, nullptr, nullptr), "Cannot read the video");
    in.format.reset(raw);
    check(avformat_find_stream_info(in.format.get(), nullptr), "Cannot read the video");
    return in;
}

bool isPicture(const AVStream *s)
{
    return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// The index of the first picture and sound stream, or -1 for none, with the count of each kind.
struct Streams {
    int video = -1;
    int audio = -1;
    int videos = 0;
    int audios = 0;
};

Streams streamsOf(const AVFormatContext *ctx)
{
    Streams s;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *st = ctx->streams[i];
        // Cover art, subtitles and data streams match neither branch. They do not stop a
        // conversion, and `run` leaves their packets out of the export.
        if (isPicture(st)) {
            if (s.video < 0)
                s.video = int(i);
            ++s.videos;
        } else if (st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (s.audio < 0)
                s.audio = int(i);
            ++s.audios;
        }
    }
    return s;
}

// The width a picture shows at once its pixels are square.
int squareWidth(const AVCodecParameters *p)
{
    const AVRational sar = p->sample_aspect_ratio;
    // 720 pixels with a shape of 16:15 show as 768. An unknown shape, stored as 0, counts as
    // square.
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
        return std::max(1, int(std::lround(double(p->width) * sar.num / sar.den)));
    return p->width;
}

// Gives the first reason against a conversion, or an empty text when there is none. Both the
// inspection and the conversion itself depend on it, so a new restriction added here reaches both.
std::string whyNot(const AVFormatContext *ctx, const Streams &s)
{
    if (s.video < 0)
        return "notConvertible";
    if (s.videos > 1 || s.audios > 1)
        return kVideoExtraStreams;
    const AVStream *st = ctx->streams[s.video];
    const AVCodecParameters *p = st->codecpar;
    if (p->width <= 0 || p->height <= 0)
        return "The video's picture size cannot be read.";
    // The PQ and HLG transfer curves.
    if (p->color_trc == AVCOL_TRC_SMPTE2084 || p->color_trc == AVCOL_TRC_ARIB_STD_B67)
        return kVideoHdr;
    // More than 8 bits per component is refused under the same reason, even without an HDR curve,
    // since the output is 8-bit.
    if (const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(p->format)); d && d->comp[0].depth > 8)
        return kVideoHdr;
    if (const uint8_t *m = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
        const double turn = av_display_rotation_get(reinterpret_cast<const int32_t *>(m));
        // The angle is in degrees: 90 or 180 is refused, while 0.3 rounds to 0 and passes. A
        // matrix without a usable angle gives NaN, which is skipped.
        if (std::isfinite(turn) && std::lround(turn) % 360 != 0)
            return kVideoRotated;
    }
    // An unknown field order passes here; `takePicture` looks at each decoded frame and stops the
    // conversion there if one is interlaced.
    if (p->field_order != AV_FIELD_UNKNOWN && p->field_order != AV_FIELD_PROGRESSIVE)
        return kVideoInterlaced;
    if (!avcodec_find_decoder(p->codec_id))
        return "No decoder is installed for this video.";
    if (s.audio >= 0 && !avcodec_find_decoder(ctx->streams[s.audio]->codecpar->codec_id))
        return "No decoder is installed for this video's sound.";
    return {};
}

std::string missingEncoder(const ExportVideoSettings &settings, bool audio)
{
    // The audio encoder matters only when the source has sound.
    if (!avcodec_find_encoder_by_name(settings.videoEncoder) || (audio && !avcodec_find_encoder_by_name(settings.audioEncoder)))
        return kVideoEncoderMissing;
    return {};
}

// ---- output: the export's temporary file

struct FdWriter {
    // Borrowed: nothing in this class closes it.
    int fd;

    static int write(void *opaque, uint8_t *buf, int size)
    {
        const int fd = static_cast<FdWriter *>(opaque)->fd;
        int done = 0;
        // `write` may take fewer bytes than offered: if 40000 of 65536 go out, the next round
        // offers the other 25536. A signal that interrupts it leads to another try.
        while (done < size) {
            const ssize_t n = ::write(fd, buf + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            // Writing 0 bytes sets no errno, so it is reported as an I/O error; otherwise the loop
            // could spin forever.
            if (n <= 0)
                return AVERROR(n < 0 ? errno : EIO);
            done += int(n);
        }
        return size;
    }
    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        const int fd = static_cast<FdWriter *>(opaque)->fd;
        if (whence & AVSEEK_SIZE) {
            struct stat st{};
            return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
        }
        // AVSEEK_FORCE is FFmpeg's own flag and means nothing to `lseek`, so it is masked out.
        const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : int64_t(at);
    }
};

struct OutputDeleter {
    // An output context is freed, not closed like an input; its I/O context stays for `IoPtr`.
    void operator()(AVFormatContext *c) const { avformat_free_context(c); }
};
struct SwsDeleter {
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};
struct SwrDeleter {
    void operator()(SwrContext *s) const { swr_free(&s); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo *f) const { av_audio_fifo_free(f); }
};

CodecPtr openDecoder(const AVStream *st)
{
    const AVCodec *codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        throw Failure("No decoder is installed for this video.");
    CodecPtr dec(avcodec_alloc_context3(codec));
    if (!dec)
        throw Failure("Out of memory for the video");
    check(avcodec_parameters_to_context(dec.get(), st->codecpar), "Cannot prepare the video's decoder");
    // Zero lets FFmpeg choose the number of threads.
    dec->thread_count = 0;
    // Tells the decoder in which unit the packets' timestamps are counted.
    dec->pkt_timebase = st->time_base;
    check(avcodec_open2(dec.get(), codec, nullptr), "Cannot open the video's decoder");
    return dec;
}

AVRational frameRateOf(AVFormatContext *ctx, AVStream *st)
{
    // Without a usable guess 30 frames a second are assumed, so the rate can be inverted into a
    // time base without a zero.
    AVRational r = av_guess_frame_rate(ctx, st, nullptr);
    if (r.num <= 0 || r.den <= 0)
        r = {30, 1};
    return r;
}

// One conversion from opening to trailer: construct it, then call `run` once. `m_io` keeps the
// address of `m_writer`, so an object must not be moved after construction.
class Conversion {
public:
    Conversion(const ExportImageSource &source, const ExportVideoEncode &encode, int fd)
        : m_encode(encode), m_settings(exportVideoSettings(encode.format, encode.quality)), m_writer{fd}
    {
        m_in = openSource(source);
        AVFormatContext *in = m_in.format.get();
        m_streams = streamsOf(in);
        // Source and encoders are checked before the output is set up, so a refused video leaves
        // the descriptor untouched.
        if (const std::string why = whyNot(in, m_streams); !why.empty())
            throw Failure(why);
        if (const std::string why = missingEncoder(m_settings, m_streams.audio >= 0); !why.empty())
            throw Failure(why);
        // In microseconds. Picture and sound both subtract this one start, which keeps their
        // offset to each other.
        m_start = in->start_time != AV_NOPTS_VALUE ? in->start_time : 0;
        m_duration = in->duration != AV_NOPTS_VALUE && in->duration > 0 ? double(in->duration) / AV_TIME_BASE : 0;

        AVFormatContext *raw = nullptr;
        check(avformat_alloc_output_context2(&raw, nullptr, m_settings.muxer, nullptr), "Cannot prepare the video file");
        m_out.reset(raw);
        m_io.reset(newIo(&m_writer, true, nullptr, &FdWriter::write, &FdWriter::seek));
        m_out->pb = m_io.get();
        m_out->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT; // no muxer's name in the file either
        openVideo();
        if (m_streams.audio >= 0)
            openAudio();
        // Both streams have to exist before the header is written. The muxer may also change their
        // time bases here, so `encode` reads them afresh for each packet.
        check(avformat_write_header(m_out.get(), nullptr), "Cannot write the video file");
    }

    ExportVideoResult run()
    {
        PacketPtr pkt(av_packet_alloc());
        AVFormatContext *in = m_in.format.get();
        for (;;) {
            // Asked once per packet here and once per picture in `takePicture`, since one packet
            // can lead to several pictures.
            if (m_encode.cancelled && m_encode.cancelled())
                throw Stop{};
            const int rc = av_read_frame(in, pkt.get());
            if (rc == AVERROR_EOF)
                break;
            check(rc, "Cannot read the video");
            if (pkt->stream_index == m_streams.video)
                decode(m_videoDec.get(), pkt.get(), true);
            else if (pkt->stream_index == m_streams.audio)
                decode(m_audioDec.get(), pkt.get(), false);
            av_packet_unref(pkt.get());
        }
        // Each stage is emptied before the next is told to finish, because an encoder takes no
        // more frames after its null frame.
        decode(m_videoDec.get(), nullptr, true);
        encodeVideo(nullptr);
        if (m_audioDec) {
            decode(m_audioDec.get(), nullptr, false);
            // The resampler can hold back samples of its own; they go into the FIFO before its
            // rest is encoded.
            resample(nullptr);
            drainFifo(true);
            encodeAudio(nullptr);
        }
        // Comes after both encoders are empty, as it writes out the packets still waiting to be
        // interleaved and completes the file.
        check(av_write_trailer(m_out.get()), "Cannot finish the video file");
        ExportVideoResult result;
        result.width = m_videoEnc->width;
        result.height = m_videoEnc->height;
        return result;
    }

private:
    void openVideo()
    {
        AVStream *st = m_in.format->streams[m_streams.video];
        m_videoDec = openDecoder(st);
        int w = m_encode.width, h = m_encode.height;
        // If either side is missing, both come from the source, rounded down to even numbers
        // because 4:2:0 stores colour at half the width and height: 853 becomes 852.
        if (w < 2 || h < 2) {
            w = std::max(2, squareWidth(st->codecpar)) / 2 * 2;
            h = std::max(2, st->codecpar->height) / 2 * 2;
        }
        const AVCodec *codec = avcodec_find_encoder_by_name(m_settings.videoEncoder);
        m_videoEnc.reset(avcodec_alloc_context3(codec));
        AVCodecContext *enc = m_videoEnc.get();
        enc->width = w;
        enc->height = h;
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        enc->sample_aspect_ratio = {1, 1};
        enc->framerate = frameRateOf(m_in.format.get(), st);
        // AVI counts frames, and MPEG-4's clock ticks fit 16 bits: both run at the frame rate.
        m_constantRate = m_encode.format == ExportVideoFormat::avi;
        // Otherwise the source's own ticks are kept, so a variable frame rate survives.
        enc->time_base = m_constantRate ? av_inv_q(enc->framerate) : st->time_base;
        enc->color_range = AVCOL_RANGE_MPEG;
        enc->color_primaries = st->codecpar->color_primaries;
        enc->color_trc = st->codecpar->color_trc;
        enc->colorspace = st->codecpar->color_space;
        enc->thread_count = 0;
        // Some containers want the codec's headers once in the file header and not in the stream.
        // The flag has an effect only when set before the encoder is opened.
        if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const std::string q = std::to_string(m_settings.videoQuality);
        if (m_encode.format == ExportVideoFormat::avi) {
            // Fixed quality instead of a bit rate; FFmpeg wants the quantiser in lambda units,
            // hence the factor.
            enc->flags |= AV_CODEC_FLAG_QSCALE;
            enc->global_quality = FF_QP2LAMBDA * m_settings.videoQuality;
        } else if (m_encode.format == ExportVideoFormat::webm) {
            // With a bit rate of 0, `crf` alone steers the quality instead of acting as a limit
            // beside a rate.
            enc->bit_rate = 0;
            av_opt_set(enc->priv_data, "crf", q.c_str(), 0);
            av_opt_set(enc->priv_data, "deadline", "good", 0);
            av_opt_set(enc->priv_data, "cpu-used", "4", 0);
            av_opt_set(enc->priv_data, "row-mt", "1", 0);
        } else {
            av_opt_set(enc->priv_data, "crf", q.c_str(), 0);
        }
        check(avcodec_open2(enc, codec, nullptr), "Cannot open the video encoder " + std::string(m_settings.videoEncoder));
        m_videoOut = avformat_new_stream(m_out.get(), nullptr);
        if (!m_videoOut)
            throw Failure("Out of memory for the video");
        // Done after opening, since the encoder creates its header data at that point and this
        // copies it to the stream.
        check(avcodec_parameters_from_context(m_videoOut->codecpar, enc), "Cannot prepare the video stream");
        m_videoOut->time_base = enc->time_base;
        m_videoOut->avg_frame_rate = enc->framerate;
        m_videoInBase = st->time_base;
        m_scaled.reset(av_frame_alloc());
    }

    void openAudio()
    {
        AVStream *st = m_in.format->streams[m_streams.audio];
        m_audioDec = openDecoder(st);
        AVCodecContext *dec = m_audioDec.get();
        const AVCodec *codec = avcodec_find_encoder_by_name(m_settings.audioEncoder);
        m_audioEnc.reset(avcodec_alloc_context3(codec));
        AVCodecContext *enc = m_audioEnc.get();
        // More than two channels are mixed down to stereo by the resampler: 6 becomes 2, while
        // mono stays mono.
        const int channels = std::clamp(dec->ch_layout.nb_channels, 1, 2);
        av_channel_layout_default(&enc->ch_layout, channels);
        // The first format an encoder lists is used, and the resampler converts to it.
        enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        int rate = dec->sample_rate > 0 ? dec->sample_rate : 48000;
        if (codec->supported_samplerates) {
            // The source's rate when the encoder takes it, else the nearest above, else the highest.
            int above = 0, highest = 0;
            bool exact = false;
            for (const int *r = codec->supported_samplerates; *r; ++r) {
                exact = exact || *r == rate;
                if (*r > rate && (!above || *r < above))
                    above = *r;
                highest = std::max(highest, *r);
            }
            // With 48000, 24000 and 16000 on offer, 22050 becomes 24000 and 96000 becomes 48000.
            rate = exact ? rate : above ? above : highest;
        }
        enc->sample_rate = rate;
        // One tick is one sample, which lets `m_nextSample` serve as a timestamp directly.
        enc->time_base = {1, rate};
        enc->bit_rate = m_settings.audioBitRate;
        enc->thread_count = 0;
        if (m_out->oformat->flags & AVFMT_GLOBALHEADER)
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(enc, codec, nullptr), "Cannot open the audio encoder " + std::string(m_settings.audioEncoder));
        m_audioOut = avformat_new_stream(m_out.get(), nullptr);
        if (!m_audioOut)
            throw Failure("Out of memory for the video");
        check(avcodec_parameters_from_context(m_audioOut->codecpar, enc), "Cannot prepare the audio stream");
        m_audioOut->time_base = enc->time_base;

        AVChannelLayout inLayout{};
        // A source that gives only a channel count gets the usual layout for that count, as the
        // resampler needs to know which channel is which.
        if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, std::max(1, dec->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&inLayout, &dec->ch_layout);
        SwrContext *swr = nullptr;
        const int rc = swr_alloc_set_opts2(&swr, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &inLayout,
                                           dec->sample_fmt, dec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        check(rc, "Cannot prepare the sound's conversion");
        m_swr.reset(swr);
        check(swr_init(swr), "Cannot prepare the sound's conversion");
        // Room for one sample is enough to start with; the FIFO grows when written to.
        m_fifo.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 1));
        if (!m_fifo)
            throw Failure("Out of memory for the video");
        m_audioInBase = st->time_base;
    }

    // Sends one packet and takes out all frames that are ready, so the decoder has room for the
    // next one. A null packet starts the emptying at the end of the file.
    void decode(AVCodecContext *dec, const AVPacket *pkt, bool video)
    {
        const int sent = avcodec_send_packet(dec, pkt);
        if (sent < 0 && sent != AVERROR_EOF && sent != AVERROR(EAGAIN))
            check(sent, video ? "Cannot decode the video" : "Cannot decode the video's sound");
        FramePtr frame(av_frame_alloc());
        for (;;) {
            const int rc = avcodec_receive_frame(dec, frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return;
            check(rc, video ? "Cannot decode the video" : "Cannot decode the video's sound");
            if (video)
                takePicture(frame.get());
            else
                resample(frame.get());
            av_frame_unref(frame.get());
        }
    }

    void takePicture(AVFrame *frame)
    {
        if (m_encode.cancelled && m_encode.cancelled())
            throw Stop{};
        if (frame->interlaced_frame)
            throw Failure(kVideoInterlaced);
        AVCodecContext *enc = m_videoEnc.get();
        int64_t ts = frame->best_effort_timestamp;
        // A frame without a timestamp is placed one tick after the one before, or at 0 when it is
        // the first.
        if (ts == AV_NOPTS_VALUE)
            ts = m_lastVideoIn == AV_NOPTS_VALUE ? 0 : m_lastVideoIn + 1;
        m_lastVideoIn = ts;
        // With a start of 1400000 µs and ticks of 1/90000, the start is 126000, so a frame at
        // 129000 lies 3000 ticks in. At 30 constant frames a second that is output tick 1.
        const int64_t since = ts - av_rescale_q(m_start, AV_TIME_BASE_Q, m_videoInBase);
        int64_t pts = av_rescale_q(since, m_videoInBase, enc->time_base);
        // Encoders and muxers need rising timestamps. In the same example a frame 4000 ticks in
        // also rounds to tick 1 and is dropped.
        if (m_lastVideoOut != AV_NOPTS_VALUE && pts <= m_lastVideoOut) {
            if (m_constantRate)
                return; // two frames in one tick: the later one goes, as a constant rate does
            // With a variable rate the frame is kept and moved just behind the last one.
            pts = m_lastVideoOut + 1;
        }
        m_lastVideoOut = pts;
        if (m_encode.progress && m_duration > 0)
            m_encode.progress(std::clamp(double(since) * av_q2d(m_videoInBase) / m_duration, 0.0, 1.0));

        // Size or pixel format can change within a stream, and a scaler fits just one combination,
        // so it is rebuilt when they do. The output size stays the same.
        if (!m_sws || frame->width != m_swsWidth || frame->height != m_swsHeight || frame->format != m_swsFormat) {
            m_sws.reset(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), enc->width, enc->height,
                                       enc->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
            if (!m_sws)
                throw Failure("Cannot scale the video's pictures");
            m_swsWidth = frame->width;
            m_swsHeight = frame->height;
            m_swsFormat = frame->format;
        }
        AVFrame *out = m_scaled.get();
        // The encoder may still hold the previous picture's buffer, so each picture gets a new one
        // instead of overwriting it. This also resets the fields, which is why they are all set
        // again.
        av_frame_unref(out);
        out->format = enc->pix_fmt;
        out->width = enc->width;
        out->height = enc->height;
        check(av_frame_get_buffer(out, 0), "Out of memory for the video");
        sws_scale(m_sws.get(), frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
        out->pts = pts;
        encodeVideo(out);
    }

    void encodeVideo(AVFrame *frame) { encode(m_videoEnc.get(), m_videoOut, frame); }
    void encodeAudio(AVFrame *frame) { encode(m_audioEnc.get(), m_audioOut, frame); }

    void encode(AVCodecContext *enc, AVStream *st, AVFrame *frame)
    {
        // A null frame tells the encoder to finish; the loop below then collects the packets it
        // held back.
        check(avcodec_send_frame(enc, frame), "Cannot encode the video");
        PacketPtr pkt(av_packet_alloc());
        for (;;) {
            const int rc = avcodec_receive_packet(enc, pkt.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return;
            check(rc, "Cannot encode the video");
            // The encoder counts in its own time base, but the muxer may have picked another for
            // the stream.
            av_packet_rescale_ts(pkt.get(), enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            // Takes over the packet's data and leaves `pkt` blank for the next round. Packets are
            // held until they can be written in time order across streams.
            check(av_interleaved_write_frame(m_out.get(), pkt.get()), "Cannot write the video file");
        }
    }

    void resample(const AVFrame *frame)
    {
        AVCodecContext *enc = m_audioEnc.get();
        // Only the first sound frame sets the position; from then on `drainFifo` counts samples.
        // Sound that starts 0.5 s in begins at sample 24000 at 48000 Hz, and sound from before the
        // start is set to 0.
        if (frame && m_nextSample == AV_NOPTS_VALUE) {
            const int64_t ts = frame->best_effort_timestamp;
            const int64_t since = ts == AV_NOPTS_VALUE ? 0 : ts - av_rescale_q(m_start, AV_TIME_BASE_Q, m_audioInBase);
            m_nextSample = std::max<int64_t>(0, av_rescale_q(since, m_audioInBase, enc->time_base));
        }
        FramePtr out(av_frame_alloc());
        av_channel_layout_copy(&out->ch_layout, &enc->ch_layout);
        out->sample_rate = enc->sample_rate;
        out->format = enc->sample_fmt;
        // A null `frame` brings out what the resampler still holds. The output buffer is allocated
        // by this call, to fit.
        check(swr_convert_frame(m_swr.get(), out.get(), frame), "Cannot convert the video's sound");
        if (out->nb_samples > 0 &&
            av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void **>(out->extended_data), out->nb_samples) < out->nb_samples)
            throw Failure("Out of memory for the video");
        drainFifo(false);
    }

    // Hands the encoder whole frames of its size; at the end the rest, padded with silence
    // where the encoder takes no short last frame.
    void drainFifo(bool last)
    {
        AVCodecContext *enc = m_audioEnc.get();
        const bool anySize = enc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
        // Encoders that take frames of any size get 1024 samples at a time.
        const int size = enc->frame_size > 0 && !anySize ? enc->frame_size : 1024;
        while (av_audio_fifo_size(m_fifo.get()) >= size || (last && av_audio_fifo_size(m_fifo.get()) > 0)) {
            const int have = std::min(size, av_audio_fifo_size(m_fifo.get()));
            const bool shortOk = anySize || (enc->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
            FramePtr frame(av_frame_alloc());
            // With a size of 1024 and 2500 samples waiting, two full frames go out and 452 stay.
            // At the end these go as a short frame, or with 572 samples of silence added.
            frame->nb_samples = have < size && !shortOk ? size : have;
            av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
            frame->format = enc->sample_fmt;
            frame->sample_rate = enc->sample_rate;
            check(av_frame_get_buffer(frame.get(), 0), "Out of memory for the video");
            if (frame->nb_samples > have)
                av_samples_set_silence(frame->extended_data, have, frame->nb_samples - have, enc->ch_layout.nb_channels,
                                       enc->sample_fmt);
            if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(frame->extended_data), have) < have)
                throw Failure("Cannot convert the video's sound");
            frame->pts = m_nextSample == AV_NOPTS_VALUE ? 0 : m_nextSample;
            // Padding counts too, so timestamps stay in step with what the encoder was given.
            m_nextSample = frame->pts + frame->nb_samples;
            encodeAudio(frame.get());
        }
    }

    ExportVideoEncode m_encode;
    ExportVideoSettings m_settings;
    FdWriter m_writer;
    Input m_in;
    Streams m_streams;
    int64_t m_start = 0;
    double m_duration = 0;
    // The output's parts go before the writer they write through.
    IoPtr m_io;
    std::unique_ptr<AVFormatContext, OutputDeleter> m_out;
    CodecPtr m_videoDec, m_videoEnc, m_audioDec, m_audioEnc;
    // Both streams belong to `m_out` and are freed with it.
    AVStream *m_videoOut = nullptr;
    AVStream *m_audioOut = nullptr;
    AVRational m_videoInBase{1, 1}, m_audioInBase{1, 1};
    bool m_constantRate = false;
    // AV_NOPTS_VALUE means that nothing has been seen yet; 0 would not do, as it is a valid
    // timestamp.
    int64_t m_lastVideoIn = AV_NOPTS_VALUE, m_lastVideoOut = AV_NOPTS_VALUE, m_nextSample = AV_NOPTS_VALUE;
    std::unique_ptr<SwsContext, SwsDeleter> m_sws;
    int m_swsWidth = 0, m_swsHeight = 0, m_swsFormat = -1;
    FramePtr m_scaled;
    std::unique_ptr<SwrContext, SwrDeleter> m_swr;
    std::unique_ptr<AVAudioFifo, FifoDeleter> m_fifo;
};

} // namespace

ExportVideoFacts inspectExportVideo(const ExportImageSource &source, ExportVideoFormat format)
{
    ExportVideoFacts facts;
    // A source that cannot be opened throws from here; unlike `encodeExportVideo`, this function
    // does not catch it.
    Input in = openSource(source);
    const Streams s = streamsOf(in.format.get());
    facts.unsupported = whyNot(in.format.get(), s);
    // A reason found in the source takes precedence over a missing encoder. Only the encoder names
    // of these settings are used.
    if (facts.unsupported.empty())
        facts.unsupported = missingEncoder(exportVideoSettings(format, 90), s.audio >= 0);
    // The size is filled in even when the video is refused, as long as it has a picture stream.
    if (s.video >= 0) {
        const AVCodecParameters *p = in.format->streams[s.video]->codecpar;
        facts.width = squareWidth(p);
        facts.height = p->height;
    }
    facts.hasAudio = s.audio >= 0;
    return facts;
}

ExportVideoResult encodeExportVideo(const ExportImageSource &source, const ExportVideoEncode &encode, int fd)
{
    // The encoders report their settings and statistics at every run; errors reach the result.
    static std::once_flag quiet;
    // The log level holds for the whole process, not just for this conversion.
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
    ExportVideoResult result;
    try {
        // The object is gone before the result is returned, but `fd` stays open. After an error or
        // a cancellation it may already hold part of a video.
        Conversion conversion(source, encode, fd);
        result = conversion.run();
    } catch (const Stop &) {
        result.cancelled = true;
    } catch (const std::exception &e) {
        result.error = e.what();
    }
    return result;
}

} // namespace qe::codecs
