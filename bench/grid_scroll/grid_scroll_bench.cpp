// bench_grid_scroll <work folder> [asset count] [pixels per second] [seconds per layout]
//
// Frame times while scrolling a large library: the real quonta opens a library of <asset count>
// assets (100,000 by default) with a generated picture and cached previews for each (built once
// by bench_grid_scroll_library into <work folder>/scroll-<count> and kept between runs) and
// scrolls its grid at a fixed speed in the grid and masonry layouts; then a bare Qt Quick
// GridView with plain Image delegates scrolls the same preview files the same way. Run it under
// the platform to measure (e.g. Xvfb with OpenGL). Prints each layout's frame intervals beside
// the bare view's, the client's resident memory, and each figure against its target.
#include "../support/client_home.h"
#include "../support/scroll_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

QString binary(const QString &name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }

struct Figures {
    double p95 = 0, max = 0;
    int frames = 0, over50 = 0;
};

// The "grid-scroll layout ..." lines of a run by layout, and its memory line.
QMap<QString, Figures> readRun(const QString &out, long *rssKib)
{
    QMap<QString, Figures> runs;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (w.size() >= 3 && w[0] == QLatin1String("grid-scroll") && w[1] == QLatin1String("rss-kib") && rssKib) {
            *rssKib = w[2].toLong();
            if (w.size() >= 7) // private memory, and the mapped files (the database) the system can take back
                std::printf("  resident %ld MB: private %ld MB, mapped files %ld MB\n", w[2].toLong() / 1024, w[4].toLong() / 1024,
                            w[6].toLong() / 1024);
        }
        if (w.size() < 15 || w[0] != QLatin1String("grid-scroll") || w[1] != QLatin1String("layout"))
            continue;
        runs[w[2]] = {w[8].toDouble(), w[10].toDouble(), w[4].toInt(), w[12].toInt()};
        std::printf("  %s\n", qPrintable(line));
    }
    return runs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_grid_scroll <work folder> [asset count] [pixels per second] [seconds per layout]\n");
        return 2;
    }
    const QString work = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int count = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 100000;
    const QString speed = QString::number(argc > 3 ? std::max(100, std::atoi(argv[3])) : 2000);
    const QString seconds = QString::number(argc > 4 ? std::max(2, std::atoi(argv[4])) : 12);
    const QString root = work + QStringLiteral("/scroll-%1").arg(count);
    const std::optional<QString> built = benchsupport::scrollLibrary(root, count, binary(QStringLiteral("bench_grid_scroll_library")));
    if (!built)
        return 1;
    const QString library = *built;

    // A home whose data folder is the built one, past the first-launch questions.
    QTemporaryDir home;
    const std::optional<QProcessEnvironment> prepared = benchsupport::clientHome(home.path(), root + QStringLiteral("/app"));
    if (!prepared)
        return 1;
    const QProcessEnvironment env = *prepared;

    std::printf("assets %d, %s px/s for %s s a layout, platform %s\n", count, qPrintable(speed), qPrintable(seconds),
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("default"))));
    std::printf("quonta:\n");
    QProcessEnvironment client = env;
    client.insert(QStringLiteral("QUONTA_BENCH_GRID_SCROLL"), QStringLiteral("grid,masonry;%1;%2").arg(speed, seconds));
    long clientRss = -1;
    const QMap<QString, Figures> quonta = readRun(benchsupport::runToEnd(binary(QStringLiteral("quonta")), {}, client), &clientRss);

    // The bare view over the same previews the cards show at the default zoom (0.45: tiles of
    // 0.45² × 1100 + 100 pixels, decoded from the medium previews), in cells of that size.
    const QString list = home.path() + QStringLiteral("/pictures.txt");
    {
        QFile out(list);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        QDirIterator it(library + QStringLiteral("/cache/previews/medium"), {QStringLiteral("*.jpg")}, QDir::Files);
        while (it.hasNext())
            out.write(it.next().toUtf8() + '\n');
    }
    std::printf("bare GridView:\n");
    long bareRss = -1;
    const QMap<QString, Figures> bare = readRun(benchsupport::runToEnd(binary(QStringLiteral("bench_grid_scroll_bare")), {list, speed, seconds, QStringLiteral("323")}, env), &bareRss);

    bool met = quonta.size() == 2 && bare.contains(QStringLiteral("bare"));
    const Figures b = bare.value(QStringLiteral("bare"));
    for (auto it = quonta.cbegin(); it != quonta.cend(); ++it) {
        const double ratio = b.p95 > 0 ? it->p95 / b.p95 : 0;
        const bool ok = ratio > 0 && ratio <= 1.5 && it->over50 == 0;
        met = met && ok;
        std::printf("%-8s p95 %.2f ms vs bare %.2f ms: ratio %.2f (target <= 1.5); frames over 50 ms: %d of %d, longest %.1f ms (target none) %s\n",
                    qPrintable(it.key()), it->p95, b.p95, ratio, it->over50, it->frames, it->max, ok ? "MET" : "MISSED");
    }
    std::printf("client RSS %.0f MB (target < 400 MB) %s; bare view RSS %.0f MB\n", clientRss / 1024.0,
                clientRss > 0 && clientRss < 400 * 1024 ? "MET" : "MISSED", bareRss / 1024.0);
    met = met && clientRss > 0 && clientRss < 400 * 1024;
    return met ? 0 : 1;
}
