// Small video clips for playback tests, made with ffmpeg when the test runs.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace quonta_test {

// `seconds` of video, 25 frames a second, `width` × `height`: the top half `top`, the bottom half
// `bottom` (colour names ffmpeg knows), with a 440 Hz tone. Empty when ffmpeg failed.
inline QString makeClip(const QString &path, double seconds, const QString &top, const QString &bottom, int width = 160, int height = 120)
{
    const QString half = QStringLiteral("s=%1x%2:d=%3:r=25").arg(width).arg(height / 2).arg(seconds);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=%1:%2").arg(top, half),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=%1:%2").arg(bottom, half),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=%1").arg(seconds),
                  QStringLiteral("-filter_complex"), QStringLiteral("[0:v][1:v]vstack=inputs=2[v]"),
                  QStringLiteral("-map"), QStringLiteral("[v]"), QStringLiteral("-map"), QStringLiteral("2:a"),
                  QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("2"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                  QStringLiteral("-shortest"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

// A clip whose colour changes every second, one colour per second: for picking frames.
inline QString makeColourSteps(const QString &path, const QStringList &colours, int width = 160, int height = 120)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    QString chain;
    for (int i = 0; i < colours.size(); ++i) {
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("color=c=%1:s=%2x%3:d=1:r=25").arg(colours[i]).arg(width).arg(height);
        chain += QStringLiteral("[%1:v]").arg(i);
    }
    chain += QStringLiteral("concat=n=%1:v=1:a=0[v]").arg(colours.size());
    args << QStringLiteral("-filter_complex") << chain << QStringLiteral("-map") << QStringLiteral("[v]")
         << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << QStringLiteral("-q:v") << QStringLiteral("2")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

} // namespace quonta_test
