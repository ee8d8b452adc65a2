// Pictures of a test window for people to look at: written only when QUONTA_SHOT_DIR names a
// folder, after the window's pending polish and once its transitions have ended, so a run
// without it costs nothing.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickWindow>
#include <QString>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace testsupport {

// The window once its transitions have ended: grabbed until two pictures a few frames apart are
// the same, for at most two seconds (then the last one).
inline QImage settledPicture(QQuickWindow *window)
{
    QImage last = window->grabWindow();
    QElapsedTimer spent;
    spent.start();
    while (spent.elapsed() < 2000) {
        QTest::qWait(60);
        QImage next = window->grabWindow();
        if (next == last)
            break;
        last = std::move(next);
    }
    return last;
}

// False when the window never settled its polish; true otherwise (also when no folder is set).
inline bool saveShot(QQuickWindow *window, const QString &fileName)
{
    const QString dir = qEnvironmentVariable("QUONTA_SHOT_DIR");
    if (dir.isEmpty())
        return true;
    if (!QQuickTest::qWaitForPolish(window))
        return false;
    QDir().mkpath(dir);
    return settledPicture(window).save(QDir(dir).filePath(fileName));
}

// A picture the test grabbed for its own checks, kept the same way.
inline void keepShot(const QImage &image, const QString &fileName)
{
    const QString dir = qEnvironmentVariable("QUONTA_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    image.save(QDir(dir).filePath(fileName));
}

} // namespace testsupport
