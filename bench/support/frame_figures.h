// What the benchmarks that time keystrokes and frames against a bare view share: a window made
// from QML, the time from an act to the frame that shows it, and the median, p95 and most of a
// run printed beside the bare view's.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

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

// The time from `act` to the next frame the window shows, in milliseconds.
inline double toFrame(QQuickWindow &w, const std::function<void()> &act)
{
    bool swapped = false;
    const auto c = QObject::connect(&w, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    QElapsedTimer clock;
    clock.start();
    act();
    w.requestUpdate();
    while (!swapped && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(c);
    return clock.nsecsElapsed() / 1e6;
}

struct Figures {
    double median, p95, most;
};

inline Figures figures(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, size_t(v.size() * 0.95))], v.back()};
}

inline void printBeside(const char *what, Figures ours, Figures bare)
{
    std::printf("%-30s ours median %7.3f p95 %7.3f max %7.3f ms | bare median %7.3f p95 %7.3f max %7.3f ms | median ratio %.2f p95 ratio %.2f\n",
                what, ours.median, ours.p95, ours.most, bare.median, bare.p95, bare.most, ours.median / std::max(0.001, bare.median),
                ours.p95 / std::max(0.001, bare.p95));
}

} // namespace benchsupport
