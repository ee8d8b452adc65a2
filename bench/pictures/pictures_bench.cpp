// Pictures on screen and the decoded-image cache's budget.
//
//   bench_pictures [work folder]
//
// (a) A screenful: 60 medium previews of a library the engine imported are delivered through the
//     image provider into an empty cache at the decode size of a 200-px cell, against a bare
//     QImageReader loop over the same files with the same scaled sizes and thread count; then the
//     same 60 again from the cache. Prints images per second of each and the ratio (target ≥ 0.8).
// (b) Budget: 10,000 different thumbnails (each preview under its own version) pass through the
//     provider in quality mode, then in performance mode; the cache's own count of bytes and
//     entries is checked after every picture. Prints the peaks and the process's peak memory.
#include "core/settings/thumbnail_rendering_mode.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/picture_decoding.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include "widgets/thumbnails/thumbnail_rendition.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QQuickImageResponse>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int kScreenful = 60;
constexpr int kBudgetPictures = 10000;

QString idOf(const QString &path, const QString &version)
{
    return ThumbnailImageProvider::sourceUrl(path, version, 0).toString().mid(QStringLiteral("image://thumbnail/").size());
}

// Asks for every (path, version) at once, at most `inFlight` open, and waits for all; `after`
// runs on each delivered picture.
int deliver(ThumbnailImageProvider &provider, const QList<QPair<QString, QString>> &asks, QSize size, int inFlight,
            const std::function<void()> &after = {})
{
    int next = 0, open = 0, delivered = 0;
    QEventLoop loop;
    std::function<void()> pump = [&] {
        while (open < inFlight && next < asks.size()) {
            QQuickImageResponse *response = provider.requestImageResponse(idOf(asks[next].first, asks[next].second), size);
            ++next;
            ++open;
            QObject::connect(response, &QQuickImageResponse::finished, &loop, [&, response] {
                std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
                if (factory && !factory->image().isNull())
                    ++delivered;
                response->deleteLater();
                --open;
                if (after)
                    after();
                pump();
                if (open == 0 && next == asks.size())
                    loop.quit();
            });
        }
    };
    pump();
    if (open > 0)
        loop.exec();
    return delivered;
}

double bareLoop(const QStringList &files, QSize box, int threads)
{
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    std::atomic<int> ok{0};
    QElapsedTimer timer;
    timer.start();
    for (const QString &file : files)
        pool.start([&ok, file, box] {
            QImageReader reader(file);
            reader.setScaledSize(picture_decoding::decodeSizeFor(reader.size(), box));
            if (!reader.read().isNull())
                ++ok;
        });
    pool.waitForDone();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (ok != files.size())
        std::fprintf(stderr, "the bare loop read %d of %lld\n", ok.load(), (long long)files.size());
    return files.size() / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString work = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("quonta-pictures-bench"));

    QProcess library;
    library.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_pictures_library"),
                  {QString::number(kScreenful), work});
    if (!library.waitForFinished(600000) || library.exitCode() != 0) {
        std::fprintf(stderr, "the library could not be made: %s\n", library.readAllStandardError().constData());
        return 1;
    }
    const QStringList previews = QString::fromLocal8Bit(library.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (previews.size() != kScreenful) {
        std::fprintf(stderr, "expected %d previews, got %lld\n", kScreenful, (long long)previews.size());
        return 1;
    }

    // (a) A screenful of 200-px cells.
    const ThumbnailRendition cell = thumbnailRenditionFor(ThumbnailRenderingMode::quality, 200, 200, 1.0);
    const QSize box(cell.decodeWidth, cell.decodeHeight);
    const int threads = std::max(1, QThread::idealThreadCount());
    // Warm the page cache for both sides alike.
    bareLoop(previews, box, threads);
    QList<QPair<QString, QString>> screen;
    for (const QString &p : previews)
        screen.append({p, p + QStringLiteral(":0")});
    double bare = 0, provided = 0, cached = 0;
    for (int round = 0; round < 5; ++round) {
        bare = std::max(bare, bareLoop(previews, box, threads));
        DecodedImageCache cache({.limits = {96LL * 1024 * 1024, 420}, .threads = threads});
        ThumbnailImageProvider provider(cache);
        QElapsedTimer timer;
        timer.start();
        const int got = deliver(provider, screen, box, kScreenful);
        provided = std::max(provided, got / (timer.nsecsElapsed() / 1e9));
        timer.restart();
        const int again = deliver(provider, screen, box, kScreenful);
        cached = std::max(cached, again / (timer.nsecsElapsed() / 1e9));
        if (got != kScreenful || again != kScreenful) {
            std::fprintf(stderr, "delivered %d and %d of %d\n", got, again, kScreenful);
            return 1;
        }
    }
    std::printf("(a) %d medium previews at %dx%d, %d threads (best of 5)\n", kScreenful, box.width(), box.height(), threads);
    std::printf("    bare QImageReader loop: %8.0f images/s\n", bare);
    std::printf("    image provider, empty cache: %8.0f images/s  ratio %.2f (target >= 0.80)\n", provided, provided / bare);
    std::printf("    image provider, from the cache: %8.0f images/s\n", cached);

    // (b) The budget in each mode.
    DecodedImageCache cache({.threads = threads});
    ThumbnailImageProvider provider(cache);
    ThumbnailImageCachePolicy policy([&](ThumbnailImageCachePolicy::Limits l) { cache.setLimits({l.bytes, l.entries}); });
    bool held = true;
    for (auto mode : {ThumbnailRenderingMode::quality, ThumbnailRenderingMode::performance}) {
        policy.applyThumbnailImageCachePolicy(mode);
        const auto limits = ThumbnailImageCachePolicy::limitsFor(mode);
        const ThumbnailRendition r = thumbnailRenditionFor(mode, 200, 200, 1.0);
        QList<QPair<QString, QString>> asks;
        for (int i = 0; i < kBudgetPictures; ++i)
            asks.append({previews[i % kScreenful], QStringLiteral("%1:%2:%3").arg(previews[i % kScreenful]).arg(int(mode)).arg(i)});
        qint64 peakBytes = 0;
        int peakEntries = 0;
        QElapsedTimer timer;
        timer.start();
        const int got = deliver(provider, asks, {r.decodeWidth, r.decodeHeight}, 2 * threads, [&] {
            peakBytes = std::max(peakBytes, cache.bytes());
            peakEntries = std::max(peakEntries, cache.count());
        });
        const bool ok = got == kBudgetPictures && peakBytes <= limits.bytes && peakEntries <= limits.entries;
        held = held && ok;
        std::printf("(b) %s: %d pictures in %.1f s; peak %.1f MiB of %lld MiB, %d of %d entries: %s\n",
                    mode == ThumbnailRenderingMode::quality ? "quality" : "performance", got, timer.nsecsElapsed() / 1e9,
                    peakBytes / 1048576.0, (long long)(limits.bytes / 1048576), peakEntries, limits.entries, ok ? "held" : "EXCEEDED");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("    peak resident memory of the process: %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return held ? 0 : 1;
}
