// What the benchmarks that time keystrokes and frames against a bare view share, beside the frame
// clock of window_ticks.h: a window made from QML, and the median, p95 and most of a run printed
// beside the bare view's.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include "window_ticks.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace benchsupport {

inline std::unique_ptr<QQuickWindow> openWindow(QQmlEngine &engine, const char *qml)
{
    QQmlComponent c(&engine);
    c.setData(qml, QUrl(QStringLiteral("qrc:/bench/Host.qml")));
    std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.create()));
    if (!w)
        std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
    else
        (void)QTest::qWaitForWindowExposed(w.get());
    return w;
}

inline void printBeside(const char *what, FrameFigures ours, FrameFigures bare)
{
    std::printf("%-30s ours median %7.3f p95 %7.3f max %7.3f ms | bare median %7.3f p95 %7.3f max %7.3f ms | median ratio %.2f p95 ratio %.2f\n",
                what, ours.median, ours.p95, ours.most, bare.median, bare.p95, bare.most, ours.median / std::max(0.001, bare.median),
                ours.p95 / std::max(0.001, bare.p95));
}

} // namespace benchsupport
