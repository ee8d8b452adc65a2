// The library a client benchmark times: one built by bench_grid_library, or the one
// QUONTA_BENCH_LIBRARY names, opened by the engine as the window's start-up opens it.
#pragma once

#include "api/init.h"
#include "bridge/wait_for.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace benchsupport {

// Runs bench_grid_library for `count` assets in `folder`: the library's folder (its last line of
// output), empty when it could not be built. `echo` prints what it said before that line.
inline QString buildGridLibrary(const QString &folder, int count, bool echo = false)
{
    QProcess builder;
    builder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    builder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_grid_library"), {folder, QString::number(count)});
    builder.waitForFinished(-1);
    const QStringList lines = QString::fromUtf8(builder.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (echo)
        for (const QString &line : lines.mid(0, lines.size() - 1))
            std::printf("%s\n", qPrintable(line));
    return lines.isEmpty() ? QString() : lines.last();
}

// Opens QUONTA_BENCH_LIBRARY, or a library of argv[1] assets (100,000 when absent) built in
// `work`, with the engine's data folder in `work`: its folder, empty when none could be built.
inline QString openBenchLibrary(const QTemporaryDir &work, int argc, char **argv)
{
    QString library = qEnvironmentVariable("QUONTA_BENCH_LIBRARY");
    if (library.isEmpty()) {
        const int count = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
        library = buildGridLibrary(work.path(), count);
    }
    if (library.isEmpty()) {
        std::fprintf(stderr, "the library could not be built\n");
        return {};
    }
    quonta::waitFor(api::setupAppDataDir(work.filePath(QStringLiteral("app-data"))));
    quonta::waitFor(api::loadLibrary(library));
    return library;
}

} // namespace benchsupport
