/*
 * Turns a media file's sound into a short row of bars from 0 to 255. `audioPeaks` decodes the best
 * audio stream, takes the loudest channel at each sample, keeps one peak per hundredth of a second
 * and folds those blocks into the bars after the last packet. `sampleAt` brings FFmpeg's sample
 * formats to one scale from 0 to 1.
 */
#include "codecs/codecs.h"

#include "codecs/av_support.h"
#include "core/failure.h"

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace qe::codecs {

namespace {
constexpr size_t kBars = 200;

// Absolute sample value in 0..1 of sample `i` of channel `ch`.
double sampleAt(const AVFrame *frame, AVSampleFormat fmt, int channels, int ch, int i)
{
    const bool planar = av_sample_fmt_is_planar(fmt);
    const uint8_t *base = planar ? frame->extended_data[ch] : frame->extended_data[0];
    // Planar audio has one array per channel, interleaved audio one for all: in stereo, sample 3
    // of channel 1 sits at 3 * 2 + 1 = 7.
    const int index = planar ? i : i * channels + ch;
    switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8: return std::abs((int(base[index]) - 128) / 128.0);
    case AV_SAMPLE_FMT_S16: return std::abs(reinterpret_cast<const int16_t *>(base)[index] / 32768.0);
    // Dividing as double comes before `abs`, because the lowest 32-bit value has no positive
    // counterpart; it gives 1.0.
    case AV_SAMPLE_FMT_S32: return std::abs(reinterpret_cast<const int32_t *>(base)[index] / 2147483648.0);
    case AV_SAMPLE_FMT_S64: return std::abs(double(reinterpret_cast<const int64_t *>(base)[index]) / 9.223372036854775808e18);
    case AV_SAMPLE_FMT_FLT: return std::min(1.0, double(std::abs(reinterpret_cast<const float *>(base)[index])));
    case AV_SAMPLE_FMT_DBL: return std::min(1.0, std::abs(reinterpret_cast<const double *>(base)[index]));
    default: return 0.0;
    }
}

} // namespace

std::vector<uint8_t> audioPeaks(const fs::path &file)
{
    FormatPtr format;
    try {
        format = openInput(file);
    } catch (const Failure &) {
        return {};
    }
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0)
        return {};
    const AVStream *st = format->streams[stream];
    const AVCodec *decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder)
        return {};
    CodecPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), st->codecpar) < 0 || avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return {};

    // Peaks per small block first; the blocks are folded into the bars once the length is known.
    std::vector<double> blocks;
    double blockPeak = 0;
    int64_t inBlock = 0;
    // At 44100 Hz a block is 441 samples. The floor of 1 keeps a very low or zero rate from giving
    // a block size that is never reached.
    const int64_t blockSize = std::max(1, codec->sample_rate / 100);
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    auto drain = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            const int channels = frame->ch_layout.nb_channels;
            const auto fmt = AVSampleFormat(frame->format);
            for (int i = 0; i < frame->nb_samples; ++i) {
                double peak = 0;
                for (int ch = 0; ch < channels; ++ch)
                    peak = std::max(peak, sampleAt(frame.get(), fmt, channels, ch, i));
                blockPeak = std::max(blockPeak, peak);
                // Count and peak outlive a frame, so blocks span frames: 1024 samples fill two
                // blocks of 441 and leave 142 for the next frame.
                if (++inBlock == blockSize) {
                    blocks.push_back(blockPeak);
                    blockPeak = 0;
                    inBlock = 0;
                }
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
    }
    // A null packet makes the decoder give out the frames it still holds.
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    if (inBlock)
        blocks.push_back(blockPeak);
    if (blocks.empty())
        return {};

    std::vector<uint8_t> bars(std::min(kBars, blocks.size()));
    for (size_t b = 0; b < bars.size(); ++b) {
        // With 250 blocks and 200 bars, bar 3 covers blocks 3 and 4. There are no more bars than
        // blocks, so each bar has at least one.
        const size_t from = b * blocks.size() / bars.size(), to = std::max(from + 1, (b + 1) * blocks.size() / bars.size());
        double peak = 0;
        for (size_t i = from; i < to; ++i)
            peak = std::max(peak, blocks[i]);
        bars[b] = uint8_t(std::lround(std::clamp(peak, 0.0, 1.0) * 255.0));
    }
    return bars;
}

} // namespace qe::codecs
