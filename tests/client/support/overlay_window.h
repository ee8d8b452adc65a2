// An offscreen window over the app's backdrop with one item to make dialogs in, for tests that
// show the kit's dialogs through a DialogHost. The engine must already have the window's QML
// objects (WindowUi::provideTo) and the modules' import path.
#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace quonta_test {

struct OverlayWindow {
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *overlay = nullptr;
    QString error;

    // Shown and exposed, or `window` null and `error` saying why.
    static OverlayWindow make(QQmlEngine &engine, int width, int height)
    {
        OverlayWindow out;
        QQmlComponent host(&engine);
        host.setData(QStringLiteral(R"(
            import QtQuick
            import Quonta.Widgets
            Window {
                width: %1; height: %2; visible: true
                QuontaAppBackdrop { anchors.fill: parent }
                Item { objectName: "overlay"; anchors.fill: parent }
            })").arg(width).arg(height).toUtf8(), QUrl(QStringLiteral("qrc:/test/Host.qml")));
        out.window.reset(qobject_cast<QQuickWindow *>(host.create()));
        if (!out.window) {
            out.error = host.errorString();
            return out;
        }
        out.overlay = out.window->findChild<QQuickItem *>(QStringLiteral("overlay"));
        if (!out.overlay || !QTest::qWaitForWindowExposed(out.window.get())) {
            out.error = QStringLiteral("The window was not shown");
            out.window.reset();
        }
        return out;
    }
};

} // namespace quonta_test
