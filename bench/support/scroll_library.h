// What the scrolling benchmarks share: the generated library with cached previews (built once by
// bench_grid_scroll_library into <root> and kept between runs) and running a program to its end.
#pragma once

#include <QFile>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <cstdio>
#include <optional>

namespace benchsupport {

// The library's folder under `root` with `count` assets, built by `builder` when missing.
inline std::optional<QString> scrollLibrary(const QString &root, int count, const QString &builder)
{
    const QString pathFile = root + QStringLiteral("/library-path");
    if (!QFile::exists(pathFile)) {
        QDir(root).removeRecursively();
        QProcess build;
        build.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        build.start(builder, {root, QString::number(count)});
        if (!build.waitForFinished(3600000) || build.exitCode() != 0) {
            std::fprintf(stderr, "building the library failed\n");
            return std::nullopt;
        }
        const QStringList lines = QString::fromUtf8(build.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QFile out(pathFile);
        if (lines.isEmpty() || !out.open(QIODevice::WriteOnly))
            return std::nullopt;
        out.write(lines.last().toUtf8());
    }
    QFile pathIn(pathFile);
    if (!pathIn.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(pathIn.readAll()).trimmed();
}

// The program's standard output; it is killed after ten minutes.
inline QString runToEnd(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    const QString err = QString::fromUtf8(process.readAllStandardError());
    if (process.exitCode() != 0)
        std::fprintf(stderr, "%s ended with %d\n%s\n", qPrintable(program), process.exitCode(), qPrintable(err.right(4000)));
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace benchsupport
