// What the window benchmarks on the real engine share: a QML engine with the program's window
// services (its kit, icons and decoded pictures at the program's limits), the windows made from
// a piece of QML, and a window scope that knows the engine is up and where its loopback server
// listens, so pictures load as in the program.
#pragma once

#include "core/providers/app_scope.h"
#include "core/runtime/runtime_context.h"
#include "core/runtime/runtime_scope.h"
#include "features/icons/icon_resolver.h"
#include "theme/theme_fonts.h"
#include "widgets/thumbnails/decoded_image_cache.h"
#include "widgets/thumbnails/thumbnail_image_provider.h"
#include "widgets/window_ui.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <memory>

namespace benchsupport {

class BenchWindows {
public:
    BenchWindows()
    {
        registerThemeFonts();
        engine.addImportPath(QStringLiteral("qrc:/"));
        ui.provideTo(engine);
        quonta::provideToQml(engine, &icons);
        ThumbnailImageProvider::installInto(engine, images);
    }
    // A window made from `qml` (a Window at its root) with `properties`, shown; null with the
    // errors printed.
    std::unique_ptr<QQuickWindow> open(const char *qml, const QVariantMap &properties = {})
    {
        QQmlComponent c(&engine);
        c.setData(qml, QUrl(QStringLiteral("qrc:/bench/Host.qml")));
        std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow *>(c.createWithInitialProperties(properties)));
        if (!w)
            std::fprintf(stderr, "%s\n", qPrintable(c.errorString()));
        else
            (void)QTest::qWaitForWindowExposed(w.get());
        return w;
    }

    QQmlEngine engine;
    WindowUi ui{WindowUi::Dependencies{}};
    IconResolver icons{nullptr};
    DecodedImageCache images{{.limits = {300LL * 1024 * 1024, 1000}}};
};

// Makes `scope` the program's after start-up: the engine marked up and the loopback server's
// port known.
inline void startWindowScope(AppScope &scope, int port)
{
    RuntimeScope::of(scope).bridgeInitializationProvider()->markInitialized();
    RuntimeScope::of(scope).localServerStateProvider()->setPort(port);
}

// The items under `root` named `name`, in tree order.
inline QList<QQuickItem *> namedItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            out.append(child);
        out.append(namedItems(child, name));
    }
    return out;
}

} // namespace benchsupport
