// What an open picker costs on a large grid result: the shape counts, the file-type statistics
// and the five rating rows over 100,000 loaded assets, each beside a bare loop that reads the same
// fields of the same list (and sums them, so nothing is optimised away). Each figure is the
// median of 21 runs, in milliseconds.
//
//   bench_filter_picker_counts [asset count]        (default: 100000)
#include "features/center_filter/logic/picker_counts.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The list depends only on the index, so two runs with the same count time identical data.
QList<Asset> makeAssets(int count)
{
    static const char *const extensions[] = {"jpg", "JPEG", "png", "webp", "mp4", "mov", "pdf", "gif", "heic", "svg"};
    QList<Asset> assets;
    assets.reserve(count);
    for (int i = 0; i < count; ++i) {
        Asset a;
        a.id = QString::number(i);
        // The extension cycles with the last digit of the index: asset 0 is asset_0.jpg and asset
        // 11 is asset_11.JPEG, so upper and lower case both occur.
        a.filename = QStringLiteral("asset_%1.%2").arg(i).arg(QLatin1String(extensions[i % 10]));
        a.mimeType = QStringLiteral("image/jpeg");
        // Sides stay within 400 to 3399. Asset 100 gets 1100 by 2700; width and height are equal
        // only at multiples of 375.
        a.width = 400 + (i * 37) % 3000;
        a.height = 400 + (i * 53) % 3000;
        // Every sixth asset, starting with the first, keeps its rating unset; the others cycle
        // through 1 to 5.
        if (i % 6)
            a.rating = quint8(i % 6);
        assets.append(a);
    }
    return assets;
}

double medianMs(const std::function<qint64()> &run)
{
    std::vector<double> times;
    // Volatile makes the compiler keep each addition, so the result of the timed work stays in
    // use.
    volatile qint64 sink = 0;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer timer;
        timer.start();
        sink = sink + run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    // With 21 sorted times this is index 10, the true middle, so a few slow runs don't shift the
    // figure.
    return times[times.size() / 2];
}

void report(const char *name, double counted, double bare)
{
    std::printf("%-22s %8.2f ms   bare loop %8.2f ms   ratio %5.2f\n", name, counted, bare, counted / bare);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that isn't a number parses as 0 and is raised to 1, so the list is never empty.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const QList<Asset> assets = makeAssets(count);
    std::printf("%d assets\n", count);

    const double shapes = medianMs([&] {
        const auto c = PickerCounts::shapes(assets, std::nullopt);
        return c.horizontal + c.vertical + c.square;
    });
    const double shapesBare = medianMs([&] {
        qint64 sum = 0;
        for (const Asset &a : assets)
            sum += a.width.value_or(0) + a.height.value_or(0);
        return sum;
    });
    report("shape counts", shapes, shapesBare);

    const double types = medianMs([&] { return qint64(PickerCounts::extensions(assets).size()); });
    const double typesBare = medianMs([&] {
        qint64 sum = 0;
        // back() needs a non-empty name, which makeAssets guarantees.
        for (const Asset &a : assets)
            sum += a.filename.size() + a.filename.back().unicode();
        return sum;
    });
    report("type statistics", types, typesBare);

    // The assets are walked once to fill the buckets; the 40 rows (8 modes of 5 stars) then read
    // only those buckets. Unrated assets land under key 0.
    const double ratings = medianMs([&] {
        QMap<int, qint64> buckets;
        for (const Asset &a : assets)
            ++buckets[a.rating.value_or(0)];
        qint64 sum = 0;
        for (const char *mode : {"min", "exact", "max", "gt", "lt", "neq", "rated", "unrated"})
            for (int stars = 5; stars >= 1; --stars)
                sum += PickerCounts::ratingRow(buckets, stars, QString::fromLatin1(mode));
        return sum;
    });
    const double ratingsBare = medianMs([&] {
        qint64 sum = 0;
        for (const Asset &a : assets)
            sum += a.rating.value_or(0);
        return sum;
    });
    report("rating rows (8 modes)", ratings, ratingsBare);
    return 0;
}
