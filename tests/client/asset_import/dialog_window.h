// The window the duplicate dialog tests show the dialog in: the app's backdrop under the overlay
// the window's dialogs go into.
#pragma once

#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace quonta_test {

struct DuplicateDialogWindow {
    WindowUi ui{WindowUi::Dependencies{}};
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<DialogHost> dialogs;

    // Empty on success, else why the window could not be shown.
    QString open()
    {
        registerThemeFonts();
        engine.addImportPath(QStringLiteral("qrc:/"));
        ui.provideTo(engine);
        QQmlComponent host(&engine);
        host.setData(R"(
            import QtQuick
            import Quonta.Widgets
            Window {
                width: 1200; height: 860; visible: true
                QuontaAppBackdrop { anchors.fill: parent }
            })", QUrl(QStringLiteral("qrc:/test/Host.qml")));
        window.reset(qobject_cast<QQuickWindow *>(host.create()));
        if (!window)
            return host.errorString();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return QStringLiteral("the window was never exposed");
        dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{.overlay = [this] { return window->contentItem(); }});
        return {};
    }
};

} // namespace quonta_test
