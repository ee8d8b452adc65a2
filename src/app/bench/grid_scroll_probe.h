// For the scrolling benchmark (bench/grid_scroll): once the grid shows its first page, scrolls it
// at a fixed speed in each asked layout, records the intervals between presented frames and
// prints them with the process's resident memory, then ends the process.
#pragma once

#include <QString>

class QQuickWindow;

// `plan` is "<layouts>;<pixels per second>;<seconds per layout>", layouts comma-separated by
// name (grid, masonry, justified, list).
void startGridScrollProbe(QQuickWindow *window, const QString &plan);
