// The sprite sheet of a 100-frame animated WebP (1000 × 1000 and 300 × 200) against a bare
// WebPAnimDecoder loop that keeps nothing, on the same bytes in the same run.
// Targets: sheet build at most 1.5 × the bare loop; peak memory above the start at most the
// sheet plus three canvas frames. Time is the median of 5 runs; memory is the peak resident
// size (VmHWM, reset through /proc/self/clear_refs before each measurement) above the resident
// size at the start of that measurement.
#include "sprite_sheet.h"
#include "webp_decoder.h"
#include "webp_fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <webp/demux.h>

namespace {

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Frames with detail the encoder cannot wave away: gradients plus noise that moves per frame.
QByteArray busyAnimation(int width, int height, int frames)
{
    QRandomGenerator random(7);
    return webp_fixtures::encodeAnimation(width, height, QList<int>(frames, 40), [&](int k, QImage &image) {
        for (int y = 0; y < height; ++y) {
            uchar *line = image.scanLine(y);
            for (int x = 0; x < width; ++x) {
                line[4 * x] = uchar((x + k * 7) & 255);
                line[4 * x + 1] = uchar((y + k * 3) & 255);
                line[4 * x + 2] = uchar(random.bounded(256));
                line[4 * x + 3] = 255;
            }
        }
    }, 70);
}

void bareLoop(const QByteArray &bytes)
{
    WebPData data{reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_bgrA;
    options.use_threads = 0;
    WebPAnimDecoder *decoder = WebPAnimDecoderNew(&data, &options);
    uint8_t *pixels = nullptr;
    int timestamp = 0;
    volatile uint8_t sink = 0;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        WebPAnimDecoderGetNext(decoder, &pixels, &timestamp);
        sink = sink + pixels[0];
    }
    WebPAnimDecoderDelete(decoder);
}

struct Measure {
    double medianMs = 0;
    qint64 peakAboveStartKb = 0;
};

Measure measure(const std::function<void()> &run, int repeats)
{
    std::vector<double> times;
    qint64 peak = 0;
    for (int i = 0; i < repeats; ++i) {
        resetPeak();
        const qint64 start = statusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        peak = std::max(peak, statusKb("VmHWM:") - start);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], peak};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int repeats = 5;
    std::printf("| frames | size | bare loop | sheet build | ratio (≤ 1.5) | sheet | peak above start | bound (sheet + 3 frames) |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const QSize size : {QSize(1000, 1000), QSize(300, 200)}) {
        const QByteArray bytes = busyAnimation(size.width(), size.height(), 100);
        bareLoop(bytes); // warm the code and the allocator once
        const Measure bare = measure([&] { bareLoop(bytes); }, repeats);
        qint64 sheetBytes = 0;
        const Measure sheet = measure([&] { sheetBytes = decodeWebpSheet(bytes).byteSize(); }, repeats);
        const qint64 frameBytes = qint64(size.width()) * size.height() * 4;
        const qint64 boundKb = (sheetBytes + 3 * frameBytes) / 1024;
        std::printf("| 100 | %dx%d | %.1f ms | %.1f ms | %.2f | %.1f MiB | %.1f MiB | %.1f MiB |\n", size.width(), size.height(),
                    bare.medianMs, sheet.medianMs, sheet.medianMs / bare.medianMs, sheetBytes / 1048576.0,
                    sheet.peakAboveStartKb / 1024.0, boundKb / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
