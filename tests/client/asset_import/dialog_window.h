// The window the duplicate dialog tests show the dialog in: the app's backdrop under the overlay
// the window's dialogs go into.
#pragma once

#include "support/overlay_window.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>

namespace quonta_test {

struct DuplicateDialogWindow {
    WindowUi ui{WindowUi::Dependencies{}};
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *overlay = nullptr;
    std::unique_ptr<DialogHost> dialogs;

    // Empty on success, else why the window could not be shown.
    QString open()
    {
        registerThemeFonts();
        engine.addImportPath(QStringLiteral("qrc:/"));
        ui.provideTo(engine);
        OverlayWindow shown = OverlayWindow::make(engine, 1200, 860);
        if (!shown.window)
            return shown.error;
        window = std::move(shown.window);
        overlay = shown.overlay;
        dialogs = std::make_unique<DialogHost>(DialogHost::Dependencies{.overlay = [this] { return overlay; }});
        return {};
    }
};

} // namespace quonta_test
