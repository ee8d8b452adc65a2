// bench_idle_frames <work folder> [starts] [asset count] [seconds watched]
//
// Whether a window left alone stays still: starts the real quonta <starts> times (20 by default)
// on a library of <asset count> assets (100,000 by default; built once by bench_grid_library
// with untagged assets, palettes, scattered dates and 10 % referenced assets whose files are
// absent, so every start runs the missing-file check) and, once its grid shows, counts the
// frames it presents during the first second and in the <seconds watched> (5) after it. Run it
// under the platform to measure (e.g. Xvfb with OpenGL). Prints each start, what was still
// turning in a start that kept drawing, and how many starts drew nothing after their first second.
#include "../support/client_home.h"
#include "../support/scroll_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString binary(const QString &name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_idle_frames <work folder> [starts] [asset count] [seconds watched]\n");
        return 2;
    }
    const QString work = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    const int count = argc > 3 ? std::max(1000, std::atoi(argv[3])) : 100000;
    const QString watched = QString::number(argc > 4 ? std::max(1, std::atoi(argv[4])) : 5);
    const QString libraries = work + QStringLiteral("/idle-%1").arg(count);

    if (!QFile::exists(libraries + QStringLiteral("/app/libraries.json"))) {
        QProcess build;
        build.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        build.start(binary(QStringLiteral("bench_grid_library")), {libraries, QString::number(count), QStringLiteral("realistic")});
        if (!build.waitForFinished(3600000) || build.exitCode() != 0) {
            std::fprintf(stderr, "building the library failed\n");
            return 1;
        }
    }
    QTemporaryDir home;
    const std::optional<QProcessEnvironment> prepared = benchsupport::clientHome(home.path(), libraries + QStringLiteral("/app"));
    if (!prepared)
        return 1;
    QProcessEnvironment env = *prepared;
    env.insert(QStringLiteral("QUONTA_BENCH_IDLE_FRAMES"), watched);
    std::printf("assets %d, %d starts, %s s watched after the first second, platform %s\n", count, starts, qPrintable(watched),
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("default"))));

    int still = 0, measured = 0;
    std::vector<int> firstSecond, after;
    for (int i = 0; i < starts; ++i) {
        const QString out = benchsupport::runToEnd(binary(QStringLiteral("quonta")), {}, env);
        QStringList turning;
        int shown = -1, later = -1;
        QString perSecond, synced;
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (w.value(0) == QLatin1String("idle-animation") || w.value(0) == QLatin1String("idle-spinner"))
                turning << line;
            if (w.size() >= 5 && w[0] == QLatin1String("idle-frames") && w[1] == QLatin1String("first-second")) {
                shown = w[2].toInt();
                later = w[4].toInt();
                perSecond = w.value(8);
                synced = w.value(10);
            }
        }
        if (later < 0) {
            std::printf("start %d: no report\n", i + 1);
            continue;
        }
        ++measured;
        firstSecond.push_back(shown);
        after.push_back(later);
        if (later == 0)
            ++still;
        std::printf("start %d: %d frames in the first second, %d after it (each second: %s; %s of them synchronised)\n",
                    i + 1, shown, later, qPrintable(perSecond), qPrintable(synced));
        if (later > 0)
            for (const QString &line : turning)
                std::printf("  %s\n", qPrintable(line));
        std::fflush(stdout);
    }
    std::sort(after.begin(), after.end());
    std::printf("still after the first second: %d of %d starts (target %d of %d) %s; frames after it: min %d, max %d\n", still,
                starts, starts, starts, still == starts ? "MET" : "MISSED", after.empty() ? -1 : after.front(),
                after.empty() ? -1 : after.back());
    return still == starts && measured == starts ? 0 : 1;
}
