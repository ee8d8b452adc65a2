// Pictures of a test window for people to look at: written only when QUONTA_SHOT_DIR names a
// folder, after the window's pending polish, so a run without it costs nothing.
#pragma once

#include <QDir>
#include <QQuickWindow>
#include <QString>
#include <QtQuickTest/quicktest.h>

namespace testsupport {

// False when the window never settled its polish; true otherwise (also when no folder is set).
inline bool saveShot(QQuickWindow *window, const QString &fileName)
{
    const QString dir = qEnvironmentVariable("QUONTA_SHOT_DIR");
    if (dir.isEmpty())
        return true;
    if (!QQuickTest::qWaitForPolish(window))
        return false;
    QDir().mkpath(dir);
    return window->grabWindow().save(QDir(dir).filePath(fileName));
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
