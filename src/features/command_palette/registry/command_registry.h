// The commands a window offers right now, in display order. The list is built afresh on every
// request, so it follows the open library's release switches; the registry tells its palette to
// rebuild when they or the selected asset change. Only commands whose target exists in this
// build are listed: of the media tools, those with a view (the regions tool).
#pragma once

#include "core/commands/quonta_command.h"

#include <QObject>
#include <QPointer>
#include <functional>

class AppRouter;
class AppScope;
class QQuickItem;
class QQuickWindow;

class QuontaCommandRegistry : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        // The window's scope: the selected asset and the release switches are watched from it.
        AppScope *scope = nullptr;
        // The window's router: the workspace routes.
        AppRouter *router = nullptr;
        // Where the palette is drawn: steps that must wait until it has gone wait for its frame.
        QPointer<QQuickWindow> window;
        // The global search field, when the window has one; unset: "Search Library" is not listed.
        std::function<QQuickItem *()> searchField;
        // Opens the settings window at a category ("General"); unset: "Open Settings" is not listed.
        std::function<void(QString)> openSettings;
    };

    explicit QuontaCommandRegistry(Dependencies dependencies, QObject *parent = nullptr);

    // The commands that exist now. Reading starts the release switches' first load; while they
    // load or after they failed the release-gated workspaces are left out.
    QList<QuontaCommandDescriptor> build() const;

    // Runs `step` once, after the next frame of `window` has been drawn, without asking for a
    // frame: the palette's closing draws one, so the step sees the window without it. No
    // window: the step is dropped.
    static void afterPalette(QQuickWindow *window, std::function<void()> step);

signals:
    // The selected asset or the release switches changed: the list may differ.
    void changed();

private:
    // The media tools for the selected asset's kind (all exposed ones, disabled, without one).
    QList<QuontaCommandDescriptor> mediaToolCommands(bool betaFeaturesEnabled) const;

    Dependencies m_deps;
};
