// For the idle benchmark (bench/idle_frames): once the grid shows its first page, the window is
// left alone; counts the frames it presents during its first second and in the seconds after,
// names every animation still running and every spinner still turning, then ends the process.
#pragma once

#include <QString>

class QQuickWindow;

// `plan` is the seconds watched after the first one (5 when empty).
void startIdleFramesProbe(QQuickWindow *window, const QString &plan);
