// A test's QML host in a real offscreen window over the window's QML objects (language, theme,
// icons): the engine is made ready once per test program, the window for each case with the
// scope, and, when the host has an `overlay` item, a dialog host that shows dialogs there.
#pragma once

#include "core/providers/app_scope.h"
#include "features/icons/icon_resolver.h"
#include "theme/theme_fonts.h"
#include "widgets/qml_dialog.h"
#include "widgets/window_ui.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

// The kit every host draws with; a test imports the modules of its own views beside these.
Q_IMPORT_QML_PLUGIN(Quonta_CorePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Quonta_LocalizationPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Quonta_IconsPlugin)

namespace quonta_test {

class HostWindow {
public:
    // Once per test program, before the first open.
    void prepare()
    {
        registerThemeFonts();
        engine.addImportPath(QStringLiteral("qrc:/"));
        ui.provideTo(engine);
        quonta::provideToQml(engine, &icons);
    }

    // Makes `qml` (a Window, with a `scope` property when given one) and waits until it is shown; false with
    // `error` saying why. `dialogs` is given the host's overlay as its layer.
    [[nodiscard]] bool open(const QByteArray &qml, AppScope *scope, DialogHost::Dependencies dialogDeps = {})
    {
        QQmlComponent host(&engine);
        host.setData(qml, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        window.reset(qobject_cast<QQuickWindow *>(host.create()));
        if (!window) {
            error = host.errorString();
            return false;
        }
        if (QQuickItem *layer = overlay()) {
            dialogDeps.overlay = [layer] { return layer; };
            dialogs = std::make_unique<DialogHost>(std::move(dialogDeps));
            window->setProperty("dialogs", QVariant::fromValue(dialogs.get()));
        }
        if (scope)
            window->setProperty("scope", QVariant::fromValue(scope));
        if (!QTest::qWaitForWindowExposed(window.get())) {
            error = QStringLiteral("The window was not shown");
            return false;
        }
        return true;
    }

    // Drops what the case left on the overlay (menus, dialogs), then the window.
    void close()
    {
        if (QQuickItem *layer = overlay())
            qDeleteAll(layer->findChildren<QObject *>(Qt::FindDirectChildrenOnly));
        window.reset();
    }

    QQuickItem *overlay() const { return window ? window->property("overlay").value<QQuickItem *>() : nullptr; }

    WindowUi ui{WindowUi::Dependencies{}};
    IconResolver icons{nullptr};
    QQmlEngine engine;
    std::unique_ptr<DialogHost> dialogs;
    std::unique_ptr<QQuickWindow> window;
    QString error;
};

} // namespace quonta_test
