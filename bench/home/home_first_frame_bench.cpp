// bench_home_first_frame <work folder> [runs] [asset count]
//
// Time from process start to the first frame that shows the home page with the grid's first page
// laid out, for the real quonta on a library of <asset count> assets (100,000 by default; built
// once by bench_grid_library into <work folder>/lib and kept between runs), beside a bare Qt
// Quick window that quits on its first frame. The two alternate, `runs` times each, under the
// same platform (DISPLAY and QT_QPA_PLATFORM as given, e.g. under Xvfb). Each first starts once in
// the new home, as a user's first start, reported apart from the runs; prints each run, the
// medians and their ratio.
#include "../support/client_home.h"
#include "../support/event_loop_waits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString binary(const QString &name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name; }

// Milliseconds from start to the printed first frame, or -1.
qint64 timeToFirstFrame(const QString &program, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    process.start(program, {});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype at = out.indexOf(QLatin1String("first-grid-frame "));
    if (at < 0)
        return -1;
    return out.mid(at + 17).section(QLatin1Char('\n'), 0, 0).trimmed().toLongLong() - started;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_home_first_frame <work folder> [runs] [asset count]\n");
        return 2;
    }
    const QString work = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const int count = argc > 3 ? std::max(1000, std::atoi(argv[3])) : 100000;
    const QString libraries = work + QStringLiteral("/lib-%1").arg(count);

    // The library, once: the engine's data folder with its library list, and the library.
    if (!QFile::exists(libraries + QStringLiteral("/app/libraries.json"))) {
        QProcess build;
        build.start(binary(QStringLiteral("bench_grid_library")), {libraries, QString::number(count)});
        if (!build.waitForFinished(1800000) || build.exitCode() != 0) {
            std::fprintf(stderr, "building the library failed\n%s", build.readAllStandardError().constData());
            return 1;
        }
    }
    // A home whose data folder is that one, past the first-launch questions.
    QTemporaryDir home;
    std::optional<QProcessEnvironment> prepared = benchsupport::clientHome(home.path(), libraries + QStringLiteral("/app"));
    if (!prepared)
        return 1;
    QProcessEnvironment env = *prepared;
    env.insert(QStringLiteral("QUONTA_BENCH_FIRST_GRID_FRAME"), QStringLiteral("1"));

    // The first start of each in a new home compiles and stores every shader the driver makes;
    // it is reported on its own, and the runs that follow are those of a user's later starts.
    const qint64 coldProgram = timeToFirstFrame(binary(QStringLiteral("quonta")), env);
    const qint64 coldMinimal = timeToFirstFrame(binary(QStringLiteral("bench_minimal_window")), env);
    std::printf("first start in a new home: quonta %lld ms, minimal window %lld ms\n", static_cast<long long>(coldProgram),
                static_cast<long long>(coldMinimal));
    std::fflush(stdout);

    std::vector<double> program, minimal;
    for (int i = 0; i < runs; ++i) {
        const qint64 q = timeToFirstFrame(binary(QStringLiteral("quonta")), env);
        const qint64 m = timeToFirstFrame(binary(QStringLiteral("bench_minimal_window")), env);
        std::printf("run %d: quonta %lld ms, minimal window %lld ms\n", i + 1, static_cast<long long>(q), static_cast<long long>(m));
        std::fflush(stdout);
        if (q >= 0)
            program.push_back(double(q));
        if (m >= 0)
            minimal.push_back(double(m));
    }
    const double mq = benchsupport::median(program), mm = benchsupport::median(minimal);
    std::printf("assets %d, runs %d\nmedian quonta %.0f ms, median minimal window %.0f ms, ratio %.2f\n", count, runs, mq, mm,
                mm > 0 ? mq / mm : 0.0);
    return program.size() == size_t(runs) && minimal.size() == size_t(runs) ? 0 : 1;
}
